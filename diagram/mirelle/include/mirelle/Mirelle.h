// Mirelle's start: registers the classes its form resources name, creates the forms and runs
// the application until the main form closes.
#pragma once

#include <string>

void RegisterMirelleClasses();
// The program's help file.
std::string MirelleHelpFile();
// The six forms, in the order the program makes them (the first is the main form).
void CreateMirelleForms();
int RunMirelle();
