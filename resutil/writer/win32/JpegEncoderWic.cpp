// JPEG encoding over the Windows Imaging Component, for the Windows build.
#include <windows.h>
#include <objidl.h>
#include <ocidl.h>
#include <wincodec.h>

#include <cstring>
#include <vector>

#include "platform/win32/Com.h"
#include "resutil/writer/GraphicCodecs.h"

namespace vistello {

using platform::win32::Com;
using platform::win32::ComScope;
using platform::win32::CreateInProcess;

bool EncodeJpegFile(const GraphicPicture& p, int quality, std::vector<std::uint8_t>& out) {
  // Refuses depths other than 24 and 32, empty sizes and qualities outside 1..100, and then rows
  // with fewer than height x stride bytes.
  if ((p.depth != 24 && p.depth != 32) || p.width <= 0 || p.height <= 0 || quality < 1 || quality > 100) return false;
  if (p.stride < p.width * (p.depth / 8) || p.rows.size() < static_cast<std::size_t>(p.stride) * p.height) return false;
  ComScope com;
  if (!com.Usable()) return false;
  Com<IWICImagingFactory> factory;
  if (!CreateInProcess(CLSID_WICImagingFactory, IID_IWICImagingFactory, factory)) return false;
  Com<IStream> memory;
  // The stream grows an HGLOBAL that it frees on its last release, so the encoded bytes are copied
  // out before returning.
  if (FAILED(CreateStreamOnHGlobal(nullptr, TRUE, memory.Out()))) return false;
  Com<IWICBitmapEncoder> encoder;
  if (FAILED(factory->CreateEncoder(GUID_ContainerFormatJpeg, nullptr, encoder.Out())) ||
      FAILED(encoder->Initialize(memory.Get(), WICBitmapEncoderNoCache))) {
    return false;
  }
  Com<IWICBitmapFrameEncode> frame;
  Com<IPropertyBag2> options;
  if (FAILED(encoder->CreateNewFrame(frame.Out(), options.Out()))) return false;
  PROPBAG2 name{};
  name.pstrName = const_cast<LPOLESTR>(L"ImageQuality");
  VARIANT value;
  VariantInit(&value);
  value.vt = VT_R4;
  // The property takes a 0..1 scale, so quality 90 becomes 0.9.
  value.fltVal = static_cast<float>(quality) / 100.0f;
  // An encoder without the option keeps its own quality.
  options->Write(1, &name, &value);
  // SetPixelFormat may replace the requested format with one the encoder supports. Any result
  // other than 24-bit BGR is refused, because the rows below are written in that layout.
  WICPixelFormatGUID format = GUID_WICPixelFormat24bppBGR;
  if (FAILED(frame->Initialize(options.Get())) ||
      FAILED(frame->SetSize(static_cast<UINT>(p.width), static_cast<UINT>(p.height))) ||
      FAILED(frame->SetPixelFormat(&format)) || !IsEqualGUID(format, GUID_WICPixelFormat24bppBGR)) {
    return false;
  }
  // 32-bit rows lose their fourth byte: a JPEG has no alpha.
  const UINT rowBytes = static_cast<UINT>(p.width) * 3;
  std::vector<BYTE> row(rowBytes);
  for (int y = 0; y < p.height; ++y) {
    const std::uint8_t* from = p.rows.data() + static_cast<std::size_t>(y) * static_cast<std::size_t>(p.stride);
    if (p.depth == 24) {
      std::memcpy(row.data(), from, rowBytes);
    } else {
      for (int x = 0; x < p.width; ++x) std::memcpy(&row[static_cast<std::size_t>(x) * 3], from + x * 4, 3);
    }
    // Rows are written one at a time from a packed buffer, so the stride passed equals the row's
    // byte width.
    if (FAILED(frame->WritePixels(1, rowBytes, rowBytes, row.data()))) return false;
  }
  // The frame must be committed before the encoder, which then finishes the file in the stream.
  if (FAILED(frame->Commit()) || FAILED(encoder->Commit())) return false;

  LARGE_INTEGER zero{};
  ULARGE_INTEGER end{};
  HGLOBAL global = nullptr;
  // After the commits the stream stands at its end, so a zero seek from the current position gives
  // the file's length.
  if (FAILED(memory->Seek(zero, STREAM_SEEK_CUR, &end)) || FAILED(GetHGlobalFromStream(memory.Get(), &global))) {
    return false;
  }
  const auto* bytes = static_cast<const std::uint8_t*>(GlobalLock(global));
  if (!bytes) return false;
  // Appends to out without clearing what it already holds.
  out.insert(out.end(), bytes, bytes + end.QuadPart);
  GlobalUnlock(global);
  return true;
}

}  // namespace vistello
