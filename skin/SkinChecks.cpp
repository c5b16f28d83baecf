/*
 * Skins check boxes and radio buttons by drawing one frame of the skin's CheckButton or
 * RadioButton strip at the glyph place. For controls that accept custom glyphs, it builds a strip
 * from the same frames. Paint takes the check state from the button messages, lets the control's
 * State or Checked property override it, then asks skinmetrics for the frame and position.
 * TSkinObjImage hooks no message. Attach and UpdateSkin rebuild its glyph strip and pass it in
 * through published properties, and Restore or the destructor switch UseCustomGlyphs off.
 */
#include "skin/SkinChecks.h"

#include "platform/forms/Properties.h"
#include "skin/SkinBoxes.h"
#include "skin/SkinCtlUtil.h"
#include "skin/SkinData.h"
#include "skin/SkinForm.h"
#include "skin/SkinMetrics.h"

using namespace skinctl;

namespace {
constexpr UINT kCmExit = CM_BASE + 27;

bool Contains(const std::string& s, const char* part) { return s.find(part) != std::string::npos; }
}  // namespace

// Any message after which the check state or press look may differ repaints the whole control.
void TSkinCheckBox::AfterDefault(TMessage& m) {
  switch (m.Msg) {
    case BM_SETCHECK:
    case WM_LBUTTONDOWN:
    case WM_LBUTTONUP:
    case WM_LBUTTONDBLCLK:
    case kCmExit:
    case kCheckRepaintMessage:
      InvalidateControl();
      return;
    default:
      TSkinControl::AfterDefault(m);
  }
}

void TSkinCheckBox::Paint(HDC dc, const RECT& r) {
  TDataSkinButton* b = skinData_->Model().Buttons.get();
  if (!b || b->CheckButton.Empty()) return;
  // A strip with no frame count is treated as one frame. A 52-pixel strip with 4 frames gives
  // 13-pixel cells.
  const int count = std::max(b->CheckButtonFrame, 1);
  const int fw = b->CheckButton.Width() / count, fh = b->CheckButton.Height();
  const LRESULT st = SendMessageA(handle_, BM_GETSTATE, 0, 0);
  // State 1 is unchecked and 2 is checked. The State property may also give 4.
  int state = (st & BST_CHECKED) ? 2 : 1;
  if (TObject* c = control_) {
    if (HasProperty(c, "State")) {
      const std::string v = GetEnumPropName(c, "State");
      // "uncheck" is tested before "check" because the unchecked name also contains "check".
      if (Contains(v, "uncheck")) state = 1;
      else if (Contains(v, "check")) state = 2;
      else if (Contains(v, "gray")) state = 4;
    } else if (HasProperty(c, "Checked")) {
      state = GetEnumPropName(c, "Checked") == "true" ? 2 : 1;
    }
  }
  const LONG style = GetWindowLongA(handle_, GWL_STYLE);
  const int frame = skinmetrics::CheckBoxFrame(state, (style & WS_DISABLED) != 0, (st & BST_INDETERMINATE) != 0, count);
  const skinmetrics::GlyphPlace p = skinmetrics::CheckGlyphPlace(r, fw, fh, (style & BS_LEFTTEXT) != 0);
  // The area around the glyph is filled with the parent's colour before the frame is drawn over
  // it.
  FillParentColor(dc, p.fill);
  DrawFrameStretched(dc, p.glyph, count, frame, b->CheckButton);
}

