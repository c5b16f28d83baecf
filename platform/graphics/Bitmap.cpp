// 24-bit DIB sections, their canvas, and bitmap files.
#include "platform/graphics/Bitmap.h"

#include <cstring>
#include <new>

#include "platform/graphics/BmpHeader.h"
#include "platform/graphics/DibFormat.h"
#include "platform/graphics/MeasureDC.h"

namespace {

HBITMAP MakeDib(int width, int height, uint8_t** bits) {
  BITMAPINFO bi{};
  bi.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
  bi.bmiHeader.biWidth = width;
  // A negative height makes the section top-down, so row y starts at bits + y * stride, which is
  // the arithmetic ScanLine uses.
  bi.bmiHeader.biHeight = -height;  // top-down: row 0 first
  bi.bmiHeader.biPlanes = 1;
  bi.bmiHeader.biBitCount = 24;
  bi.bmiHeader.biCompression = BI_RGB;
  void* p = nullptr;
  HBITMAP h = CreateDIBSection(nullptr, &bi, DIB_RGB_COLORS, &p, nullptr, 0);
  *bits = h ? (uint8_t*)p : nullptr;
  return h;
}

}  // namespace

// Its context exists only after CreateHandle runs, and it holds a reference to the Image that
// contains it.
class TBitmap::BitmapCanvas : public TCanvas {
 public:
  explicit BitmapCanvas(const Image& image) : image_(image) {}
  ~BitmapCanvas() override { Free(); }
  // Lets go of the memory context (before the picture's handle changes).
  void Free() {
    // ReleaseContext first puts back the font, brush and pen. Selecting the old bitmap back means
    // the section is no longer selected when it is deleted or replaced. A canvas that was never
    // drawn on has no context, so nothing happens.
    if (HDC dc = ReleaseContext()) {
      SelectObject(dc, oldBitmap_);
      DeleteDC(dc);
    }
  }

 protected:
  void CreateHandle() override;

 private:
  const Image& image_;
  HGDIOBJ oldBitmap_ = nullptr;
};

// One picture and the canvas that draws on it, held by every bitmap that shares it.
struct TBitmap::Image {
  HBITMAP handle = nullptr;
  uint8_t* bits = nullptr;
  int width = 0, height = 0;
  BitmapCanvas canvas{*this};
  // The canvas is freed before the handle is deleted, so the bitmap is never deleted while still
  // selected into the context.
  ~Image() {
    canvas.Free();
    if (handle) DeleteObject(handle);
  }
};

void TBitmap::BitmapCanvas::CreateHandle() {
  // An empty picture gets no context, so Handle() on its canvas returns null.
  if (!image_.handle) return;
  HDC dc = CreateCompatibleDC(nullptr);
  oldBitmap_ = SelectObject(dc, image_.handle);
  SetStretchBltMode(dc, COLORONCOLOR);
  AdoptContext(dc);
}

TBitmap::TBitmap() : image_(std::make_shared<Image>()) {}

TBitmap::TBitmap(int width, int height) : TBitmap() { SetSize(width, height); }

TBitmap::~TBitmap() = default;

// These copies let the header's inline accessors read size, bits and handle without going through
// image_.
void TBitmap::Mirror() {
  handle_ = image_->handle;
  bits_ = image_->bits;
  width_ = image_->width;
  height_ = image_->height;
}

// Takes ownership of handle. A null handle gives a size of 0 by 0, whatever width and height say.
void TBitmap::Replace(HBITMAP handle, uint8_t* bits, int width, int height) {
  // The other sharers keep the old picture.
  if (Shared()) image_ = std::make_shared<Image>();
  Image& im = *image_;
  im.canvas.Free();
  if (im.handle) DeleteObject(im.handle);
  im.handle = handle;
  im.bits = bits;
  im.width = handle ? width : 0;
  im.height = handle ? height : 0;
  Mirror();
}

