// Variable commands (provisional: "/SET" only).
#include "vars/commands.h"

#include "engine/abort.h"
#include "engine/state.h"
#include "engine/tokenizer.h"
#include "vars/store.h"
#include "vars/substitute.h"

namespace vars {

void CmdSet() {
  const auto& line = engine::g_run.current_line;
  if (!SetText(Substitute(engine::GetWord(line.view(), 2).view()).view(),
               Substitute(engine::GetWord(line.view(), 3).view()).view()))
    engine::Abort("8");
}
void CmdMath() {}
void CmdIncDec() {}
void CmdSubst() {}
void CmdParse() {}
void CmdClear() {}

}  // namespace vars
