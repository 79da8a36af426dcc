// The JPEG decoder over libjpeg(-turbo).
#include <cstdio>  // jpeglib.h needs FILE
#include <jpeglib.h>
#include <jerror.h>

#include <csetjmp>
#include <cstring>
#include <memory>

#include "skin/JpegDecoder.h"
#include "skin/JpegStructure.h"

namespace vistello::skin {
namespace {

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
bool DecodeInto(JpegState* state, TStream* stream, int width, int height, int format, DirectBmp* target) {
  std::memset(state, 0, sizeof *state);
  jpeg_decompress_struct* info = &state->info;
  info->err = jpeg_std_error(&state->errors.pub);
  state->errors.pub.error_exit = JpegFail;
  state->errors.pub.emit_message = JpegMessage;
  state->errors.pub.output_message = JpegQuiet;
  if (setjmp(state->errors.jump) != 0) {
    jpeg_destroy_decompress(info);
    return false;
  }
  jpeg_create_decompress(info);
  info->mem->max_memory_to_use = kJpegMemoryLimit;
  state->source.stream = stream;
  state->source.pub.init_source = JpegInit;
  state->source.pub.fill_input_buffer = JpegFill;
  state->source.pub.skip_input_data = JpegSkip;
  state->source.pub.resync_to_restart = jpeg_resync_to_restart;
  state->source.pub.term_source = JpegTerm;
  info->src = &state->source.pub;
  state->progress.progress_monitor = JpegProgress;
  info->progress = &state->progress;

  jpeg_read_header(info, TRUE);
  const bool fits = info->image_width == static_cast<JDIMENSION>(width) &&
                    info->image_height == static_cast<JDIMENSION>(height) && target->Allocate(width, height, format);
  if (!fits) {
    jpeg_destroy_decompress(info);
    return false;
  }
  // The 32-bit form sets the fourth byte to 255: a JPEG is opaque.
  info->out_color_space = format == DirectBmp::kFormat32 ? JCS_EXT_BGRA : JCS_EXT_BGR;
  jpeg_start_decompress(info);
  while (info->output_scanline < info->output_height) {
    JSAMPROW row = target->Row(static_cast<int>(info->output_scanline));
    if (jpeg_read_scanlines(info, &row, 1) != 1) ERREXIT(info, JERR_INPUT_EOF);
  }
  jpeg_finish_decompress(info);
  jpeg_destroy_decompress(info);
  return true;
}

}  // namespace

bool DecodeJpeg(TStream& stream, std::int64_t /*size*/, int width, int height, int format, DirectBmp& target) {
  if (format != DirectBmp::kFormat24 && format != DirectBmp::kFormat32) return false;
  auto state = std::make_unique<JpegState>();
  return DecodeInto(state.get(), &stream, width, height, format, &target);
}

}  // namespace vistello::skin
