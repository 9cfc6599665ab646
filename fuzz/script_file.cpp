/*
 * Keeps one in-memory file for the whole process and refills it on each call.
 */
#include "script_file.h"

#include <sys/mman.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

#include "lang/script_file.h"

namespace fuzz {

bool LoadFromBytes(std::string_view bytes, lang::ScriptFile& out) {
  static const int fd = memfd_create("vano-fuzz-script", MFD_CLOEXEC);
  static const std::string path = "/proc/self/fd/" + std::to_string(fd);
  // Emptied first, or a shorter input would keep the tail of a longer one before it.
  if (fd < 0 || ftruncate(fd, 0) != 0) return false;
  std::size_t done = 0;
  while (done < bytes.size()) {
    ssize_t n = pwrite(fd, bytes.data() + done, bytes.size() - done, static_cast<off_t>(done));
    if (n <= 0) return false;
    done += static_cast<std::size_t>(n);
  }
  return lang::LoadScriptFile(path, out);
}

}  // namespace fuzz
