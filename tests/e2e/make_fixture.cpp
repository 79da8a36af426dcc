// Writes a fixture archive for the end-to-end tests, standalone or appended
// to a copy of the program:
//   vistello-e2e-fixture OUT [--single-instance] [--no-journal] [--hover] [--damaged SLOT] [--damage-all]
//                            [--append-to PROGRAM]
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "FixtureArchive.h"
#include "resutil/writer/ArchiveWriter.h"

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr,
                 "usage: vistello-e2e-fixture OUT [--single-instance] [--no-journal] [--hover] [--damaged SLOT] "
                 "[--damage-all] [--append-to PROGRAM]\n");
    return 2;
  }
  vistello::test::FixtureOptions options;
  std::string prefix;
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
    } else if (std::strcmp(argv[i], "--append-to") == 0 && i + 1 < argc) {
      prefix = argv[++i];
    } else {
      std::fprintf(stderr, "vistello-e2e-fixture: unknown argument %s\n", argv[i]);
      return 2;
    }
  }
  if (!vistello::WriteArchiveFile(argv[1], vistello::test::BuildFixtureArchive(options), prefix)) {
    std::fprintf(stderr, "vistello-e2e-fixture: cannot write %s\n", argv[1]);
    return 1;
  }
  return 0;
}
