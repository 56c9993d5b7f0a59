// Opening the engine's input files (levels, saved levels, images): only a regular file is
// read. A named pipe without a writer would block the open for good, and a device or a pipe
// has no size to check the file against, so they are refused without waiting.
#ifndef ENGINE3D_SRC_INPUTFILE_H
#define ENGINE3D_SRC_INPUTFILE_H

#include <cstdio>

namespace vntr {

// The file opened for reading ("rb"), or null when it cannot be opened or is no regular file.
std::FILE* OpenInputFile(const char* path);

}  // namespace vntr

#endif
