// The floor of the memory figures: a program that does nothing, linked with
// the shared libraries the interpreter links (the C++ runtime among them).
#include <string>

int main(int argc, char** argv) {
  const std::string name(argc > 0 ? argv[0] : "");
  return name.empty() ? 1 : 0;
}
