// Recordings: with VANO_RECORD=FILE, the run is written to FILE as an
// asciicast (version 2) recording, a terminal of 80 x 25 whose output is the
// screen's changes with the time each was shown, in seconds from the
// start. A headless run records in its virtual time, so the same run makes
// the same recording every time.
//
// Each event redraws only the cells that changed since the one before, in
// the screen's sixteen colours as direct (24-bit) colours, and puts the
// cursor where the screen has it, shown or hidden.
#pragma once

#include <string>

namespace platform {

// Opens the file named by VANO_RECORD (nothing when unset). False, with a
// message in error, when it cannot be written; nothing ran then.
bool StartRecording(std::string& error);

// True while a recording is written.
bool Recording();

// Writes the changes since the last event, at the backend's present time.
// Any thread may call it; it does nothing when not recording.
void RecordScreen();

// The last changes, then the file is closed (at exit).
void FinishRecording();

}  // namespace platform
