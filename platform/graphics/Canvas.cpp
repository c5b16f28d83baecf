// Canvas operations over GDI.
#include "platform/graphics/Canvas.h"

#include "platform/graphics/Bitmap.h"

TCanvas::TCanvas() {
  // The font's change event and the brush's and pen's owner link let this canvas drop its selected
  // objects when any of them changes.
  font_.OnChange = TNotifyEvent(this, &TCanvas::FontChanged);
  brush_.SetOwnerCanvas(this);
  pen_.SetOwnerCanvas(this);
}

TCanvas::~TCanvas() {
  // The context's own objects go back before the font copy is deleted, so the copy is no longer
  // selected when it goes.
  SetHandle(nullptr);
  if (fontCopy_) DeleteObject(fontCopy_);
}

void TCanvas::FontChanged(TObject*) {
  // Deselecting first keeps a still-selected font from being deleted. The next Handle() makes a
  // fresh copy.
  DeselectObjects();
  if (fontCopy_) DeleteObject(fontCopy_);
  fontCopy_ = nullptr;
}

HDC TCanvas::Handle() {
  // CreateHandle does something only for a canvas that makes its own context; dc_ may stay null.
  // selected_ makes the objects get selected once per binding, so the saved old objects are not
  // overwritten by the canvas's own.
  if (!dc_) CreateHandle();
  if (dc_ && !selected_) {
    if (!fontCopy_) {
      LOGFONTA lf{};
      GetObjectA(font_.Handle(), sizeof lf, &lf);
      fontCopy_ = CreateFontIndirectA(&lf);
    }
    oldFont_ = SelectObject(dc_, fontCopy_);
    oldBrush_ = SelectObject(dc_, brush_.Handle());
    oldPen_ = SelectObject(dc_, pen_.Handle());
    selected_ = true;
  }
  return dc_;
}

void TCanvas::DeselectObjects() {
  if (dc_ && selected_) {
    SelectObject(dc_, oldFont_);
    SelectObject(dc_, oldBrush_);
    SelectObject(dc_, oldPen_);
  }
  // This is cleared even without a context, so the next context bound gets the objects selected.
  selected_ = false;
}

void TCanvas::SetHandle(HDC dc) {
  // Rebinding the same context keeps its selection and the saved old objects.
  if (dc == dc_) return;
  DeselectObjects();
  dc_ = dc;
}

HDC TCanvas::ReleaseContext() {
  DeselectObjects();
  HDC dc = dc_;
  dc_ = nullptr;
  return dc;
}

void TCanvas::FillRect(const RECT& r) { ::FillRect(Handle(), &r, brush_.Handle()); }

void TCanvas::FrameRect(const RECT& r) { ::FrameRect(Handle(), &r, brush_.Handle()); }

void TCanvas::Rectangle(int left, int top, int right, int bottom) { ::Rectangle(Handle(), left, top, right, bottom); }

void TCanvas::MoveTo(int x, int y) { MoveToEx(Handle(), x, y, nullptr); }

void TCanvas::LineTo(int x, int y) { ::LineTo(Handle(), x, y); }

void TCanvas::TextOut(int x, int y, const std::string& text) {
  HDC dc = Handle();
  SetTextColor(dc, ColorToRGB(font_.Color()));
  // A clear brush gives transparent text; otherwise the brush colour fills behind the glyphs.
  if (brush_.Style() == TBrushStyle::bsClear) {
    SetBkMode(dc, TRANSPARENT);
  } else {
    SetBkMode(dc, OPAQUE);
    SetBkColor(dc, ColorToRGB(brush_.Color()));
  }
  ::TextOutA(dc, x, y, text.data(), (int)text.size());
}

SIZE TCanvas::TextExtent(const std::string& text) {
  SIZE s{0, 0};
  GetTextExtentPoint32A(Handle(), text.data(), (int)text.size(), &s);
  return s;
}

void TCanvas::Draw(int x, int y, const TBitmap& bitmap) {
  if (bitmap.Empty()) return;
  BitBlt(Handle(), x, y, bitmap.Width(), bitmap.Height(), bitmap.SourceDC(), 0, 0, copyMode_);
}

void TCanvas::StretchDraw(const RECT& r, const TBitmap& bitmap) {
  if (bitmap.Empty()) return;
  HDC dc = Handle();
  // The stretch mode is set on every call because a context bound from outside may carry any mode.
  SetStretchBltMode(dc, COLORONCOLOR);
  StretchBlt(dc, r.left, r.top, r.right - r.left, r.bottom - r.top, bitmap.SourceDC(), 0, 0,
             bitmap.Width(), bitmap.Height(), copyMode_);
}

void TCanvas::CopyRect(const RECT& d, TCanvas& source, const RECT& s) {
  // source.Handle() may create the source's context and select its objects.
  HDC dc = Handle();
  SetStretchBltMode(dc, COLORONCOLOR);
  StretchBlt(dc, d.left, d.top, d.right - d.left, d.bottom - d.top, source.Handle(), s.left, s.top,
             s.right - s.left, s.bottom - s.top, copyMode_);
}

COLORREF TCanvas::Pixel(int x, int y) { return GetPixel(Handle(), x, y); }

void TCanvas::SetPixel(int x, int y, TColor c) { ::SetPixel(Handle(), x, y, ColorToRGB(c)); }
