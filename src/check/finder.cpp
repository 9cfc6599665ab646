#include "check/finder.h"

#include <dirent.h>

#include "platform/cp437.h"

namespace check {

std::string DirectoryOf(const std::string& path) {
  std::size_t slash = path.find_last_of('/');
  return slash == std::string::npos ? "." : path.substr(0, slash + 1);
}

std::string BaseName(const std::string& path) {
  std::size_t slash = path.find_last_of('/');
  std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
  std::size_t dot = name.find_last_of('.');
  return dot == std::string::npos || dot == 0 ? name : name.substr(0, dot);
}

std::string FindScriptIn(const std::string& dir, std::string_view dos_name) {
  std::string wanted = platform::UpperCase(dos_name).str();
  if (wanted.find('.') == std::string::npos) wanted += ".SCR";
  DIR* d = opendir(dir.c_str());
  if (!d) return {};
  std::string found;
  while (dirent* e = readdir(d)) {
    if (platform::UpperCase(platform::Utf8ToCp437(e->d_name)).str() == wanted) {
      found = dir + (dir.ends_with('/') ? "" : "/") + e->d_name;
      break;
    }
  }
  closedir(d);
  return found;
}

}  // namespace check
