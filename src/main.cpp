// The interpreter runs the script named after its own program file.
#include "engine/run.h"
#include "platform/process.h"

int main(int argc, char** argv) {
  engine::Start(argc, argv);
  engine::RunScript(platform::g_process.script_name.view());
  engine::Finish();
}
