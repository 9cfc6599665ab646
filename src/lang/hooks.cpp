// The handlers' hooks into the run, as the engine filled them.
#include "lang/hooks.h"

namespace lang {

HandlerHooks g_hooks{};

}  // namespace lang
