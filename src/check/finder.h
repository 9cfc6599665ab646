// Where the tools find a script that a line calls, as the run finds it: in
// the current directory, the directory of the script the run starts, then
// along PATH, by its DOS name in any case.
#pragma once

#include <map>
#include <string>
#include <string_view>

namespace check {

// The directory part of a host path, with its "/"; "." for a bare name.
std::string DirectoryOf(const std::string& path);
// The file name of a host path without its directory and extension.
std::string BaseName(const std::string& path);

// A search for called scripts from the script the run starts, which reads
// each directory once.
struct ScriptSearch {
  std::string top_dir;  // the directory of the script the run starts
  std::map<std::string, std::multimap<std::string, std::string>> listings;  // by directory: DOS name → entry
};

// The host path of the script a call names (the command word without its
// "/"; ".SCR" added when it has no extension): a regular file in the
// current directory, in the top directory or along PATH; empty when none
// has it. A name with a drive or a directory is not looked for: empty.
std::string FindCalledScript(ScriptSearch& search, std::string_view dos_name);
// Whether a call of the name may find a script: one found, or a name with a
// drive or a directory, which the tools cannot judge.
bool MayFindScript(ScriptSearch& search, std::string_view dos_name);

}  // namespace check
