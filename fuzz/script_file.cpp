#include "script_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

#include "engine/scripts.h"

namespace fuzz {

namespace {

// The file every input is written to; removed with its directory at exit.
struct ScratchFile {
  std::string dir;   // the private temporary directory
  std::string path;  // the script file inside it
};

ScratchFile& Scratch() {
  static ScratchFile s = [] {
    ScratchFile f;
    char tmpl[] = "/tmp/vano-fuzz-XXXXXX";
    if (!mkdtemp(tmpl)) std::abort();
    f.dir = tmpl;
    f.path = f.dir + "/FUZZ.SCR";
    std::atexit([] {
      unlink(Scratch().path.c_str());
      rmdir(Scratch().dir.c_str());
    });
    return f;
  }();
  return s;
}

}  // namespace

bool LoadFromBytes(std::string_view bytes, engine::ScriptFile& out) {
  const std::string& path = Scratch().path;
  int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  if (fd < 0) return false;
  std::size_t done = 0;
  while (done < bytes.size()) {
    ssize_t n = write(fd, bytes.data() + done, bytes.size() - done);
    if (n <= 0) {
      close(fd);
      return false;
    }
    done += static_cast<std::size_t>(n);
  }
  close(fd);
  return engine::LoadScriptFile(path, out);
}

}  // namespace fuzz