void TBitmap::SetSize(int width, int height) {
  if (width < 0) width = 0;
  if (height < 0) height = 0;
  if (width == width_ && height == height_) return;
  // A zero size, or more than dib::kMaxPixels, empties the bitmap instead of failing. The 64-bit
  // product keeps width * height from overflowing.
  if (width == 0 || height == 0 || (int64_t)width * height > dib::kMaxPixels) {
    Replace(nullptr, nullptr, 0, 0);
    return;
  }
  uint8_t* bits = nullptr;
  HBITMAP h = MakeDib(width, height, &bits);
  // Failing to allocate also empties the bitmap: the old picture is dropped.
  if (!h) {
    Replace(nullptr, nullptr, 0, 0);
    return;
  }
  if (handle_) {
    // For example, going from 10 by 5 to 4 by 8 gives newStride (12 + 3) & ~3 = 12, rows 5 and
    // bytes 12. Each of the five old rows gives its first 4 pixels, and rows 5 to 7 are left
    // untouched. The copy must come before Replace, while bits_ still points at the old picture.
    GdiFlush();
    const int newStride = (width * 3 + 3) & ~3;
    const int rows = height < height_ ? height : height_;
    const int bytes = (width < width_ ? width : width_) * 3;
    for (int y = 0; y < rows; ++y) std::memcpy(bits + (size_t)y * newStride, bits_ + (size_t)y * Stride(), (size_t)bytes);
  }
  Replace(h, bits, width, height);
}

void TBitmap::Clear() { Replace(nullptr, nullptr, 0, 0); }

uint8_t* TBitmap::ScanLine(int y) {
  // Unsharing before the pointer is handed out keeps writes through it away from the other
  // sharers.
  Unshare();
  GdiFlush();
  return bits_ + (size_t)y * Stride();
}

const uint8_t* TBitmap::ScanLine(int y) const {
  // Reading needs no copy, so a shared picture stays shared.
  GdiFlush();
  return bits_ + (size_t)y * Stride();
}

COLORREF TBitmap::PixelAt(int x, int y) const {
  const uint8_t* p = ScanLine(y) + x * 3;
  // The bytes run blue, green, red, while RGB takes red first. Bytes 10, 20, 30 give RGB(30, 20,
  // 10) = 0x000A141E.
  return RGB(p[2], p[1], p[0]);
}

TCanvas& TBitmap::Canvas() {
  Unshare();
  return image_->canvas;
}

// This reads the shared canvas without Unshare. Its Handle() may create the context and select the
// canvas's objects.
HDC TBitmap::SourceDC() const { return image_->handle ? image_->canvas.Handle() : nullptr; }

void TBitmap::Assign(const TBitmap& other) {
  if (&other == this) return;
  if (other.Empty()) {
    Clear();
    return;
  }
  // Resetting to 0 by 0 keeps SetSize from returning early when the sizes match. It then always
  // makes a fresh, unshared section, and the equal widths give equal strides, so one memcpy copies
  // all rows.
  Replace(nullptr, nullptr, 0, 0);
  SetSize(other.width_, other.height_);
  if (Empty()) return;
  GdiFlush();
  std::memcpy(bits_, other.bits_, (size_t)Stride() * height_);
}

void TBitmap::Swap(TBitmap& other) {
  // Both contexts are freed because each still has its old bitmap selected; the next Handle()
  // selects the swapped one.
  if (Shared() || other.Shared()) {
    std::swap(image_, other.image_);
  } else {
    // Each canvas keeps its font, brush and pen with its bitmap.
    image_->canvas.Free();
    other.image_->canvas.Free();
    std::swap(image_->handle, other.image_->handle);
    std::swap(image_->bits, other.image_->bits);
    std::swap(image_->width, other.image_->width);
    std::swap(image_->height, other.image_->height);
  }
  // Both bitmaps' pictures changed, so both refresh their copied fields.
  Mirror();
  other.Mirror();
}

void TBitmap::Share(const TBitmap& other) {
  if (other.image_ == image_) return;
  // The old Image, with its section and canvas, goes away when its last holder lets go of it.
  image_ = other.image_;
  Mirror();
}

