// Names of a folder found without regard to case, as the platform's file system finds them.
// Large folders are listed once and their listings kept true by the kernel's notice of every
// entry made, removed or renamed in them (by this process or any other), so that a program
// writing many new files into one folder does not read the whole folder for each. A listing is
// never trusted on the folder's change time alone: another process's new file made within one
// step of that time would be missed, and a second spelling of its name made.
#pragma once
#include <string>

namespace rtl::detail {

// The entry of folder whose name equals part without regard to case, in the 1252 sense (the
// smallest such name when several do; a name that 1252 cannot hold matches only itself);
// empty when none does or the folder cannot be read.
std::string FindIgnoringCase(const std::string& folder, const std::string& part);

}  // namespace rtl::detail
