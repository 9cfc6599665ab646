// Where the tools find a script that a line calls: in the directory of the
// script that calls it, by its DOS name in any case.
#pragma once

#include <string>
#include <string_view>

namespace check {

// The directory part of a host path, with its "/"; "." for a bare name.
std::string DirectoryOf(const std::string& path);
// The file name of a host path without its directory and extension.
std::string BaseName(const std::string& path);
// The host path of the script a call names (the command word without its
// "/"; ".SCR" added when it has no extension) in the directory, or empty.
std::string FindScriptIn(const std::string& dir, std::string_view dos_name);

}  // namespace check
