// Conditions (provisional: plain text equality only).
#include "vars/conditions.h"

#include "engine/tokenizer.h"
#include "vars/substitute.h"

namespace vars {

int EvaluateCondition(std::string_view c, CaseMode) {
  if (c.size() < 2) return 0;
  c = c.substr(1, c.size() - 2);
  return Substitute(engine::GetWord(c, 1).view()) == Substitute(engine::GetWord(c, 3).view()).view();
}

}  // namespace vars
