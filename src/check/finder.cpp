/*
 * Resolves the script name in a call to a host file, matching DOS names without regard to case. A
 * lookup goes through the candidate directories in order and stops at the first match. Directory
 * contents are kept in the caller's search object, so files created after a directory's first
 * lookup go unseen.
 */
#include "check/finder.h"

#include <dirent.h>
#include <sys/stat.h>

#include <cstdlib>
#include <vector>

#include "platform/cp437.h"

namespace check {

std::string DirectoryOf(const std::string& path) {
  std::size_t slash = path.find_last_of('/');
  return slash == std::string::npos ? "." : path.substr(0, slash + 1);
}

std::string BaseName(const std::string& path) {
  std::size_t slash = path.find_last_of('/');
  std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
  // A leading dot starts no extension: "a.b.SCR" gives "a.b", while ".SCR" stays whole.
  std::size_t dot = name.find_last_of('.');
  return dot == std::string::npos || dot == 0 ? name : name.substr(0, dot);
}

namespace {

bool Unjudged(std::string_view dos_name) { return dos_name.find_first_of(":\\") != std::string_view::npos; }

// The entry of the directory whose DOS name is wanted (upper case) and that
// is a regular file, as a host path; empty for none. A directory or a FIFO
// of the name is passed over, as the run passes it over.
std::string FindIn(ScriptSearch& search, const std::string& dir, const std::string& wanted) {
  // The empty listing goes in before the directory is opened, so one that cannot be opened counts
  // as empty and is not tried again.
  auto [listing, fresh] = search.listings.try_emplace(dir);
  if (fresh) {
    if (DIR* d = opendir(dir.c_str())) {
      while (dirent* e = readdir(d))
        listing->second.emplace(platform::UpperCase(platform::Utf8ToCp437(e->d_name)).str(), e->d_name);
      closedir(d);
    }
  }
  // Entries that differ only in case share one key, so each is tried until a regular file turns
  // up.
  auto [from, to] = listing->second.equal_range(wanted);
  for (auto it = from; it != to; ++it) {
    std::string path = dir == "." ? it->second : dir + (dir.ends_with('/') ? "" : "/") + it->second;
    struct stat st;
    if (stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode)) return path;
  }
  return {};
}

}  // namespace

std::string FindCalledScript(ScriptSearch& search, std::string_view dos_name) {
  if (dos_name.empty() || Unjudged(dos_name)) return {};
  std::string wanted = platform::UpperCase(dos_name).str();
  if (wanted.find('.') == std::string::npos) wanted += ".SCR";
  std::vector<std::string> dirs = {".", search.top_dir};
  const char* path = std::getenv("PATH");
  for (std::string_view p = path ? path : ""; !p.empty();) {
    std::size_t end = p.find(':');
    // An empty PATH entry is skipped: "/a::/b" adds "/a" and "/b".
    if (end != 0) dirs.emplace_back(p.substr(0, end));
    p = end == std::string_view::npos ? std::string_view() : p.substr(end + 1);
  }
  for (const std::string& dir : dirs)
    if (std::string found = FindIn(search, dir, wanted); !found.empty()) return found;
  return {};
}

bool MayFindScript(ScriptSearch& search, std::string_view dos_name) {
  return Unjudged(dos_name) || !FindCalledScript(search, dos_name).empty();
}

}  // namespace check
