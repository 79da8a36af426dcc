// The archive reader's result codes: statuses (what an open, a sub-chunk read
// or a failed load reports) and the negative results of the look-up and
// content calls. The numbers are the format's own and never change; callers
// compare the names.
#pragma once

#include <cstdint>

namespace vistello {

enum ResStatus : int {
  kStatusOk = 0,
  kStatusFailure = 1,
  kStatusBadArgument = 2,
  kStatusNoFile = 4,
  kStatusBadArchive = 5,
  kStatusNoMemory = 6,
  kStatusShortRead = 8,
  kStatusNotOpen = 10,
  kStatusTypeRange = 14,
  kStatusEntryRange = 15,
  kStatusNotFound = 16,
  kStatusEntrySize = 17,
  kStatusNoSubChunk = 18,
  kStatusFileError = 20,
};

// Look-ups and content reads return an index or a size, or one of these.
enum ResResult : int {
  kResultNotFound = -1,      // also a failed read, or a seek that failed
  kResultNotOpen = -2,
  kResultTypeRange = -3,
  kResultEntryRange = -4,
  kResultBadOffset = -5,
  kResultShortRead = -6,
  kResultNegativeSize = -7,  // prefixSize + tailSize exceed storedSize
  kResultFileError = -8,
  kResultFileNotOpen = -9,
  kResultSeekOutside = -10,
};

// The status a result stands for: kStatusOk for 0 and any success (an index
// or a size), the matching status for a negative result.
ResStatus StatusOf(std::int64_t result);
// A short English description of a status, for tools.
const char* StatusText(ResStatus status);

}  // namespace vistello
