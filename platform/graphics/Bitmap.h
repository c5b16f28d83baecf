// A bitmap of the class library: always a 24-bit top-down DIB section, so scan lines are
// plain rows of blue, green, red bytes. It has a canvas (a memory context with the bitmap
// selected) made when first used, and reads and writes bitmap files.
// Bitmaps made by Share hold one picture until one of them changes it (copy on write):
// every operation that changes the pixels or the size, asking for the canvas among them,
// gives that bitmap a picture of its own first. Whoever only copies from a picture takes it
// as const and reads it through SourceDC(), which keeps it shared. A copy that cannot be
// made throws std::bad_alloc and leaves the bitmap as it was.
#pragma once
#include <windows.h>

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "platform/graphics/Canvas.h"

enum class TPixelFormat { pf24bit };

class TBitmap {
 public:
  TBitmap();
  TBitmap(int width, int height);
  ~TBitmap();
  TBitmap(const TBitmap&) = delete;
  TBitmap& operator=(const TBitmap&) = delete;

  int Width() const { return width_; }
  int Height() const { return height_; }
  bool Empty() const { return width_ <= 0 || height_ <= 0; }
  // New size; the part that both sizes share keeps its pixels, new pixels are black.
  void SetSize(int width, int height);
  void SetWidth(int w) { SetSize(w, height_); }
  void SetHeight(int h) { SetSize(width_, h); }
  // Releases the image: width and height 0.
  void Clear();

  TPixelFormat PixelFormat() const { return TPixelFormat::pf24bit; }
  // Every bitmap here is 24-bit already; kept so callers can state what they rely on.
  void SetPixelFormat(TPixelFormat) {}

  // Row y, top row 0: Width() pixels of blue, green, red. Finishes pending GDI drawing first.
  uint8_t* ScanLine(int y);
  const uint8_t* ScanLine(int y) const;
  int Stride() const { return (width_ * 3 + 3) & ~3; }
  // 0x00BBGGRR (a COLORREF) of one pixel, straight from the bits.
  COLORREF PixelAt(int x, int y) const;

  HBITMAP Handle() const { return handle_; }
  // The canvas that draws on this bitmap; a shared picture is copied first.
  TCanvas& Canvas();
  // The context to copy the picture from (BitBlt's source); a shared picture stays shared,
  // so nothing may draw through it. Null for an empty bitmap.
  HDC SourceDC() const;
  // A copy of another bitmap's size and pixels.
  void Assign(const TBitmap& other);
  // Takes over another bitmap's image, leaving it empty.
  void Swap(TBitmap& other);
  // Holds the picture of another bitmap (size, pixels and canvas) until either changes it.
  void Share(const TBitmap& other);
  // Gives this bitmap a picture of its own when it shares one.
  void Unshare();
  bool Shared() const { return image_.use_count() > 1; }

  // A bitmap file (BITMAPFILEHEADER + any DIB header + bits) of 1, 4, 8, 16, 24 or 32 bits
  // per pixel, uncompressed, run-length or bit-field coded. False (and the bitmap left
  // as it was) when the bytes are not such a file.
  bool LoadFromBytes(std::string_view file);
  // The same; `noSection` tells a file whose picture the system could not make (memory)
  // from bytes that are no such file.
  bool LoadFromBytes(std::string_view file, bool& noSection);
  // A bitmap resource (RT_BITMAP) of a module.
  bool LoadFromResourceName(HINSTANCE module, const char* name);
  // A 24-bit bitmap file.
  std::string SaveToBytes() const;

 private:
  class BitmapCanvas;
  struct Image;
  // `info`: the DIB's header, masks and palette as stored (any header kind, any alignment).
  bool LoadDib(const void* info, size_t infoBytes, const void* bits, size_t bitsBytes, bool* noSection = nullptr);
  void Replace(HBITMAP handle, uint8_t* bits, int width, int height);
  // Copies the picture's handle, bits and size into the fields below.
  void Mirror();

  std::shared_ptr<Image> image_;  // never null
  HBITMAP handle_ = nullptr;
  uint8_t* bits_ = nullptr;
  int width_ = 0, height_ = 0;
};
