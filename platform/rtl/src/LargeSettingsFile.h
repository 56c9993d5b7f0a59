// A settings file read whole into large pages (a profile file indexed for reading): filling a
// buffer of many megabytes then traps to the system once per 2 MB instead of once per 4 KB.
#pragma once
#include "LargePages.h"

#include <rtl/SettingsRoot.h>

#include <string>

namespace rtl::detail {

// As ReadSettingsFile into a std::string.
TSettingsFileRead ReadSettingsFile(const std::string& path, LargeString* data, std::string* error);

}  // namespace rtl::detail
