// skingen OUT_DIR: writes the default skins' sources (descriptions, pictures,
// sounds) into OUT_DIR.
// skingen --icons OUT_DIR: writes the program's icons (48x48.png, 128x128.png,
// 256x256.png) drawn from the first default skin.
// The output depends on nothing but this program, so the committed files can
// be checked against a fresh run.
#include <cstdio>
#include <cstring>
#include <string>

#include "Skins.h"

int main(int argc, char** argv) {
  const bool icons = argc == 3 && std::strcmp(argv[1], "--icons") == 0;
  if (argc != 2 && !icons) {
    std::fprintf(stderr, "usage: skingen OUT_DIR\n       skingen --icons OUT_DIR\n");
    return 2;
  }
  std::string error;
  if (!(icons ? skingen::GenerateIcons(argv[2], error) : skingen::GenerateAll(argv[1], error))) {
    std::fprintf(stderr, "skingen: %s\n", error.c_str());
    return 1;
  }
  return 0;
}
