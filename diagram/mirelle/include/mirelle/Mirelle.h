// Mirelle's start: registers the classes its form resources name, creates the forms and runs
// the application until the main form closes.
#pragma once

void RegisterMirelleClasses();
int RunMirelle();
