/*
 * Turns the reader's negative results into statuses, and statuses into short English text for
 * tools. StatusOf maps each named result onto its status; any other negative value becomes
 * kStatusFailure, and any non-negative value (an index or a size) becomes kStatusOk.
 */
#include "resutil/ResStatus.h"

namespace vistello {

ResStatus StatusOf(std::int64_t result) {
  switch (result) {
    case 0: return kStatusOk;
    case kResultNotFound: return kStatusNotFound;
    case kResultNotOpen: return kStatusNotOpen;
    case kResultTypeRange: return kStatusTypeRange;
    case kResultEntryRange: return kStatusEntryRange;
    case kResultBadOffset: return kStatusBadArgument;
    case kResultShortRead: return kStatusShortRead;
    case kResultNegativeSize: return kStatusEntrySize;
    case kResultFileError: return kStatusFileError;
    // Some pairs do not match by name (kResultFileNotOpen gives kStatusNoSubChunk,
    // kResultSeekOutside gives kStatusFailure), so callers should convert through this function
    // rather than by name.
    case kResultFileNotOpen: return kStatusNoSubChunk;
    case kResultSeekOutside: return kStatusFailure;
    // For example, -11 gives kStatusFailure and an entry index of 7 gives kStatusOk.
    default: return result < 0 ? kStatusFailure : kStatusOk;
  }
}

const char* StatusText(ResStatus status) {
  switch (status) {
    case kStatusOk: return "success";
    case kStatusFailure: return "failure";
    case kStatusBadArgument: return "bad argument";
    case kStatusNoFile: return "the archive file does not exist";
    case kStatusBadArchive: return "not a valid archive";
    case kStatusNoMemory: return "out of memory";
    case kStatusShortRead: return "a read returned fewer bytes than asked";
    case kStatusNotOpen: return "archive not open, or the file cannot be opened";
    case kStatusTypeRange: return "type index out of range";
    case kStatusEntryRange: return "entry index out of range";
    case kStatusNotFound: return "not found";
    case kStatusEntrySize: return "entry size invalid";
    case kStatusNoSubChunk: return "no such sub-chunk";
    case kStatusFileError: return "file access raised an error";
    // Numbers outside the enum, such as 3, land here. Every text is a string literal, so the
    // caller never frees it.
    default: return "unknown status";
  }
}

}  // namespace vistello
