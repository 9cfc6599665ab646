// The environment block and printing.
//
// The block is a list of NAME=value strings, each ended by a NUL, and one
// more NUL; the bytes behind that up to the block's size are zero. Files are
// printed by the host's print queue (lp, or lpr), started directly with the
// file's host path as its one argument; no name ever reaches a shell. With
// VANO_DRIVES the script chooses neither the code the print command runs nor
// where it runs (see HostEnvironment).
#include "io/environment.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

#include <algorithm>
#include <cerrno>
#include <optional>

#include "io/files.h"
#include "lang/abort.h"
#include "lang/hooks.h"
#include "lang/line.h"
#include "platform/cells.h"
#include "platform/cp437.h"
#include "platform/dosfs.h"
#include "platform/process.h"
#include "vars/args.h"
#include "vars/store.h"

extern char** environ;

namespace io {

EnvironmentBlock g_environment;

namespace {

constexpr std::size_t kLookupNameMax = 31;

// The names of the block are looked up with only a-z upper-cased.
char UpperAscii(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

// Where the first string beginning with key starts, and its length.
struct Entry {
  std::size_t offset;  // into the block
  std::size_t length;  // without its NUL
};

std::optional<Entry> FindEntry(std::string_view key) {
  std::string_view b(g_environment.bytes);
  for (std::size_t i = 0; i < b.size() && b[i] != '\0';) {
    std::size_t end = b.find('\0', i);
    if (b.compare(i, key.size(), key) == 0 && key.size() <= end - i) return Entry{i, end - i};
    i = end + 1;
  }
  return std::nullopt;
}

void BellLine(std::string_view text) {
  platform::Bell();
  platform::WriteText(text);
  platform::WriteLineEnd();
}

// The host's bytes of a string of the block (see HostEnvironment).
std::string HostForm(std::string_view entry) {
  for (const ConvertedString& c : g_environment.converted)
    if (c.block == entry) return c.host;
  return platform::HostName(entry);
}

// The names a started program of a confined run gets, and from where.
constexpr std::string_view kFromHost[] = {"USER",        "LOGNAME",   "TERM",           "TZ",
                                          "CUPS_SERVER", "CUPS_USER", "CUPS_ENCRYPTION"};
constexpr std::string_view kHostDirs[] = {"HOME", "TMPDIR"};
constexpr std::string_view kPrinterNames[] = {"PRINTER", "LPDEST"};
constexpr std::string_view kLocaleNames[] = {
    "LANG",    "LANGUAGE",   "LC_ALL",       "LC_CTYPE",       "LC_NUMERIC",
    "LC_TIME", "LC_COLLATE", "LC_MONETARY",  "LC_MESSAGES",    "LC_PAPER",
    "LC_NAME", "LC_ADDRESS", "LC_TELEPHONE", "LC_MEASUREMENT", "LC_IDENTIFICATION"};

void HandOnFromHost(std::string_view name, std::vector<std::string>& env) {
  if (const char* v = std::getenv(std::string(name).c_str())) env.push_back(std::string(name) + "=" + v);
}

// The confined run's short list (see HostEnvironment).
std::vector<std::string> ConfinedEnvironment() {
  std::vector<std::string> env;
  const std::string path = platform::SearchPathOutsideDrives(g_environment.host_path);
  if (!path.empty()) env.push_back("PATH=" + path);
  for (std::string_view name : kFromHost) HandOnFromHost(name, env);
  for (std::string_view name : kHostDirs) {
    const char* v = std::getenv(std::string(name).c_str());
    if (v && v[0] == '/' && platform::OutsideDrives(v)) env.push_back(std::string(name) + "=" + v);
  }
  auto from_block = [&env](std::string_view name, bool locale) {
    const std::string key = std::string(name) + "=";
    auto entry = FindEntry(key);
    if (!entry) return;
    std::string s = HostForm(std::string_view(g_environment.bytes).substr(entry->offset, entry->length));
    if (locale && s.find('/') != std::string::npos) return HandOnFromHost(name, env);
    env.push_back(std::move(s));
  };
  for (std::string_view name : kPrinterNames) from_block(name, false);
  for (std::string_view name : kLocaleNames) from_block(name, true);
  return env;
}

// The print command, lp or else lpr, along the host's PATH; in a confined
// run only from a place the script cannot have put it: the PATH without
// what lies inside the drives, and the file itself outside them, links
// followed. Empty when there is none.
std::string FindPrintCommand() {
  const bool confined = platform::g_drives.confined;
  const std::string path =
      confined ? platform::SearchPathOutsideDrives(g_environment.host_path) : std::string();
  if (confined && path.empty()) return {};
  for (const char* name : {"lp", "lpr"}) {
    std::string program = confined ? platform::FindOnSearchPath(name, path, platform::OutsideDrives)
                                   : platform::FindOnHostPath(name);
    if (!program.empty()) return program;
  }
  return {};
}

// Runs the print command on the file; true when it exits with 0. Its own
// output would land on the screen, so it reads and writes /dev/null, and
// it holds none of the interpreter's other files. In a confined run it
// starts in "/", outside the drives.
bool RunPrintCommand(const std::string& program, const std::string& host_file) {
#ifdef __EMSCRIPTEN__
  // A web page starts no programs.
  (void)program;
  (void)host_file;
  return false;
#else
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addclosefrom_np(&actions, 3);
  if (platform::g_drives.confined) posix_spawn_file_actions_addchdir_np(&actions, "/");
  char* argv[] = {const_cast<char*>(program.c_str()), const_cast<char*>(host_file.c_str()), nullptr};
  // The interpreter ignores SIGPIPE and SIGXFSZ; the print command gets
  // their usual actions back.
  posix_spawnattr_t attr;
  posix_spawnattr_init(&attr);
  sigset_t defaults;
  sigemptyset(&defaults);
  sigaddset(&defaults, SIGPIPE);
  sigaddset(&defaults, SIGXFSZ);
  posix_spawnattr_setsigdefault(&attr, &defaults);
  posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSIGDEF);
  std::vector<std::string> env = HostEnvironment();
  std::vector<char*> envp;
  envp.reserve(env.size() + 1);
  for (std::string& e : env) envp.push_back(e.data());
  envp.push_back(nullptr);
  pid_t pid;
  int rc = posix_spawn(&pid, program.c_str(), &actions, &attr, argv, envp.data());
  posix_spawn_file_actions_destroy(&actions);
  posix_spawnattr_destroy(&attr);
  if (rc != 0) return false;
  ++platform::g_process.file_writes;  // the command may change files
  int status;
  while (waitpid(pid, &status, 0) < 0) {
    if (errno != EINTR) return false;
    platform::PollExitSignal();
  }
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
#endif
}

}  // namespace

void InitEnvironment() {
  g_environment = EnvironmentBlock{};
  std::string list;
  for (char** e = environ; e && *e; ++e) {
    const std::string_view host(*e);
    if (host.empty()) continue;  // an empty string would end the list
    // An ASCII string is the same in code page 437: it is taken as it stands.
    std::string converted;
    std::string_view entry = host;
    if (host.starts_with("PATH=")) {
      g_environment.host_path = host.substr(5);
      g_environment.dos_path = platform::DosSearchPath(g_environment.host_path);
      converted = "PATH=" + g_environment.dos_path;
      entry = converted;
    } else if (!platform::IsAscii(host)) {
      converted = platform::Utf8ToCp437(host);
      entry = converted;
    }
    if (list.size() + entry.size() + 2 > kEnvironmentMax) continue;
    if (!converted.empty() && !host.starts_with("PATH="))
      g_environment.converted.push_back({converted, std::string(host)});
    list += entry;
    list.push_back('\0');
  }
  list.push_back('\0');
  g_environment.size = std::min(kEnvironmentMax, (list.size() + kEnvironmentRoom + 15) / 16 * 16);
  g_environment.bytes = std::move(list);
}

std::string_view EnvValue(std::string_view name) {
  Text key(name.substr(0, std::min(name.size(), kLookupNameMax)));
  for (std::size_t i = 0; i < key.size(); ++i) key[i] = UpperAscii(key[i]);
  key += "=";
  auto entry = FindEntry(key.view());
  if (!entry) return {};
  return std::string_view(g_environment.bytes).substr(entry->offset + key.size(), entry->length - key.size());
}

Text EnvLookup(std::string_view name) { return Text(EnvValue(name)); }

void SetEnvironmentVariable(std::string_view name, std::string_view value) {
  // The block holds NUL-ended strings: a NUL inside the name or the value
  // (a "~0" of the script) ends it there, or it would end the list early
  // and hide every string behind it.
  name = name.substr(0, name.find('\0'));
  value = value.substr(0, value.find('\0'));
  if (name.empty()) return;
  std::string key = platform::UpperCase(name).str();
  if (key.back() != '=') key += '=';
  std::string& b = g_environment.bytes;
  const std::size_t used = b.size() - 1;  // the offset of the empty string that ends the list
  auto old = FindEntry(key);
  if (!value.empty()) {
    std::size_t added = key.size() + value.size();
    bool fits = old ? used - old->length + added < g_environment.size : used + added + 1 < g_environment.size;
    if (!fits) return;
  }
  if (old) b.erase(old->offset, old->length + 1);
  if (!value.empty()) b.insert(b.size() - 1, key + std::string(value) + '\0');
}

std::vector<std::string> HostEnvironment() {
  if (platform::g_drives.confined) return ConfinedEnvironment();
  std::vector<std::string> env;
  std::string_view b(g_environment.bytes);
  for (std::size_t i = 0; i < b.size() && b[i] != '\0';) {
    std::size_t end = b.find('\0', i);
    std::string_view entry = b.substr(i, end - i);
    i = end + 1;
    if (entry.starts_with("PATH=")) {
      // A PATH the script left alone is handed on whole: directories that no
      // drive maps have no DOS form and would be lost on the way back.
      std::string_view dos = entry.substr(5);
      env.push_back("PATH=" +
                    (dos == g_environment.dos_path ? g_environment.host_path : platform::HostSearchPath(dos)));
    } else {
      env.push_back(HostForm(entry));
    }
  }
  return env;
}

void CmdGetEnv() {
  Text name = vars::SubstitutedArg(2);
  std::string_view key = name.view();
  while (!key.empty() && key.back() == '=') key.remove_suffix(1);
  if (!vars::SetText(name.view(), EnvLookup(key).view())) lang::Abort(lang::kVariableNotStored);
}

void CmdSetEnv() { SetEnvironmentVariable(vars::SubstitutedArg(2).view(), vars::SubstitutedArg(3).view()); }

void CmdPrint() {
  if (lang::ArgCount() < 2) lang::Abort(lang::kPrintWithoutFile);
  const std::string program = FindPrintCommand();
  if (program.empty()) {
    BellLine("Resident portion of PRINT.COM not installed!");
    BellLine("Cannot use /PRINT command.");
    return;
  }
  Text name = vars::SubstitutedArg(2);
  // Found as scripts are: the name itself, the program's directory, PATH.
  auto host = lang::SearchFile(name.view());
  if (!host) {
    BellLine((name + " not found!").view());
    return;
  }
  if (!RunPrintCommand(program, *host))
    BellLine((Text("Cannot Print : ") + platform::DosPath(*host).view()).view());
}

}  // namespace io
