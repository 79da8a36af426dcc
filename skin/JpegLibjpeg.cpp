// The JPEG decoder over libjpeg(-turbo), loaded at the first JPEG picture:
// the default skins have none, and a library linked costs every start.
#include <cstdio>  // jpeglib.h needs FILE
#include <jpeglib.h>
#include <jerror.h>

#include <csetjmp>
#include <cstring>
#include <memory>
#include <utility>

#include "platform/SharedLibrary.h"
#include "skin/JpegDecoder.h"
#include "skin/JpegStructure.h"

#ifndef VISTELLO_JPEG_SONAME
#define VISTELLO_JPEG_SONAME "libjpeg.so.62"
#endif

namespace vistello::skin {
namespace {

struct JpegApi {
  decltype(&::jpeg_std_error) std_error = nullptr;
  decltype(&::jpeg_CreateDecompress) create_decompress = nullptr;
  decltype(&::jpeg_destroy_decompress) destroy_decompress = nullptr;
  decltype(&::jpeg_resync_to_restart) resync_to_restart = nullptr;
  decltype(&::jpeg_read_header) read_header = nullptr;
  decltype(&::jpeg_start_decompress) start_decompress = nullptr;
  decltype(&::jpeg_read_scanlines) read_scanlines = nullptr;
  decltype(&::jpeg_finish_decompress) finish_decompress = nullptr;
};

// Null when the system has no libjpeg: every JPEG picture is then refused.
const JpegApi* Jpeg() {
  static const JpegApi* const api = []() -> const JpegApi* {
    static JpegApi a;
    const bool bound = platform::BindSymbols(
        platform::LoadSharedLibrary(VISTELLO_JPEG_SONAME), std::pair{&a.std_error, "jpeg_std_error"},
        std::pair{&a.create_decompress, "jpeg_CreateDecompress"},
        std::pair{&a.destroy_decompress, "jpeg_destroy_decompress"},
        std::pair{&a.resync_to_restart, "jpeg_resync_to_restart"}, std::pair{&a.read_header, "jpeg_read_header"},
        std::pair{&a.start_decompress, "jpeg_start_decompress"},
        std::pair{&a.read_scanlines, "jpeg_read_scanlines"},
        std::pair{&a.finish_decompress, "jpeg_finish_decompress"});
    return bound ? &a : nullptr;
  }();
  return api;
}

// Virtual arrays (progressive JPEGs keep all coefficients) beyond this fail the
// decode instead of taking the machine's memory; skin pictures need a few MB.
constexpr long kJpegMemoryLimit = 256L << 20;

// libjpeg reports errors through a callback that must not return; these leave
// the decode by longjmp. Everything the jump crosses is plain data.
struct JpegErrors {
  jpeg_error_mgr pub;
  std::jmp_buf jump;
};

struct JpegSource {
  jpeg_source_mgr pub;
  TStream* stream;
  JOCTET buffer[4096];
};

struct JpegState {
  jpeg_decompress_struct info;
  JpegErrors errors;
  JpegSource source;
  jpeg_progress_mgr progress;
};

[[noreturn]] void JpegFail(j_common_ptr info) { std::longjmp(reinterpret_cast<JpegErrors*>(info->err)->jump, 1); }

// Warnings mean corrupt or truncated data: such a picture is refused, not shown
// half grey.
void JpegMessage(j_common_ptr info, int level) {
  if (level < 0) JpegFail(info);
}

void JpegQuiet(j_common_ptr) {}

void JpegProgress(j_common_ptr info) {
  if (reinterpret_cast<j_decompress_ptr>(info)->input_scan_number > kJpegMaxScans) JpegFail(info);
}

void JpegInit(j_decompress_ptr) {}
void JpegTerm(j_decompress_ptr) {}

boolean JpegFill(j_decompress_ptr info) {
  auto* src = reinterpret_cast<JpegSource*>(info->src);
  std::int32_t got = -1;
  try {
    got = src->stream->Read(src->buffer, static_cast<std::int32_t>(sizeof src->buffer));
  } catch (...) {
    got = -1;
  }
  if (got <= 0) ERREXIT(info, JERR_INPUT_EOF);
  src->pub.next_input_byte = src->buffer;
  src->pub.bytes_in_buffer = static_cast<std::size_t>(got);
  return TRUE;
}

void JpegSkip(j_decompress_ptr info, long count) {
  auto* src = reinterpret_cast<JpegSource*>(info->src);
  while (count > 0 && static_cast<std::size_t>(count) > src->pub.bytes_in_buffer) {
    count -= static_cast<long>(src->pub.bytes_in_buffer);
    src->pub.bytes_in_buffer = 0;
    JpegFill(info);
  }
  if (count > 0) {
    src->pub.next_input_byte += count;
    src->pub.bytes_in_buffer -= static_cast<std::size_t>(count);
  }
}

// Decodes straight into the target's rows, allocated once the JPEG's own size
// is known to match the entry's header. No object with a destructor may live
// in this frame (longjmp).
bool DecodeInto(const JpegApi* api, JpegState* state, TStream* stream, int width, int height, int format,
                DirectBmp* target) {
  std::memset(state, 0, sizeof *state);
  jpeg_decompress_struct* info = &state->info;
  info->err = api->std_error(&state->errors.pub);
  state->errors.pub.error_exit = JpegFail;
  state->errors.pub.emit_message = JpegMessage;
  state->errors.pub.output_message = JpegQuiet;
  if (setjmp(state->errors.jump) != 0) {
    api->destroy_decompress(info);
    return false;
  }
  api->create_decompress(info, JPEG_LIB_VERSION, sizeof *info);
  info->mem->max_memory_to_use = kJpegMemoryLimit;
  state->source.stream = stream;
  state->source.pub.init_source = JpegInit;
  state->source.pub.fill_input_buffer = JpegFill;
  state->source.pub.skip_input_data = JpegSkip;
  state->source.pub.resync_to_restart = api->resync_to_restart;
  state->source.pub.term_source = JpegTerm;
  info->src = &state->source.pub;
  state->progress.progress_monitor = JpegProgress;
  info->progress = &state->progress;

  api->read_header(info, TRUE);
  const bool fits = info->image_width == static_cast<JDIMENSION>(width) &&
                    info->image_height == static_cast<JDIMENSION>(height) && target->Allocate(width, height, format);
  if (!fits) {
    api->destroy_decompress(info);
    return false;
  }
  // The 32-bit form sets the fourth byte to 255: a JPEG is opaque.
  info->out_color_space = format == DirectBmp::kFormat32 ? JCS_EXT_BGRA : JCS_EXT_BGR;
  api->start_decompress(info);
  while (info->output_scanline < info->output_height) {
    JSAMPROW row = target->Row(static_cast<int>(info->output_scanline));
    if (api->read_scanlines(info, &row, 1) != 1) ERREXIT(info, JERR_INPUT_EOF);
  }
  api->finish_decompress(info);
  api->destroy_decompress(info);
  return true;
}

}  // namespace

bool DecodeJpeg(TStream& stream, std::int64_t /*size*/, int width, int height, int format, DirectBmp& target) {
  if (format != DirectBmp::kFormat24 && format != DirectBmp::kFormat32) return false;
  const JpegApi* api = Jpeg();
  if (!api) return false;
  auto state = std::make_unique<JpegState>();
  return DecodeInto(api, state.get(), &stream, width, height, format, &target);
}

}  // namespace vistello::skin
