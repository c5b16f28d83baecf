/*
 * Converts colour values and colour names, supplies the screen's vertical resolution, and
 * implements a font object that turns a point size and style into a Windows font handle. The
 * font's handle is created lazily and cached. Changed throws it away and notifies OnChange, so
 * every setter or Assign that goes through Changed makes the next Handle call rebuild it.
 */
#include "platform/forms/Graphics.h"

#include <cstring>

#include "platform/forms/Properties.h"
#include "platform/graphics/MeasureDC.h"
#include "platform/rtl/SysUtils.h"

COLORREF ColorToRGB(TColor c) {
  // A set high bit marks a system colour whose index is in the low byte. Other values keep only
  // their low 24 RGB bits.
  if ((uint32_t)c & 0x80000000u) return GetSysColor((int)((uint32_t)c & 0xFF));
  return (COLORREF)(c & 0xFFFFFF);
}

namespace {
struct ColorName {
  const char* name;
  TColor value;
};
const ColorName kColors[] = {
    {"clBlack", clBlack}, {"clMaroon", clMaroon}, {"clGreen", clGreen}, {"clOlive", clOlive},
    {"clNavy", clNavy}, {"clPurple", clPurple}, {"clTeal", clTeal}, {"clGray", clGray},
    {"clSilver", clSilver}, {"clRed", clRed}, {"clLime", clLime}, {"clYellow", clYellow},
    {"clBlue", clBlue}, {"clFuchsia", clFuchsia}, {"clAqua", clAqua}, {"clWhite", clWhite},
    {"clNone", clNone}, {"clBtnFace", clBtnFace}, {"clWindow", clWindow}, {"clWindowText", clWindowText},
    {"clHighlight", clHighlight}, {"clHighlightText", clHighlightText}, {"clBtnText", clBtnText},
    {"clBtnShadow", clBtnShadow}, {"clBtnHighlight", clBtnHighlight}, {"clInfoBk", clInfoBk},
    {"clGrayText", clGrayText}};
}  // namespace

bool IdentToColor(const std::string& text, TColor& out) {
  for (const auto& c : kColors)
    if (sys::SameText(c.name, text)) {
      out = c.value;
      return true;
    }
  // After the named colours, a plain number is accepted, with surrounding blanks trimmed.
  // 0x7FFFFFFF serves as the failure marker, so only its exact decimal text is taken as that
  // value.
  std::string t = sys::Trim(text);
  if (t.empty()) return false;
  int v = sys::StrToIntDef(t, 0x7FFFFFFF);
  if (v == 0x7FFFFFFF && t != "2147483647") return false;
  out = v;
  return true;
}

int ScreenPixelsPerInch() {
  // Read once, as the screen object does: every font's height asks for it.
  static const int ppi = [] {
    TMeasureDC dc;
    int v = GetDeviceCaps(dc.Handle(), LOGPIXELSY);
    // Falls back to 96 if the device reports no positive value.
    return v > 0 ? v : 96;
  }();
  return ppi;
}

TFont::TFont() {
  // The static initialiser registers the font's published properties once per process, on the
  // first TFont built.
  static bool registered = [] {
    RegisterProperties(StaticClass(), {
        StringProperty("Name", &TFont::Name, &TFont::SetName),
        IntProperty("Size", &TFont::Size, &TFont::SetSize),
        IntProperty("Height", &TFont::Height, &TFont::SetHeight),
        OrdProperty("Color", &TFont::Color, &TFont::SetColor),
        IntProperty("Charset", &TFont::Charset, &TFont::SetCharset),
        FlagsProperty("Style", {{"fsBold", fsBold}, {"fsItalic", fsItalic}, {"fsUnderline", fsUnderline}, {"fsStrikeOut", fsStrikeOut}},
                      &TFont::Style, &TFont::SetStyle),
    });
    return true;
  }();
  (void)registered;
}

TFont::~TFont() {
  if (handle_) DeleteObject(handle_);
}

// Points to a negative pixel height, which asks for character height: size 9 at 96 ppi gives
// -MulDiv(9, 96, 72) = -12.
int TFont::Height() const { return -MulDiv(size_, ScreenPixelsPerInch(), 72); }
// Either sign is accepted: 12 or -12 at 96 ppi gives size 9.
void TFont::SetHeight(int h) { SetSize(MulDiv(h < 0 ? -h : h, 72, ScreenPixelsPerInch())); }

void TFont::Assign(const TFont& o) {
  name_ = o.name_;
  size_ = o.size_;
  color_ = o.color_;
  style_ = o.style_;
  charset_ = o.charset_;
  // The handle is not copied; Changed drops this font's own handle so the next Handle call builds
  // one from the copied fields.
  Changed();
}

HFONT TFont::Handle() const {
  if (!handle_) {
    LOGFONTA lf{};
    lf.lfHeight = Height();
    lf.lfWeight = (style_ & fsBold) ? FW_BOLD : FW_NORMAL;
    lf.lfItalic = (style_ & fsItalic) != 0;
    lf.lfUnderline = (style_ & fsUnderline) != 0;
    lf.lfStrikeOut = (style_ & fsStrikeOut) != 0;
    lf.lfCharSet = (BYTE)charset_;
    lf.lfQuality = DEFAULT_QUALITY;
    // At most LF_FACESIZE-1 characters are copied into the zeroed struct, so the face name always
    // stays terminated.
    strncpy(lf.lfFaceName, name_.c_str(), LF_FACESIZE - 1);
    handle_ = CreateFontIndirectA(&lf);
  }
  return handle_;
}

void TFont::Changed() {
  if (handle_) {
    DeleteObject(handle_);
    handle_ = nullptr;
  }
  if (OnChange) OnChange(this);
}