void TSkinRadioButton::Paint(HDC dc, const RECT& r) {
  TDataSkinButton* b = skinData_->Model().Buttons.get();
  if (!b || b->RadioButton.Empty()) return;
  const int count = std::max(b->RadioButtonFrame, 1);
  const int fw = b->RadioButton.Width() / count, fh = b->RadioButton.Height();
  bool checked = SendMessageA(handle_, BM_GETCHECK, 0, 0) == BST_CHECKED;
  if (TObject* c = control_; c && HasProperty(c, "Checked")) checked = GetEnumPropName(c, "Checked") == "true";
  const LONG style = GetWindowLongA(handle_, GWL_STYLE);
  const int frame = skinmetrics::RadioButtonFrame(checked, (style & WS_DISABLED) != 0, count);
  const skinmetrics::GlyphPlace p = skinmetrics::RadioGlyphPlace(r, fw, fh, (style & BS_LEFTTEXT) != 0);
  FillParentColor(dc, p.fill);
  DrawFrameStretched(dc, p.glyph, count, frame, b->RadioButton);
}

// ------------------------------------------------------------------ TSkinObjImage

void TSkinObjImage::Attach(TSkinForm* formSkinner, TSkinData* skinData, bool, TCanvas* canvas) {
  // Attaches only once. control_ stays null when the owner is not a TControl, and BuildGlyphs then
  // does nothing.
  if (Attached()) return;
  // No message is hooked: the control draws the glyphs it is handed.
  skinData_ = skinData;
  formSkinner_ = formSkinner;
  canvas_ = canvas;
  control_ = dynamic_cast<TControl*>(Owner());
  Register();
  MarkAttached();
  if (kind_ == 1) BuildGlyphs();
}

void TSkinObjImage::BuildGlyphs() {
  TObject* c = control_;
  TDataSkinButton* b = skinData_ ? skinData_->Model().Buttons.get() : nullptr;
  if (!c || !b || b->CheckButton.Empty() || !HasProperty(c, "CustomGlyphs")) return;
  const int count = std::max(b->CheckButtonFrame, 1);
  const int fw = b->CheckButton.Width() / count, fh = b->CheckButton.Height();
  if (fw <= 0 || fh <= 0) return;
  // Nine cells of one frame width, pre-filled with the key colour so that empty slots read as
  // transparent.
  glyphs_.SetSize(fw * 9, fh);
  skinctl::FillSolid(glyphs_.Canvas().Handle(), RECT{0, 0, fw * 9, fh}, (TColor)kSkinKeyColour);
  // Slot (1-based) -> check frame; 0 leaves the slot transparent.
  int slots[9] = {1, 2, 0, 1, 2, 0, 3, 4, 0};
  // With 4 frames the strip is 1,2,-,1,2,-,3,4,-. A fifth frame fills every third cell.
  if (count == 5) slots[2] = slots[5] = slots[8] = 5;
  for (int i = 0; i < 9; ++i) {
    if (!slots[i]) continue;
    const RECT src = SkinFrameRect(b->CheckButton, false, count, slots[i]);
    BitBlt(glyphs_.Canvas().Handle(), i * fw, 0, fw, fh, b->CheckButton.SourceDC(), src.left, src.top, SRCCOPY);
  }
  // The property takes the class library's picture object, a copy of the strip.
  strip_.SetHandle((HBITMAP)CopyImage(glyphs_.Handle(), IMAGE_BITMAP, 0, 0, LR_CREATEDIBSECTION));
  SetPropValue(c, "CustomGlyphs", TPropValue(static_cast<TObject*>(&strip_)));
  SetPropFromString(c, "transparentcolor", std::to_string(kSkinKeyColour));
  // UseCustomGlyphs is switched off and then on, so the control sees a change even if it was
  // already on.
  SetPropFromString(c, "UseCustomGlyphs", "false");
  SetPropFromString(c, "UseCustomGlyphs", "true");
}

void TSkinObjImage::UpdateSkin() {
  if (kind_ == 1) BuildGlyphs();
}

TSkinObjImage::~TSkinObjImage() {
  // Properties are set back only while the control and its window still live.
  if (SkinnedControlAlive(*this)) Restore();
}

void TSkinObjImage::Restore() {
  if (kind_ == 1 && control_ && HasProperty(control_, "UseCustomGlyphs"))
    SetPropFromString(control_, "UseCustomGlyphs", "false");
}
