// Writes a fixture archive for the end-to-end tests, standalone or appended
// to a copy of the program:
//   vistello-e2e-fixture OUT [--single-instance] [--no-journal] [--hover] [--damaged SLOT] [--damage-all]
//                            [--skins-folder DIR] [--append-to PROGRAM]
// --skins-folder packs a folder of skin sources as it stands, without the
// checks brsc pack-skins makes, so that a test can give the program what the
// tool would refuse.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include <vector>

#include "FixtureArchive.h"
#include "resutil/writer/ArchiveWriter.h"
#include "skin/authoring/SkinPack.h"

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr,
                 "usage: vistello-e2e-fixture OUT [--single-instance] [--no-journal] [--hover] [--damaged SLOT] "
                 "[--damage-all] [--skins-folder DIR] [--append-to PROGRAM]\n");
    return 2;
  }
  vistello::test::FixtureOptions options;
  std::string prefix;
  std::string skinsFolder;
  for (int i = 2; i < argc; ++i) {
    if (std::strcmp(argv[i], "--single-instance") == 0) {
      options.singleInstance = true;
    } else if (std::strcmp(argv[i], "--no-journal") == 0) {
      options.journal = false;
    } else if (std::strcmp(argv[i], "--hover") == 0) {
      options.hover = true;
    } else if (std::strcmp(argv[i], "--damaged") == 0 && i + 1 < argc) {
      options.damagedSlot = std::atoi(argv[++i]);
    } else if (std::strcmp(argv[i], "--damage-all") == 0) {
      options.damageAll = true;
    } else if (std::strcmp(argv[i], "--skins-folder") == 0 && i + 1 < argc) {
      skinsFolder = argv[++i];
    } else if (std::strcmp(argv[i], "--append-to") == 0 && i + 1 < argc) {
      prefix = argv[++i];
    } else {
      std::fprintf(stderr, "vistello-e2e-fixture: unknown argument %s\n", argv[i]);
      return 2;
    }
  }
  std::vector<std::uint8_t> archive;
  if (skinsFolder.empty()) {
    archive = vistello::test::BuildFixtureArchive(options);
  } else if (std::string error; !vistello::skin::PackSkinsFolder(skinsFolder, archive, error)) {
    std::fprintf(stderr, "vistello-e2e-fixture: %s\n", error.c_str());
    return 1;
  }
  if (!vistello::WriteArchiveFile(argv[1], archive, prefix)) {
    std::fprintf(stderr, "vistello-e2e-fixture: cannot write %s\n", argv[1]);
    return 1;
  }
  return 0;
}
