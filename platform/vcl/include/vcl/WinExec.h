// WinExec: starts a program by its command line. This platform starts no outside programs;
// the one program it knows is the help viewer: a command line whose first word is "winhelp"
// (any case, ".exe" optional) opens the help file it names through WinHelp (HELP_CONTENTS,
// recorded in HelpRequests of vcl/Forms.h) and succeeds. Any other command line starts
// nothing and gives ERROR_FILE_NOT_FOUND.
#pragma once
#include <win/Messages.h>
#include <win/Types.h>

// The show commands are kept for callers; success is a value above 31, failure 0 or an error
// number below 32.
UINT WinExec(const char* commandLine, UINT showCommand);
