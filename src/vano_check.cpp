// vano-check FILE...: reports the mistakes of scripts without running them,
// one line each as FILE:LINE:COLUMN: severity: message [code], or as JSON
// with --format=json. The scripts a checked one calls are checked too, once
// each, their findings under their own names. Exit code 0 when no error was reported (warnings
// allowed), 1 when one was, 2 on bad use.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "check/check.h"
#include "check/tree.h"
#include "lang/script_file.h"
#include "platform/cp437.h"
#include "platform/dosfs.h"

namespace {

constexpr const char* kUsage =
    "usage: vano-check [--format=text|json] FILE...   (FILE - reads standard input)\n"
    "       vano-check --help | --version\n"
    "Reports the mistakes of VANO scripts without running them:\n"
    "  FILE:LINE:COLUMN: error|warning: message [code]\n"
    "Exit code 0 when no error was found, 1 when one was, 2 on bad use.\n";

// Reads a script named on the command line ("-": standard input) as the
// interpreter reads it; false with the reason when it cannot be read.
bool ReadInput(const std::string& file, std::vector<platform::Text>& lines, std::string& problem) {
  int fd = file == "-" ? dup(STDIN_FILENO) : open(file.c_str(), O_RDONLY | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  struct stat st;
  if (fd < 0 || fstat(fd, &st) != 0) {
    problem = std::strerror(errno);
    if (fd >= 0) close(fd);
    return false;
  }
  // Standard input may be a pipe; a script named is a regular file, as the
  // run takes one (a FIFO may never be written, a device never end).
  if (file != "-" && !S_ISREG(st.st_mode)) {
    close(fd);
    problem = S_ISDIR(st.st_mode)
                  ? "it is a directory"
                  : std::string("it is ") + platform::KindOfEntry(st.st_mode) + ", not a script file";
    return false;
  }
  lang::ScriptFile script;
  lang::ReadScriptFile(fd, file, script);
  std::uint32_t pos = script.start;
  platform::Text line;
  while (lang::NextLine(script, pos, script.marker, line)) lines.push_back(line);
  return true;
}

std::string JsonString(std::string_view s) {
  std::string out = "\"";
  for (char ch : s) {
    // Where char is signed, a byte such as 0xC3 would be negative and pass the test for control
    // characters below; bytes from 0x80 up are copied unchanged.
    const unsigned char c = static_cast<unsigned char>(ch);
    if (c == '"' || c == '\\') {
      out += '\\';
      out += ch;
    } else if (c < 0x20) {
      char buf[8];
      std::snprintf(buf, sizeof buf, "\\u%04x", c);
      out += buf;
    } else {
      out += ch;
    }
  }
  return out + "\"";
}

const char* SeverityName(check::Severity s) { return s == check::Severity::Error ? "error" : "warning"; }

}  // namespace

int main(int argc, char** argv) {
  bool json = false;
  std::vector<std::string> files;
  for (int i = 1; i < argc; ++i) {
    std::string_view a = argv[i];
    std::string joined;  // "--format json" is read as "--format=json"
    if (a == "--format" && i + 1 < argc) {
      joined = std::string("--format=") + argv[++i];
      a = joined;
    }
    if (a == "--format=json") {
      json = true;
    } else if (a == "--format=text") {
      json = false;
    } else if (a == "-h" || a == "--help") {
      std::fputs(kUsage, stdout);
      return std::fflush(stdout) == 0 ? 0 : 1;  // a full disk, a closed pipe: no success
    } else if (a == "--version") {
      std::puts("vano-check " VANO_VERSION);
      return std::fflush(stdout) == 0 ? 0 : 1;
    } else if (a.starts_with("-") && a != "-") {
      std::fprintf(stderr, "vano-check: unknown option %.*s\n%s", static_cast<int>(a.size()), a.data(), kUsage);
      return 2;
    } else {
      files.emplace_back(a);
    }
  }
  if (files.empty()) {
    std::fputs(kUsage, stderr);
    return 2;
  }
  bool errors = false;
  bool first = true;
  if (json) std::fputs("[", stdout);
  std::set<std::string> done;  // each script once, given or called
  for (const std::string& given : files) {
    std::vector<platform::Text> lines;
    std::string problem;
    std::vector<check::FileFindings> scripts;
    if (!ReadInput(given, lines, problem))
      scripts.push_back(
          {given, {{1, 1, check::Severity::Error, "the script cannot be read: " + problem, "unreadable"}}});
    else
      scripts = check::CheckCallTree(given, lines, done);
    for (const auto& [file, findings] : scripts) {
      for (const check::Finding& f : findings) {
        errors |= f.severity == check::Severity::Error;
        if (json) {
          std::printf(
              "%s\n  {\"file\": %s, \"line\": %d, \"column\": %d, \"severity\": \"%s\", \"message\": %s, "
              "\"code\": \"%.*s\"}",
              first ? "" : ",", JsonString(file).c_str(), f.line, f.column, SeverityName(f.severity),
              JsonString(f.message).c_str(), static_cast<int>(f.code.size()), f.code.data());
          first = false;
        } else {
          std::printf("%s:%d:%d: %s: %s [%.*s]\n", file.c_str(), f.line, f.column, SeverityName(f.severity),
                      f.message.c_str(), static_cast<int>(f.code.size()), f.code.data());
        }
      }
    }
  }
  if (json) std::fputs(first ? "]\n" : "\n]\n", stdout);
  return errors ? 1 : 0;
}