void TBitmap::Unshare() {
  if (!Shared()) return;
  // The new Image brings its own canvas, so font, brush and pen settings on the shared canvas are
  // not carried over. An empty shared picture just gets an empty one.
  auto own = std::make_shared<Image>();
  if (image_->handle) {
    // A fresh picture of the same size with the shared one's pixels. Without it the bitmap
    // keeps sharing: writing on would change every sharer's picture.
    uint8_t* bits = nullptr;
    HBITMAP h = MakeDib(width_, height_, &bits);
    // This throws before image_ changes, so the bitmap stays as it was.
    if (!h) throw std::bad_alloc();
    GdiFlush();
    std::memcpy(bits, bits_, (size_t)Stride() * height_);
    own->handle = h;
    own->bits = bits;
    own->width = width_;
    own->height = height_;
  }
  image_ = std::move(own);
  Mirror();
}

bool TBitmap::LoadDib(const void* info, size_t infoBytes, const void* bits, size_t bitsBytes, bool* noSection) {
  dib::Layout layout;
  // Every header the file may carry is handed to the system as the one it reads everywhere.
  std::string plain;
  // NormalizeInfo checks the header against both byte counts and rewrites it as a plain
  // BITMAPINFOHEADER with its masks and palette. layout gets the positive width and height.
  if (!dib::NormalizeInfo((const uint8_t*)info, infoBytes, bitsBytes, plain, layout)) return false;
  const auto* normalized = reinterpret_cast<const BITMAPINFO*>(plain.data());
  const int width = layout.width, height = layout.height;
  uint8_t* dest = nullptr;
  HBITMAP dib = MakeDib(width, height, &dest);
  if (!dib) {
    // This tells a failed allocation apart from bytes that are no bitmap file.
    if (noSection) *noSection = true;
    return false;
  }
  const BITMAPINFOHEADER& h = normalized->bmiHeader;
  if (h.biBitCount == 24 && h.biCompression == BI_RGB) {
    // Already this bitmap's pixel format (most skin and picture files): the rows are copied,
    // turned top-down, without the system's conversion.
    const size_t stride = ((size_t)width * 3 + 3) & ~(size_t)3;
    const auto* src = static_cast<const uint8_t*>(bits);
    for (int row = 0; row < height; ++row)
      memcpy(dest + row * stride, src + (size_t)(h.biHeight > 0 ? height - 1 - row : row) * stride, stride);
  } else {
    TMeasureDC dc;
    // SetDIBits converts palette, bit-field and run-length pixels into the 24-bit section. On
    // failure the unused section is deleted and the bitmap stays as it was.
    if (SetDIBits(dc.Handle(), dib, 0, (UINT)height, bits, normalized, DIB_RGB_COLORS) <= 0) {
      DeleteObject(dib);
      return false;
    }
  }
  Replace(dib, dest, width, height);
  return true;
}

bool TBitmap::LoadFromBytes(std::string_view file) {
  bool noSection = false;
  return LoadFromBytes(file, noSection);
}

bool TBitmap::LoadFromBytes(std::string_view file, bool& noSection) {
  noSection = false;
  size_t offBits = 0;
  // The header block is the bytes between the file header and the bits offset that FileBitsOffset
  // checked.
  if (!dib::FileBitsOffset(file, offBits)) return false;
  return LoadDib(file.data() + dib::kFileHeaderSize, offBits - dib::kFileHeaderSize, file.data() + offBits,
                 file.size() - offBits, &noSection);
}

bool TBitmap::LoadFromResourceName(HINSTANCE module, const char* name) {
  HRSRC res = FindResourceA(module, name, (LPCSTR)RT_BITMAP);
  if (!res) return false;
  HGLOBAL g = LoadResource(module, res);
  const void* data = g ? LockResource(g) : nullptr;
  const DWORD size = SizeofResource(module, res);
  size_t infoBytes = 0;
  // A packed DIB holds its header, masks and palette, then the bits. PackedInfoBytes finds where
  // the bits begin.
  if (!data || !dib::PackedInfoBytes((const uint8_t*)data, size, infoBytes)) return false;
  return LoadDib(data, infoBytes, (const uint8_t*)data + infoBytes, size - infoBytes);
}

std::string TBitmap::SaveToBytes() const {
  if (Empty()) return {};
  std::string s = BmpFileHeader24(width_, height_);
  // Rows go from the last to the first, each with its padding, Stride() bytes.
  for (int y = height_ - 1; y >= 0; --y) s.append((const char*)ScanLine(y), (size_t)Stride());
  return s;
}
