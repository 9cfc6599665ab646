// Start-up, the run loop and the normal end.
#pragma once

#include <string>
#include <string_view>

namespace engine {

void Start(int argc, char** argv);
// How to run a script, for standard output or error: what "vano --help"
// prints when there is no VANO.SCR.
std::string UsageText();
void RunScript(std::string_view name);
bool EndTest();  // true: the run goes on
[[noreturn]] void Finish();
// Erases the full-screen window (cleared to blanks) when it exists.
void EraseFullScreenWindow();

}  // namespace engine
