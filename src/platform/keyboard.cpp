// Keys, through the backend. A blocking read flushes the screen first, so
// the user always sees what the script has written before it waits.
#include "platform/keyboard.h"

#include "platform/backend.h"
#include "platform/process.h"

namespace platform {

int ReadKeyOrNone() {
  g_backend->flush();
  return g_backend->read_key();
}

int ReadKey() {
  int k = ReadKeyOrNone();
  if (k >= 0) return k;
  SnapshotEnd();
  SayAtExit("vano: no more keys");
  Exit(124);
}

bool KeyWaiting() { return g_backend->key_waiting(); }

}  // namespace platform
