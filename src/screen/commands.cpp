// The rows of the screen commands: "/DISP" and the display switches, the
// page, the box and frame, big letters, the calendar and the clock.
#include "screen/commands.h"

#include "screen/big.h"
#include "screen/box.h"
#include "screen/calendar.h"
#include "screen/clock.h"
#include "screen/display.h"
#include "screen/paging.h"

namespace screen {

namespace {

constexpr lang::CommandRow kRows[] = {
    {"/DISP", CmdDisplay, 1},
    {"/DISPLAY", CmdDisplay, 1},
    {"/VERSION", CmdVersion, 1},
    {"/OFF", CmdOff, 1},
    {"/PAUSE", CmdPause, 1},
    {"/PAGE", CmdPage, 1},
    {"/PAGEPROMPT", CmdPagePrompt, 1},
    {"/BOX", CmdBox, 5},
    {"/FRAME", CmdFrame, 2},
    {"/BIG", CmdBig, 1},
    {"/CAL", CmdCal, 1},
    {"/CLOCK", CmdClock, 2},
};

}  // namespace

std::span<const lang::CommandRow> Commands() { return kRows; }

}  // namespace screen
