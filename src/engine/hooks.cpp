// The handlers' hooks as the engine answers them: each answer read from, or
// request written to, the run state and the engine state.
#include "engine/hooks.h"

#include "engine/state.h"
#include "lang/abort.h"
#include "lang/hooks.h"
#include "platform/process.h"

namespace engine {

namespace {

void RequestUserStop() {
  g_run.end_flag = true;
  g_run.user_stop = true;
}

void WithdrawStop() { g_run.end_flag = false; }

const Text& HomeDirectory() {
  if (g_run.home.empty()) {
    // Cut at 255 characters it would name another directory.
    platform::SayAtExit("vano: the DOS name of the home directory " + g_run.home_host +
                        " is longer than 255 characters");
    lang::Abort(lang::kNoCurrentDirectory);
  }
  return g_run.home;
}
const std::string& HomeHostDirectory() { return g_run.home_host; }
const Text& CurrentScriptName() { return g_engine.script_name; }
int ScriptLevel() { return g_engine.level; }
bool ScriptInHostForm() { return g_engine.file.host_form; }

}  // namespace

void FillHandlerHooks() {
  lang::g_hooks = {
      .jump_to_outcome = JumpToOutcome,
      .jump_to_either = JumpToEither,
      .request_user_stop = RequestUserStop,
      .withdraw_stop = WithdrawStop,
      .home_directory = HomeDirectory,
      .home_host_directory = HomeHostDirectory,
      .current_script_name = CurrentScriptName,
      .script_level = ScriptLevel,
      .script_in_host_form = ScriptInHostForm,
      .search_file = SearchFile,
  };
}

}  // namespace engine
