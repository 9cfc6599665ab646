// The environment block (provisional: built from the host environment).
#include "io/environment.h"

#include <cstring>

#include "platform/cp437.h"
#include "platform/dosfs.h"

extern char** environ;

namespace io {

EnvironmentBlock g_environment;

void InitEnvironment() {
  std::string list;
  for (char** e = environ; e && *e; ++e) {
    std::string entry(*e);
    if (entry.rfind("PATH=", 0) == 0) entry = "PATH=" + platform::DosSearchPath(entry.substr(5));
    else entry = platform::Utf8ToCp437(entry);
    list += entry;
    list.push_back('\0');
  }
  list.push_back('\0');
  g_environment.bytes = list;
  g_environment.size = list.size() + 1024;
}

Text EnvLookup(std::string_view name) {
  Text key = platform::UpperCase(name.substr(0, 31));
  key += "=";
  std::string_view b(g_environment.bytes);
  std::size_t i = 0;
  while (i < b.size() && b[i] != '\0') {
    std::size_t end = b.find('\0', i);
    std::string_view entry = b.substr(i, end - i);
    if (entry.substr(0, key.size()) == key.view()) return Text(entry.substr(key.size()));
    i = end + 1;
  }
  return Text();
}

void CmdGetEnv() {}
void CmdSetEnv() {}
void CmdPrint() {}

}  // namespace io
