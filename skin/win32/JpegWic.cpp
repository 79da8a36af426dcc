// The JPEG decoder over the Windows Imaging Component.
#include <windows.h>
#include <wincodec.h>

#include <cstring>
#include <vector>

#include "platform/win32/Com.h"
#include "skin/JpegDecoder.h"
#include "skin/JpegStructure.h"

namespace vistello::skin {
namespace {

// A skin's JPEG is a few hundred KB; a larger one is refused before it is read.
constexpr std::int64_t kMaxJpegBytes = std::int64_t{64} << 20;

using platform::win32::Com;
using platform::win32::ComScope;
using platform::win32::CreateInProcess;

}  // namespace

bool DecodeJpeg(TStream& stream, std::int64_t size, int width, int height, int format, DirectBmp& target) {
  if (format != DirectBmp::kFormat24 && format != DirectBmp::kFormat32) return false;
  if (size <= 0 || size > kMaxJpegBytes || width <= 0 || height <= 0) return false;
  std::vector<std::uint8_t> bytes;
  try {
    bytes.resize(static_cast<std::size_t>(size));
  } catch (...) {
    return false;
  }
  if (!stream.ReadBuffer(bytes.data(), static_cast<std::int32_t>(size))) return false;
  // The imaging component fills what a damaged file lacks with grey and
  // reports success: such a file is refused before it gets there.
  if (!JpegMarkersWhole(bytes)) return false;

  ComScope com;
  if (!com.Usable()) return false;
  Com<IWICImagingFactory> factory;
  if (!CreateInProcess(CLSID_WICImagingFactory, IID_IWICImagingFactory, factory)) return false;
  Com<IWICStream> source;
  if (FAILED(factory->CreateStream(source.Out())) ||
      FAILED(source->InitializeFromMemory(bytes.data(), static_cast<DWORD>(bytes.size())))) {
    return false;
  }
  // Only a JPEG is taken, whatever else the system could decode.
  Com<IWICBitmapDecoder> decoder;
  if (FAILED(factory->CreateDecoder(GUID_ContainerFormatJpeg, nullptr, decoder.Out())) ||
      FAILED(decoder->Initialize(source.Get(), WICDecodeMetadataCacheOnDemand))) {
    return false;
  }
  Com<IWICBitmapFrameDecode> frame;
  if (FAILED(decoder->GetFrame(0, frame.Out()))) return false;
  UINT w = 0;
  UINT h = 0;
  if (FAILED(frame->GetSize(&w, &h)) || w != static_cast<UINT>(width) || h != static_cast<UINT>(height)) return false;
  // The 32-bit form gets alpha 255: a JPEG is opaque.
  const WICPixelFormatGUID& wanted =
      format == DirectBmp::kFormat32 ? GUID_WICPixelFormat32bppBGRA : GUID_WICPixelFormat24bppBGR;
  // Through the factory, so that the program does not load the imaging
  // component's library at start-up, only when a JPEG is decoded.
  Com<IWICFormatConverter> converted;
  if (FAILED(factory->CreateFormatConverter(converted.Out())) ||
      FAILED(converted->Initialize(frame.Get(), wanted, WICBitmapDitherTypeNone, nullptr, 0.0,
                                   WICBitmapPaletteTypeCustom))) {
    return false;
  }
  if (!target.Allocate(width, height, format)) return false;
  const auto stride = static_cast<UINT>(target.Stride());
  const UINT rowBytes = static_cast<UINT>(width) * (format == DirectBmp::kFormat32 ? 4 : 3);
  for (int y = 0; y < height; ++y) {
    const WICRect row{0, y, width, 1};
    if (FAILED(converted->CopyPixels(&row, stride, rowBytes, target.Row(y)))) {
      target.Release();
      return false;
    }
  }
  return true;
}

}  // namespace vistello::skin
