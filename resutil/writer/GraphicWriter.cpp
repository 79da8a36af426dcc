/*
 * Turns pictures into graphic entry content: a 32-byte header, then the palette and raw rows, the
 * palette and LZSS-packed rows with their length, or a JPEG file. BuildGraphicEntry validates the
 * picture with Check before choosing the storage. BuildGraphicEntryFromPng reads a PNG into a
 * 32-bit BGRA picture through ReadPngPicture, passes it on, and turns exceptions into an error
 * string. WritePngBgra encodes rows as a PNG file. libjpeg and libpng report failures by longjmp,
 * so each step that can fail has its own setjmp frame holding only plain data.
 */
#include "resutil/writer/GraphicWriter.h"

#include <cstdio>  // jpeglib.h needs FILE
#include <jpeglib.h>
#include <png.h>

#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <stdexcept>

#include "platform/FileIo.h"
#include "resutil/Bytes.h"
#include "resutil/writer/ArchiveWriter.h"
#include "resutil/writer/LzssEncoder.h"

namespace vistello {

namespace {

bool KnownDepth(int depth) {
  return depth == 1 || depth == 2 || depth == 4 || depth == 8 || depth == 15 || depth == 16 || depth == 24 ||
         depth == 32;
}

// Depth 15 is counted as 16 bits, and the bit count is rounded up to whole bytes: width 5 at depth
// 1 gives (5 + 7) / 8 = 1, width 3 at depth 15 gives (48 + 7) / 8 = 6.
std::int64_t RowBytes(int width, int depth) { return (std::int64_t{width} * (depth == 15 ? 16 : depth) + 7) / 8; }

void Check(const GraphicPicture& p) {
  // Depth is checked first because RowBytes below depends on it.
  if (!KnownDepth(p.depth)) throw std::invalid_argument("graphic: unknown depth " + std::to_string(p.depth));
  if (p.width < 0 || p.width > 0xFFFF || p.height < 0 || p.height > 0xFFFF) {
    throw std::invalid_argument("graphic: size out of range");
  }
  // A longer stride is allowed as row padding; rows must then be exactly stride × height bytes.
  if (p.stride < RowBytes(p.width, p.depth)) throw std::invalid_argument("graphic: stride shorter than a row");
  if (static_cast<std::int64_t>(p.rows.size()) != std::int64_t{p.stride} * p.height) {
    throw std::invalid_argument("graphic: rows are not height x stride bytes");
  }
  // The palette count must fit the 16-bit header field.
  if (p.palette.size() > 0xFFFF) throw std::invalid_argument("graphic: palette over 65535 entries");
}

// --- JPEG encoding -----------------------------------------------------------------------------
// libjpeg leaves errors by longjmp: the frame below holds plain data only.

struct JpegEncodeState {
  // Compressor, error manager, jump target, and the output buffer and size jpeg_mem_dest fills.
  jpeg_compress_struct info;
  jpeg_error_mgr errors;
  std::jmp_buf jump;
  unsigned char* output;
  unsigned long outputSize;
};

// Replaces error_exit and jumps to EncodeJpeg's setjmp through client_data.
[[noreturn]] void JpegEncodeFail(j_common_ptr info) {
  std::longjmp(static_cast<JpegEncodeState*>(info->client_data)->jump, 1);
}

bool EncodeJpeg(JpegEncodeState* s, const GraphicPicture* p, int quality) {
  // Null output and zero size make jpeg_mem_dest allocate; freeing a still-null buffer later is
  // harmless.
  std::memset(s, 0, sizeof *s);
  s->info.err = jpeg_std_error(&s->errors);
  s->errors.error_exit = JpegEncodeFail;
  if (setjmp(s->jump) != 0) {
    jpeg_destroy_compress(&s->info);
    return false;
  }
  s->info.client_data = s;  // kept by jpeg_create_compress
  jpeg_create_compress(&s->info);
  jpeg_mem_dest(&s->info, &s->output, &s->outputSize);
  s->info.image_width = static_cast<JDIMENSION>(p->width);
  s->info.image_height = static_cast<JDIMENSION>(p->height);
  // Only 24- and 32-bit pictures reach here; 32-bit rows are read as blue, green, red plus an
  // ignored byte.
  s->info.input_components = p->depth == 32 ? 4 : 3;
  s->info.in_color_space = p->depth == 32 ? JCS_EXT_BGRX : JCS_EXT_BGR;
  jpeg_set_defaults(&s->info);
  jpeg_set_quality(&s->info, quality, TRUE);
  jpeg_start_compress(&s->info, TRUE);
  // Feeds one row per call, and next_scanline advances after each one.
  while (s->info.next_scanline < s->info.image_height) {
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
  // Shared with the callbacks through libpng's io and error pointers; message holds the last
  // libpng error text.
  png_structp png = nullptr;
  png_infop info = nullptr;
  const std::vector<std::uint8_t>* input = nullptr;  // reading: the whole file
  std::size_t read = 0;
  std::string* output = nullptr;                     // writing
  char message[256] = {};
};

// Copies from the in-memory file at offset read; a short file raises png_error, which jumps out
// before the copy.
void PngReadBytes(png_structp png, png_bytep data, png_size_t length) {
  auto* s = static_cast<PngState*>(png_get_io_ptr(png));
  if (length > s->input->size() - s->read) png_error(png, "the file ends too early");
  std::memcpy(data, s->input->data() + s->read, length);
  s->read += length;
}

void PngWriteBytes(png_structp png, png_bytep data, png_size_t length) {
  static_cast<PngState*>(png_get_io_ptr(png))->output->append(reinterpret_cast<const char*>(data), length);
}

void PngFlush(png_structp) {}

// Saves the text, then longjmps to the running step's setjmp; it must not return.
void PngError(png_structp png, png_const_charp message) {
  auto* s = static_cast<PngState*>(png_get_error_ptr(png));
  std::snprintf(s->message, sizeof s->message, "%s", message);
  png_longjmp(png, 1);
}

void PngWarning(png_structp, png_const_charp) {}

// Reads the header and sets up 8-bit blue, green, red, alpha rows.
bool PngReadInfo(PngState* s, png_uint_32* width, png_uint_32* height) {
  if (setjmp(png_jmpbuf(s->png)) != 0) return false;
  png_set_read_fn(s->png, s, PngReadBytes);
  png_read_info(s->png, s->info);
  const int colorType = png_get_color_type(s->png, s->info);
  // Expands and strips to 8 bits, turns gray into RGB, adds opaque alpha after the colour and
  // swaps to BGRA, giving 4 bytes per pixel.
  png_set_expand(s->png);
  png_set_strip_16(s->png);
  if (colorType == PNG_COLOR_TYPE_GRAY || colorType == PNG_COLOR_TYPE_GRAY_ALPHA) png_set_gray_to_rgb(s->png);
  png_set_add_alpha(s->png, 0xFF, PNG_FILLER_AFTER);
  png_set_bgr(s->png);
  png_set_interlace_handling(s->png);
  png_read_update_info(s->png, s->info);
  *width = png_get_image_width(s->png, s->info);
  *height = png_get_image_height(s->png, s->info);
  // Rows are allocated at 4 bytes per pixel, so any other layout after the transforms is refused.
  if (png_get_rowbytes(s->png, s->info) != static_cast<png_size_t>(*width) * 4) {
    std::snprintf(s->message, sizeof s->message, "unexpected row layout");
    return false;
  }
  return true;
}

bool PngReadRows(PngState* s, png_bytepp rows) {
  // Reads every row and the rest of the file, each failure landing back here.
  if (setjmp(png_jmpbuf(s->png)) != 0) return false;
  png_read_image(s->png, rows);
  png_read_end(s->png, nullptr);
  return true;
}

bool PngWrite(PngState* s, png_uint_32 width, png_uint_32 height, png_bytepp rows) {
  if (setjmp(png_jmpbuf(s->png)) != 0) return false;
  png_set_write_fn(s->png, s, PngWriteBytes, PngFlush);
  png_set_IHDR(s->png, s->info, width, height, 8, PNG_COLOR_TYPE_RGB_ALPHA, PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_write_info(s->png, s->info);
  // Lets rows given as BGRA be stored as RGBA.
  png_set_bgr(s->png);
  png_write_image(s->png, rows);
  png_write_end(s->png, nullptr);
  return true;
}

}  // namespace

std::int32_t GraphicStride(int width, int depth) {
  // Rounds the row up to a multiple of 4 bytes: width 3 at depth 24 gives 9, then 12; width 5 at
  // depth 1 gives 1, then 4.
  return static_cast<std::int32_t>((RowBytes(width, depth) + 3) & ~std::int64_t{3});
}

GraphicPicture MakeGraphicPicture(int width, int height, int depth) {
  // Rows start zeroed and the palette empty; nothing is validated until Check runs in
  // BuildGraphicEntry.
  GraphicPicture p;
  p.depth = depth;
  p.width = width;
  p.height = height;
  p.stride = GraphicStride(width, depth);
  p.rows.assign(static_cast<std::size_t>(p.stride) * static_cast<std::size_t>(height), 0);
  return p;
}

std::array<std::uint8_t, 32> MakeGraphicHeader(int depth, int paletteCount, std::int32_t stride, int width,
                                               int height, int kind) {
  // Byte 0 holds depth, bytes 2-3 palette count, 4-7 stride, 8-9 width, 10-11 height, 12 kind, the
  // rest zero; the casts truncate, so range checks must happen before.
  std::array<std::uint8_t, 32> h{};
  h[0] = static_cast<std::uint8_t>(depth);
  StoreU16(&h[2], static_cast<std::uint16_t>(paletteCount));
  StoreU32(&h[4], static_cast<std::uint32_t>(stride));
  StoreU16(&h[8], static_cast<std::uint16_t>(width));
  StoreU16(&h[10], static_cast<std::uint16_t>(height));
  h[12] = static_cast<std::uint8_t>(kind);
  return h;
}

std::vector<std::uint8_t> BuildGraphicEntry(const GraphicPicture& p, GraphicStorage storage, int jpegQuality) {
  Check(p);
  std::vector<std::uint8_t> out;
  if (storage == GraphicStorage::Jpeg) {
    if (p.depth != 24 && p.depth != 32) throw std::invalid_argument("graphic: a JPEG needs a 24- or 32-bit picture");
    if (p.width == 0 || p.height == 0) throw std::invalid_argument("graphic: a JPEG cannot be empty");
    if (jpegQuality < 1 || jpegQuality > 100) throw std::invalid_argument("graphic: JPEG quality outside 1-100");
    // The header records depth 24 with a 24-bit stride even for a 32-bit source, no palette and
    // kind 3; the JPEG bytes follow with no length word.
    const auto header = MakeGraphicHeader(24, 0, GraphicStride(p.width, 24), p.width, p.height, 3);
    out.assign(header.begin(), header.end());
    auto state = std::make_unique<JpegEncodeState>();
    const bool ok = EncodeJpeg(state.get(), &p, jpegQuality);
    if (ok) out.insert(out.end(), state->output, state->output + state->outputSize);
    // Freed before the failure throws, so the buffer is released either way.
    std::free(state->output);
    if (!ok) throw std::runtime_error("graphic: JPEG encoding failed");
    return out;
  }
  // Any storage other than Jpeg and Lzss stores the rows raw.
  const int kind = storage == GraphicStorage::Lzss ? 1 : 0;
  const auto header = MakeGraphicHeader(p.depth, static_cast<int>(p.palette.size()), p.stride, p.width, p.height, kind);
  out.assign(header.begin(), header.end());
  // Each palette colour takes 4 bytes after the header.
  for (std::uint32_t colour : p.palette) {
    std::uint8_t e[4];
    StoreU32(e, colour);
    out.insert(out.end(), e, e + 4);
  }
  if (kind == 0) {
    // Raw rows need no length, since stride × height in the header gives it.
    out.insert(out.end(), p.rows.begin(), p.rows.end());
  } else {
    const std::vector<std::uint8_t> packed = LzssEncode(p.rows.data(), p.rows.size());
    if (packed.size() > 0xFFFFFFFFu) throw std::invalid_argument("graphic: compressed rows over 4 GB");
    std::uint8_t length[4];
    // The packed length precedes the packed bytes.
    StoreU32(length, static_cast<std::uint32_t>(packed.size()));
    out.insert(out.end(), length, length + 4);
    out.insert(out.end(), packed.begin(), packed.end());
  }
  return out;
}

bool ReadPngPicture(const std::string& path, GraphicPicture& out, std::string& error) {
  std::vector<std::uint8_t> bytes;
  const platform::ReadStatus status = platform::ReadWholeFile(path, kMaxToolInputSize, bytes);
  if (status != platform::ReadStatus::Ok) {
    error = path + (status == platform::ReadStatus::TooLarge ? ": too large" : ": cannot open");
    return false;
  }
  PngState s;
  s.input = &bytes;
  // Each failure below clears ok and falls through to the single destroy call, so the libpng
  // structs are released on every path.
  bool ok = bytes.size() >= 8 && png_sig_cmp(bytes.data(), 0, 8) == 0;
  if (!ok) std::snprintf(s.message, sizeof s.message, "not a PNG file");
  s.read = 8;
  if (ok) {
    s.png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &s, PngError, PngWarning);
    s.info = s.png != nullptr ? png_create_info_struct(s.png) : nullptr;
    ok = s.info != nullptr;
  }
  png_uint_32 width = 0, height = 0;
  if (ok) {
    png_set_sig_bytes(s.png, 8);
    ok = PngReadInfo(&s, &width, &height);
  }
  // Larger sizes would not fit the header's 16-bit width and height.
  if (ok && (width > 0xFFFF || height > 0xFFFF)) {
    std::snprintf(s.message, sizeof s.message, "larger than 65535 pixels");
    ok = false;
  }
  if (ok) {
    // The 32-bit picture's rows receive the BGRA pixels in place through the row pointers.
    out = MakeGraphicPicture(static_cast<int>(width), static_cast<int>(height), 32);
    std::vector<png_bytep> rows(height);
    for (png_uint_32 y = 0; y < height; ++y) rows[y] = out.rows.data() + static_cast<std::size_t>(y) * out.stride;
    ok = PngReadRows(&s, rows.data());
  }
  png_destroy_read_struct(s.png != nullptr ? &s.png : nullptr, s.info != nullptr ? &s.info : nullptr, nullptr);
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
  // The error pointer lets PngError record its message in s.
  s.png = png_create_write_struct(PNG_LIBPNG_VER_STRING, &s, PngError, PngWarning);
  s.info = s.png != nullptr ? png_create_info_struct(s.png) : nullptr;
  bool ok = s.info != nullptr;
  if (ok) {
    std::vector<png_bytep> rows(static_cast<std::size_t>(height));
    // Row pointers point into the caller's buffer, stride bytes apart.
    for (int y = 0; y < height; ++y) rows[static_cast<std::size_t>(y)] = const_cast<png_bytep>(bgra + y * stride);
    ok = PngWrite(&s, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), rows.data());
  }
  png_destroy_write_struct(s.png != nullptr ? &s.png : nullptr, s.info != nullptr ? &s.info : nullptr);
  if (!ok) {
    error = path + ": " + (s.message[0] != 0 ? s.message : "cannot encode");
    return false;
  }
  // The file is created only once encoding has succeeded, and is replaced whole.
  if (!platform::WriteFileAtomically(path, bytes)) {
    error = path + ": cannot create";
    return false;
  }
  return true;
}

bool BuildGraphicEntryFromPng(const std::string& path, GraphicStorage storage, std::vector<std::uint8_t>& content,
                              std::string& error, int jpegQuality) {
  GraphicPicture picture;
  // The decoded picture is always 32-bit, so every storage, JPEG included, accepts it.
  if (!ReadPngPicture(path, picture, error)) return false;
  try {
    // content is assigned only after BuildGraphicEntry returns, so a throw leaves it unchanged and
    // turns the exception text into the error.
    content = BuildGraphicEntry(picture, storage, jpegQuality);
  } catch (const std::exception& e) {
    error = path + ": " + e.what();
    return false;
  }
  return true;
}

}  // namespace vistello
