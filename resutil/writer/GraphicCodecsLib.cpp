// JPEG encoding and PNG files through libjpeg and libpng. PNG files are read
// and written whole by the platform's file helpers; libpng works on the bytes.
#include <cstdio>  // jpeglib.h needs FILE
#include <jpeglib.h>
#include <png.h>

#include <csetjmp>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "platform/FileIo.h"
#include "resutil/writer/ArchiveWriter.h"
#include "resutil/writer/GraphicCodecs.h"

namespace vistello {
namespace {

// --- JPEG encoding -----------------------------------------------------------------------------
// libjpeg leaves errors by longjmp: the frame below holds plain data only.

struct JpegEncodeState {
  // libjpeg's compressor and error manager, the jump target for failures, and the buffer and size
  // that jpeg_mem_dest fills.
  jpeg_compress_struct info;
  jpeg_error_mgr errors;
  std::jmp_buf jump;
  unsigned char* output;
  unsigned long outputSize;
};

// Stands in for libjpeg's error_exit and jumps back to the setjmp in EncodeJpeg; client_data must
// point at the state before any call that can fail.
[[noreturn]] void JpegEncodeFail(j_common_ptr info) {
  std::longjmp(static_cast<JpegEncodeState*>(info->client_data)->jump, 1);
}

bool EncodeJpeg(JpegEncodeState* s, const GraphicPicture* p, int quality) {
  // Zeroing leaves output null and outputSize 0, so jpeg_mem_dest allocates the buffer, and the
  // caller's free is harmless if encoding fails early.
  std::memset(s, 0, sizeof *s);
  s->info.err = jpeg_std_error(&s->errors);
  s->errors.error_exit = JpegEncodeFail;
  // Reached again when libjpeg fails; any partly filled output buffer is left for the caller to
  // free.
  if (setjmp(s->jump) != 0) {
    jpeg_destroy_compress(&s->info);
    return false;
  }
  s->info.client_data = s;  // kept by jpeg_create_compress
  jpeg_create_compress(&s->info);
  jpeg_mem_dest(&s->info, &s->output, &s->outputSize);
  s->info.image_width = static_cast<JDIMENSION>(p->width);
  s->info.image_height = static_cast<JDIMENSION>(p->height);
  // A 32-bit picture is read as blue, green, red and an ignored byte; any other depth is read as
  // three bytes per pixel.
  s->info.input_components = p->depth == 32 ? 4 : 3;
  s->info.in_color_space = p->depth == 32 ? JCS_EXT_BGRX : JCS_EXT_BGR;
  jpeg_set_defaults(&s->info);
  jpeg_set_quality(&s->info, quality, TRUE);
  jpeg_start_compress(&s->info, TRUE);
  // next_scanline advances by one for each row written, so the loop feeds rows top to bottom until
  // image_height is reached.
  while (s->info.next_scanline < s->info.image_height) {
    // libjpeg's row type is non-const, hence the cast; the row starts at stride bytes per earlier
    // line.
    auto* row = const_cast<JSAMPROW>(p->rows.data() + static_cast<std::size_t>(s->info.next_scanline) * p->stride);
    jpeg_write_scanlines(&s->info, &row, 1);
  }
  jpeg_finish_compress(&s->info);
  jpeg_destroy_compress(&s->info);
  return true;
}

// --- PNG ---------------------------------------------------------------------------------------
// libpng also leaves errors by longjmp; each step that may fail has its own
// plain frame with its own setjmp. Files are read and written whole by the
// platform's file helpers; libpng works on the bytes in memory.

struct PngState {
  // Reached from libpng's callbacks through the io and error pointers: input and read serve
  // reading, output collects writing, and message keeps the last error text.
  png_structp png = nullptr;
  png_infop info = nullptr;
  const std::vector<std::uint8_t>* input = nullptr;  // reading: the whole file
  std::size_t read = 0;
  std::string* output = nullptr;                     // writing
  char message[256] = {};
};

// Serves libpng's reads from the in-memory file, starting at byte 8 after the signature check. A
// request past the end calls png_error, which jumps out before memcpy; read never exceeds the file
// size, so the subtraction cannot wrap.
void PngReadBytes(png_structp png, png_bytep data, png_size_t length) {
  auto* s = static_cast<PngState*>(png_get_io_ptr(png));
  if (length > s->input->size() - s->read) png_error(png, "the file ends too early");
  std::memcpy(data, s->input->data() + s->read, length);
  s->read += length;
}

void PngWriteBytes(png_structp png, png_bytep data, png_size_t length) {
  static_cast<PngState*>(png_get_io_ptr(png))->output->append(reinterpret_cast<const char*>(data), length);
}

// The output is a string in memory, so there is nothing to flush.
void PngFlush(png_structp) {}

// Keeps the text for the caller's error message, then jumps to the setjmp of whichever step is
// running; it must not return to libpng.
void PngError(png_structp png, png_const_charp message) {
  auto* s = static_cast<PngState*>(png_get_error_ptr(png));
  std::snprintf(s->message, sizeof s->message, "%s", message);
  png_longjmp(png, 1);
}

void PngWarning(png_structp, png_const_charp) {}

// Reads the header and sets up 8-bit blue, green, red, alpha rows.
bool PngReadInfo(PngState* s, png_uint_32* width, png_uint_32* height) {
  // Each step that calls into libpng sets its own jump target, so a failure returns false from
  // this frame.
  if (setjmp(png_jmpbuf(s->png)) != 0) return false;
  png_set_read_fn(s->png, s, PngReadBytes);
  png_read_info(s->png, s->info);
  const int colorType = png_get_color_type(s->png, s->info);
  // Expands palettes and low-bit gray to 8 bits, strips 16-bit samples, turns gray into RGB, adds
  // opaque alpha where none exists and swaps to BGRA; interlace handling lets png_read_image do
  // every pass.
  png_set_expand(s->png);
  png_set_strip_16(s->png);
  if (colorType == PNG_COLOR_TYPE_GRAY || colorType == PNG_COLOR_TYPE_GRAY_ALPHA) png_set_gray_to_rgb(s->png);
  png_set_add_alpha(s->png, 0xFF, PNG_FILLER_AFTER);
  png_set_bgr(s->png);
  png_set_interlace_handling(s->png);
  png_read_update_info(s->png, s->info);
  *width = png_get_image_width(s->png, s->info);
  *height = png_get_image_height(s->png, s->info);
  // The rows are sized for 4 bytes per pixel, so any other layout after the transforms is refused.
  if (png_get_rowbytes(s->png, s->info) != static_cast<png_size_t>(*width) * 4) {
    std::snprintf(s->message, sizeof s->message, "unexpected row layout");
    return false;
  }
  return true;
}

// Reads only the header, with no transforms, which do not change the size.
bool PngReadSize(PngState* s, png_uint_32* width, png_uint_32* height) {
  if (setjmp(png_jmpbuf(s->png)) != 0) return false;
  png_set_read_fn(s->png, s, PngReadBytes);
  png_read_info(s->png, s->info);
  *width = png_get_image_width(s->png, s->info);
  *height = png_get_image_height(s->png, s->info);
  return true;
}

// Fills every row, then reads the rest of the file so a damaged end is reported too.
bool PngReadRows(PngState* s, png_bytepp rows) {
  if (setjmp(png_jmpbuf(s->png)) != 0) return false;
  png_read_image(s->png, rows);
  png_read_end(s->png, nullptr);
  return true;
}

// Writes 8-bit RGBA without interlace; png_set_bgr, set before the rows are written, lets the
// caller's BGRA rows be stored as RGBA.
bool PngWrite(PngState* s, png_uint_32 width, png_uint_32 height, png_bytepp rows) {
  if (setjmp(png_jmpbuf(s->png)) != 0) return false;
  png_set_write_fn(s->png, s, PngWriteBytes, PngFlush);
  png_set_IHDR(s->png, s->info, width, height, 8, PNG_COLOR_TYPE_RGB_ALPHA, PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_write_info(s->png, s->info);
  png_set_bgr(s->png);
  png_write_image(s->png, rows);
  png_write_end(s->png, nullptr);
  return true;
}

}  // namespace

bool EncodeJpegFile(const GraphicPicture& p, int quality, std::vector<std::uint8_t>& out) {
  // The state is on the heap and passed by pointer, so EncodeJpeg's frame has nothing with a
  // destructor for the longjmp to skip.
  auto state = std::make_unique<JpegEncodeState>();
  const bool ok = EncodeJpeg(state.get(), &p, quality);
  if (ok) out.insert(out.end(), state->output, state->output + state->outputSize);
  // The libjpeg buffer is freed whether or not encoding succeeded.
  std::free(state->output);
  return ok;
}

namespace {

// Reads the file at `path` and its PNG header into `s`; on false the message says why.
bool OpenPng(const std::string& path, std::vector<std::uint8_t>& bytes, PngState& s, png_uint_32& width,
             png_uint_32& height, bool forDecoding) {
  const platform::ReadStatus status = platform::ReadWholeFile(path, kMaxToolInputSize, bytes);
  if (status != platform::ReadStatus::Ok) {
    std::snprintf(s.message, sizeof s.message, "%s",
                  status == platform::ReadStatus::TooLarge ? "too large" : "cannot open");
    return false;
  }
  s.input = &bytes;
  if (bytes.size() < 8 || png_sig_cmp(bytes.data(), 0, 8) != 0) {
    std::snprintf(s.message, sizeof s.message, "not a PNG file");
    return false;
  }
  // The signature was checked above, so reading continues after it, and png_set_sig_bytes tells
  // libpng the same.
  s.read = 8;
  s.png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &s, PngError, PngWarning);
  s.info = s.png != nullptr ? png_create_info_struct(s.png) : nullptr;
  // A failed create leaves message empty; callers then report "cannot read".
  if (s.info == nullptr) return false;
  png_set_sig_bytes(s.png, 8);
  return forDecoding ? PngReadInfo(&s, &width, &height) : PngReadSize(&s, &width, &height);
}

void ClosePng(PngState& s) {
  // Passes null for any struct not created, so it follows OpenPng on every path.
  png_destroy_read_struct(s.png != nullptr ? &s.png : nullptr, s.info != nullptr ? &s.info : nullptr, nullptr);
}

}  // namespace

bool ReadPngSize(const std::string& path, std::uint32_t& width, std::uint32_t& height, std::string& error) {
  std::vector<std::uint8_t> bytes;
  PngState s;
  png_uint_32 w = 0, h = 0;
  const bool ok = OpenPng(path, bytes, s, w, h, false);
  // Closed before the result is checked, so the libpng structs are released on failure too.
  ClosePng(s);
  if (!ok) {
    error = path + ": " + (s.message[0] != 0 ? s.message : "cannot read");
    return false;
  }
  width = w;
  height = h;
  return true;
}

bool ReadPngPicture(const std::string& path, GraphicPicture& out, std::string& error) {
  std::vector<std::uint8_t> bytes;
  PngState s;
  png_uint_32 width = 0, height = 0;
  bool ok = OpenPng(path, bytes, s, width, height, true);
  // Larger sizes would not fit the 16-bit width and height of a graphic header.
  if (ok && (width > 0xFFFF || height > 0xFFFF)) {
    std::snprintf(s.message, sizeof s.message, "larger than 65535 pixels");
    ok = false;
  }
  if (ok) {
    // A 32-bit picture gives at least width × 4 bytes per row, matching the layout PngReadInfo
    // checked; each row pointer points into out.rows.
    out = MakeGraphicPicture(static_cast<int>(width), static_cast<int>(height), 32);
    std::vector<png_bytep> rows(height);
    for (png_uint_32 y = 0; y < height; ++y) rows[y] = out.rows.data() + static_cast<std::size_t>(y) * out.stride;
    ok = PngReadRows(&s, rows.data());
  }
  ClosePng(s);
  if (!ok) error = path + ": " + (s.message[0] != 0 ? s.message : "cannot read");
  return ok;
}

bool WritePngBgra(const std::string& path, int width, int height, const std::uint8_t* bgra, std::int64_t stride,
                  std::string& error) {
  if (width <= 0 || height <= 0) {
    error = path + ": a PNG needs at least one pixel";
    return false;
  }
  std::string bytes;
  PngState s;
  s.output = &bytes;
  s.png = png_create_write_struct(PNG_LIBPNG_VER_STRING, &s, PngError, PngWarning);
  s.info = s.png != nullptr ? png_create_info_struct(s.png) : nullptr;
  bool ok = s.info != nullptr;
  if (ok) {
    // Row pointers point into the caller's buffer at stride bytes per line; nothing is copied.
    std::vector<png_bytep> rows(static_cast<std::size_t>(height));
    for (int y = 0; y < height; ++y) rows[static_cast<std::size_t>(y)] = const_cast<png_bytep>(bgra + y * stride);
    ok = PngWrite(&s, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), rows.data());
  }
  png_destroy_write_struct(s.png != nullptr ? &s.png : nullptr, s.info != nullptr ? &s.info : nullptr);
  if (!ok) {
    error = path + ": " + (s.message[0] != 0 ? s.message : "cannot encode");
    return false;
  }
  // The file is written only after libpng succeeded, so a failed encode never touches path.
  if (!platform::WriteFileAtomically(path, bytes)) {
    error = path + ": cannot create";
    return false;
  }
  return true;
}

}  // namespace vistello
