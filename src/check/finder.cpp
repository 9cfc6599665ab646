#include "check/finder.h"

#include <dirent.h>

#include <cstdlib>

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
      found = dir == "." ? std::string(e->d_name) : dir + (dir.ends_with('/') ? "" : "/") + e->d_name;
      break;
    }
  }
  closedir(d);
  return found;
}

namespace {

bool Unjudged(std::string_view dos_name) { return dos_name.find_first_of(":\\") != std::string_view::npos; }

}  // namespace

std::string FindCalledScript(const std::string& top_dir, std::string_view dos_name) {
  if (dos_name.empty() || Unjudged(dos_name)) return {};
  for (const std::string& dir : {std::string("."), top_dir})
    if (std::string found = FindScriptIn(dir, dos_name); !found.empty()) return found;
  const char* path = std::getenv("PATH");
  std::string_view p = path ? path : "";
  while (!p.empty()) {
    std::size_t end = p.find(':');
    std::string dir(p.substr(0, end));
    p = end == std::string_view::npos ? std::string_view() : p.substr(end + 1);
    if (dir.empty()) continue;
    if (std::string found = FindScriptIn(dir, dos_name); !found.empty()) return found;
  }
  return {};
}

bool MayFindScript(const std::string& top_dir, std::string_view dos_name) {
  return Unjudged(dos_name) || !FindCalledScript(top_dir, dos_name).empty();
}

}  // namespace check
