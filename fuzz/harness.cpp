// The shared fuzz fixture: the quiet backend, the fixture store, and the
// fatal error and file picker answered by the harness.
#include "engine/hooks.h"
#include "harness.h"

#include <cstdlib>

#include "lang/abort.h"
#include "platform/backend.h"
#include "platform/text.h"
#include "vars/store.h"
#include "vars/substitute.h"

namespace fuzz {

std::jmp_buf g_abort_jump;

namespace {

// 1994-12-25 10:00:00, in microseconds since 1970-01-01.
constexpr std::int64_t kFixedNow = (9124LL * 86400 + 10 * 3600) * 1000000;

void QuietFlush() {}
std::int64_t FixedNow() { return kFixedNow; }
bool NoWait(std::int64_t, bool) { return false; }
bool NoKey() { return false; }
int NoKeys() { return -1; }
void NoShutdown(int) {}

const platform::Backend kQuiet = {"fuzz", QuietFlush, FixedNow, NoWait, NoKey, NoKeys, NoShutdown};

// A fatal error: back to the target's entry.
[[noreturn]] void JumpBack(std::string_view) { std::longjmp(g_abort_jump, 1); }

// A fixed pick, no screen and no keys.
platform::Text FixedPick(std::string_view, std::string_view) { return platform::Text("C:\\PICKED.TXT"); }

}  // namespace

void Prepare() {
  platform::g_backend = &kQuiet;
  lang::SetAbortHandler(JumpBack);
  engine::FillHandlerHooks();
  vars::SetPicker(FixedPick);
  vars::Init();
  vars::SetText("NAME", "Bob");
  vars::SetText("PCT", "50%");
  vars::SetText("EMPTY", "");
  vars::SetText("D", "09/16/94");
  vars::SetText("T", "10:30:15");
  vars::SetText("LONG", std::string(255, 'x'));
  vars::SetNumber("N", 2.5);
  vars::SetNumber("K", 42);
  vars::SetNumber("NEG", -3);
  vars::SetNumber("BIG", 1e30);
}

}  // namespace fuzz
