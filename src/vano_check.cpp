// vano-check FILE...: reports the mistakes of scripts without running them,
// one line each as FILE:LINE:COLUMN: severity: message [code], or as JSON
// with --format=json. Exit code 0 when no error was reported (warnings
// allowed), 1 when one was, 2 on bad use.
#include <dirent.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "check/check.h"
#include "platform/cp437.h"

namespace {

constexpr const char* kUsage =
    "usage: vano-check [--format=text|json] FILE...\n"
    "       vano-check --help | --version\n"
    "Reports the mistakes of VANO scripts without running them:\n"
    "  FILE:LINE:COLUMN: error|warning: message [code]\n"
    "Exit code 0 when no error was found, 1 when one was, 2 on bad use.\n";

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

// Whether the directory holds a file of that DOS name, in any case.
bool HasScript(const std::string& dir, std::string_view dos_name) {
  // A name with a drive or a directory is found elsewhere: not judged here.
  if (dos_name.find_first_of(":\\") != std::string_view::npos) return true;
  std::string wanted = platform::UpperCase(dos_name).str();
  if (wanted.find('.') == std::string::npos) wanted += ".SCR";
  DIR* d = opendir(dir.c_str());
  if (!d) return false;
  bool found = false;
  while (dirent* e = readdir(d)) {
    if (platform::UpperCase(platform::Utf8ToCp437(e->d_name)).str() == wanted) {
      found = true;
      break;
    }
  }
  closedir(d);
  return found;
}

std::string JsonString(std::string_view s) {
  std::string out = "\"";
  for (char ch : s) {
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
      std::fprintf(stderr, "vano-check: unknown option %s\n%s", argv[i], kUsage);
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
  for (const std::string& file : files) {
    std::vector<platform::Text> lines;
    std::string problem;
    std::vector<check::Finding> findings;
    if (!check::ReadScript(file, lines, problem)) {
      findings.push_back({1, 1, check::Severity::Error, "the script " + problem, "unreadable"});
    } else {
      const std::string dir = DirectoryOf(file);
      findings = check::CheckScript(lines, platform::Utf8ToCp437(BaseName(file)),
                                    [&dir](std::string_view name) { return HasScript(dir, name); });
    }
    for (const check::Finding& f : findings) {
      errors |= f.severity == check::Severity::Error;
      if (json) {
        std::printf("%s\n  {\"file\": %s, \"line\": %d, \"column\": %d, \"severity\": \"%s\", \"message\": %s, "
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
  if (json) std::fputs(first ? "]\n" : "\n]\n", stdout);
  return errors ? 1 : 0;
}
