// Reading keys as a PC keyboard gives them: a character key gives its code,
// a function or cursor key gives 0 and leaves its scan code as the next key,
// Ctrl-Break gives 3. Testing for a waiting key does not consume it.
#pragma once

namespace platform {

// Waits for a key. When no key can ever come (the headless key script has
// run out) the run ends with exit code 124.
int ReadKey();
// Like ReadKey, but answers -1 instead of ending the run when no key can
// come (the abort's last wait uses it).
int ReadKeyOrNone();
bool KeyWaiting();

}  // namespace platform
