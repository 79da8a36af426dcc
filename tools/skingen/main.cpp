// skingen OUT_DIR: writes the default skins' sources (descriptions, pictures,
// sounds) into OUT_DIR. The output depends on nothing but this program, so the
// committed skins/ folder can be checked against a fresh run.
#include <cstdio>
#include <string>

#include "Skins.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: skingen OUT_DIR\n");
    return 2;
  }
  std::string error;
  if (!skingen::GenerateAll(argv[1], error)) {
    std::fprintf(stderr, "skingen: %s\n", error.c_str());
    return 1;
  }
  return 0;
}
