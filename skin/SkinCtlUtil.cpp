/*
 * Small GDI and window helpers for the skinners. Fills and frames are drawn through a brush made
 * and deleted on each call. Buffers are sized and cleared, bitmap handles are copied into skin
 * bitmaps, and window class names and window text are read as ANSI strings. PropertyLoan keeps a
 * published property's old value when it sets a new one from text, and writes the old value back
 * on GiveBack; because Lend calls GiveBack first, one loan holds at most one property.
 */
#include "skin/SkinCtlUtil.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cstring>

#include "platform/forms/Properties.h"

namespace skinctl {

void FillSolid(HDC dc, const RECT& r, TColor colour) {
  // An empty or inverted rectangle draws nothing, and no brush is made for it.
  if (Width(r) <= 0 || Height(r) <= 0) return;
  HBRUSH b = CreateSolidBrush(ColorToRGB(colour));
  if (!b) return;
  FillRect(dc, &r, b);
  DeleteObject(b);
}

void FrameSolid(HDC dc, const RECT& r, TColor colour) {
  if (Width(r) <= 0 || Height(r) <= 0) return;
  HBRUSH b = CreateSolidBrush(ColorToRGB(colour));
  if (!b) return;
  FrameRect(dc, &r, b);
  DeleteObject(b);
}

void PrepareBuffer(TBitmap& b, int w, int h, TColor fill) {
  // Zero or negative sizes are clamped, so PrepareBuffer(b, 0, 5) gives a 1 x 5 buffer.
  w = std::max(w, 1);
  h = std::max(h, 1);
  if (b.Width() != w || b.Height() != h) b.SetSize(w, h);
  FillSolid(b.Canvas().Handle(), RECT{0, 0, w, h}, fill);
}

void CopyBitmapHandle(HBITMAP h, TBitmap& out) {
  BITMAP info{};
  // A null handle, a handle GetObjectA cannot describe, or a zero-sized picture leaves out empty.
  if (!h || !GetObjectA(h, sizeof info, &info) || info.bmWidth <= 0 || info.bmHeight <= 0) {
    out.Clear();
    return;
  }
  out.SetSize(info.bmWidth, info.bmHeight);
  HDC src = CreateCompatibleDC(nullptr);
  if (!src) return;
  // BitBlt reads the picture only while the bitmap is selected into the memory DC, and the old
  // object goes back in before DeleteDC.
  HGDIOBJ old = SelectObject(src, h);
  BitBlt(out.Canvas().Handle(), 0, 0, info.bmWidth, info.bmHeight, src, 0, 0, SRCCOPY);
  SelectObject(src, old);
  DeleteDC(src);
}

std::string LowerClassName(HWND h) {
  char name[101] = {};
  if (!GetClassNameA(h, name, sizeof name)) return {};
  std::string s(name);
  std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return (char)std::tolower(c); });
  return s;
}

std::string WindowText(HWND h) {
  int n = GetWindowTextLengthA(h);
  if (n <= 0) return {};
  // The buffer is one longer for the terminator GetWindowTextA writes, and resize trims it to the
  // count actually copied, which can be less than the reported length.
  std::string s((size_t)n + 1, '\0');
  s.resize((size_t)GetWindowTextA(h, s.data(), n + 1));
  return s;
}

void DrawCanvasText(TCanvas& canvas, const std::string& text, RECT r, UINT flags) {
  if (text.empty()) return;
  HDC dc = canvas.Handle();
  SetTextColor(dc, ColorToRGB(canvas.Font().Color()));
  const int oldMode = SetBkMode(dc, TRANSPARENT);
  DrawTextA(dc, text.c_str(), (int)text.size(), &r, flags);
  SetBkMode(dc, oldMode);
}

void PropertyLoan::Lend(TObject* control, const std::string& name, const std::string& value) {
  // Any earlier loan is given back first, so the previous property is restored before a new one is
  // taken.
  GiveBack();
  const TPropInfo* info = control ? FindProperty(control, name) : nullptr;
  // Without a getter and a setter nothing is recorded, and control_ stays null so GiveBack writes
  // nothing.
  if (!info || !info->Get || !info->Set) return;
  control_ = control;
  name_ = name;
  old_ = info->Get(control);
  try {
    SetPropValue(control, name, value);  // brings the text to the property's own kind
  } catch (...) {
    // A value the property does not take leaves it as it was.
  }
}

void PropertyLoan::GiveBack() {
  if (!control_) return;
  TObject* c = control_;
  // control_ is cleared before the write so the value goes back only once.
  control_ = nullptr;
  // The property is looked up again by name, and if it is no longer found nothing is written.
  if (const TPropInfo* info = FindProperty(c, name_); info && info->Set) info->Set(c, old_);
}

TFont* FontProperty(TObject* control) {
  if (!control || !HasProperty(control, "Font")) return nullptr;
  return dynamic_cast<TFont*>(GetObjectProp(control, "Font"));
}

}  // namespace skinctl
