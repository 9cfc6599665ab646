// Fatal script errors: the settable handler and the message file's lines.
#include "lang/abort.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "lang/words.h"
#include "platform/cp437.h"
#include "platform/process.h"

namespace lang {

namespace {

AbortHandler g_abort_handler = nullptr;  // the handler Abort calls; nullptr: the plain one

[[noreturn]] void PlainAbort(std::string_view code) {
  platform::SnapshotEnd();
  std::fprintf(stderr, "vano: abort %s\n", platform::EscapeControls(code).c_str());
  platform::Exit(1);
}

}  // namespace

void SetAbortHandler(AbortHandler handler) { g_abort_handler = handler; }

void Abort(AbortCode code) {
  if (g_abort_handler) g_abort_handler(code);
  // A handler that returns would let the command go on with a value it
  // refused: end the run the plain way.
  PlainAbort(code);
}

void FatalReadError(std::string_view host_path) {
  std::string msg = "vano: read error on " + platform::EscapeControls(host_path) + ": " + std::strerror(errno);
  platform::SnapshotEnd();
  std::fprintf(stderr, "%s\n", msg.c_str());
  platform::Exit(1);
}

void FatalFileTooLarge(std::string_view host_path, std::uint64_t size) {
  platform::SnapshotEnd();
  std::fprintf(stderr, "vano: %s is too large for a script: %llu bytes, at most %llu\n",
               platform::EscapeControls(host_path).c_str(), static_cast<unsigned long long>(size),
               static_cast<unsigned long long>(kScriptMax));
  platform::Exit(1);
}

Text MessageFor(const ScriptFile& messages, std::string_view code) {
  std::uint32_t pos = messages.start;
  Text line;
  while (NextLine(messages, pos, false, line)) {
    if (GetWord(line.view(), 1, kBlank).view() == code) return GetWord(line.view(), 2, kBlank);
  }
  return Text(code);
}

}  // namespace lang
