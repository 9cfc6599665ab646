// Test support: the handlers' hooks filled as the interpreter fills them at
// start-up, before any test runs (the tests call handlers without a run).
#include "engine/hooks.h"

namespace {

[[maybe_unused]] const bool kFilled = (engine::FillHandlerHooks(), true);

}  // namespace
