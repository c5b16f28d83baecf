/*
 * Skinners for box-like controls (plain boxes, sizers, group boxes and status bars) that recolour
 * a control or paint its window in the skin's colours and images. Before anything is given back,
 * SkinnedControlAlive is checked, so a control or window already on its way out is left untouched
 * and its property loans are forgotten rather than returned. TSkinBox attaches once and restores
 * its saved colour at most once, with lifeState_ recording that the colour is back. The status bar
 * reads each panel's rectangle, text and style from the window itself. It draws everything into
 * the shared work bitmap and copies that to the screen in one blit, after which the program's own
 * panel handler draws on top.
 */
#include "skin/SkinBoxes.h"

#include <commctrl.h>

#include <algorithm>
#include <cstring>
#include <cwchar>

#include "platform/forms/ComCtrls.h"
#include "platform/forms/Properties.h"
#include "skin/SkinData.h"
#include "skin/SkinForm.h"
#include "skin/SkinPaint.h"

using namespace skinctl;

bool SkinnedControlAlive(const TSkinControl& s) {
  const TComponent* control = s.Owner();
  // Marked dead or an owner being destroyed means gone; otherwise only a handle that no longer
  // names a window counts as gone, and no handle at all counts as alive.
  if (s.LifeState() == kSkinDead || (control && control->Destroying())) return false;
  // A skinner that hooks no message learns of its window's end only here.
  return !s.WindowHandle() || IsWindow(s.WindowHandle());
}

void EndPropertyLoan(PropertyLoan& loan, const TSkinControl& owner) {
  // Giving back writes into the control, so it happens only while the control is alive; otherwise
  // the loan is dropped without touching it.
  if (SkinnedControlAlive(owner)) loan.GiveBack();
  else loan.Forget();
}

// ------------------------------------------------------------------ TSkinBox

TSkinBox::~TSkinBox() {
  // Restores only while alive and attached; the loan is ended in every case, so a dead control's
  // property is never written.
  if (SkinnedControlAlive(*this) && lifeState_ == kSkinAttached) Restore();
  EndPropertyLoan(loan_, *this);
}

void TSkinBox::Attach(TSkinForm* formSkinner, TSkinData* skinData, bool recolour, TCanvas* canvas) {
  // Attach runs once; BindOwner comes first because it supplies control_ and recolour_, which the
  // recolour step reads.
  if (attached_) return;
  BindOwner(formSkinner, skinData, recolour, canvas);
  Register();
  if (recolour_ && control_) RecolourControl();
  MarkAttached();
}

void TSkinBox::Restore() {
  // Once the state is kSkinColourBack, a second Restore leaves the control's current colour alone.
  if (recolour_ && control_ && lifeState_ != kSkinColourBack) control_->SetColor(savedColor_);
  EndPropertyLoan(loan_, *this);
  lifeState_ = kSkinColourBack;
}

// Lent values are taken back through EndPropertyLoan in Restore or the destructor.
void TSkinBox::LendProperty(const std::string& name, const std::string& value) { loan_.Lend(control_, name, value); }

// ------------------------------------------------------------------ TSkinBoxH

bool TSkinBoxH::BeforeDefault(TMessage& m) {
  // Only WM_ERASEBKGND is handled here; every other message goes to the base skinner.
  if (m.Msg != WM_ERASEBKGND) return TSkinControl::BeforeDefault(m);
  RECT w{};
  GetWindowRect(handle_, &w);
  // The window's size, placed at the origin, is filled with the face brush in the DC passed in
  // WParam.
  const RECT local = AtOrigin(w);
  FillRect((HDC)m.WParam, &local, skinData_->ButtonFaceBrush());
  m.Result = 0;
  return false;
}

// ------------------------------------------------------------------ TSkinSizer

void TSkinSizer::Paint(HDC dc, const RECT& r) { FillFace(dc, r); }

// ------------------------------------------------------------------ TSkinGroupBox

TSkinGroupBox::~TSkinGroupBox() {
  if (SkinnedControlAlive(*this) && attached_) Restore();
}

void TSkinGroupBox::Paint(HDC dc, const RECT& r) {
  std::string caption = WindowText(handle_);
  // The window text comes first; the Caption property is used only when the window has none and a
  // control is bound.
  if (caption.empty() && control_) caption = GetStrPropByName(control_, "Caption");
  HFONT font = nullptr;
  // The control's font property wins; without one, the window's own WM_GETFONT font is used.
  if (TFont* f = FontProperty(control_)) font = f->Handle();
  else font = (HFONT)SendMessageA(handle_, WM_GETFONT, 0, 0);
  SelectedFont selected(dc, font);
  SIZE zero{0, 0};
  // The height of "0" gives the caption line height h, and the frame top sits at h / 2 - 1 so the
  // caption straddles it: h 16 puts the frame at 7.
  GetTextExtentPoint32A(dc, "0", 1, &zero);
  const int h = zero.cy;
  // The control's own etched frame is two lines deep: two rings of face colour erase it.
  HBRUSH face = skinData_->ButtonFaceBrush();
  RECT ring{0, h / 2 - 1, r.right, r.bottom};
  for (int i = 0; i < 2; ++i) {
    FrameRect(dc, &ring, face);
    InflateRect(&ring, -1, -1);
  }
  HPEN pen = CreatePen(PS_SOLID, 1, ColorToRGB(skinData_->Model().ButtonShadow));
  if (pen) {
    // The null brush keeps the rounded frame hollow, so the box's inside is not painted over.
    HGDIOBJ oldPen = SelectObject(dc, pen), oldBrush = SelectObject(dc, GetStockObject(NULL_BRUSH));
    RoundRect(dc, 1, h / 2 - 1, r.right - 1, r.bottom - 1, 5, 5);
    SelectObject(dc, oldBrush);
    SelectObject(dc, oldPen);
    DeleteObject(pen);
  }
  // The frame is drawn even when there is no caption.
  if (caption.empty()) return;
  // An opaque face-coloured background behind the caption cuts the frame line where the text
  // crosses it.
  const COLORREF oldBk = SetBkColor(dc, ColorToRGB(skinData_->Model().ButtonFace));
  const int oldMode = SetBkMode(dc, OPAQUE);
  const TFont* f = FontProperty(control_);
  const COLORREF oldText = SetTextColor(dc, ColorToRGB(f ? f->Color() : skinData_->Model().ButtonText));
  // The caption starts 9 pixels in from the left edge.
  RECT t{r.left + 9, r.top, r.right, r.bottom};
  DrawTextA(dc, caption.c_str(), (int)caption.size(), &t, DT_EXPANDTABS | DT_SINGLELINE);
  // The DC's text colour, mode and background are put back in reverse order of setting.
  SetTextColor(dc, oldText);
  SetBkMode(dc, oldMode);
  SetBkColor(dc, oldBk);
}

// ------------------------------------------------------------------ TSkinStatusBar

TSkinStatusBar::~TSkinStatusBar() { EndPropertyLoan(sizeGrip_, *this); }

// Switching the grip off is a loan, taken back by Restore or the destructor.
void TSkinStatusBar::SwitchSizeGripOff() { sizeGrip_.Lend(control_, "SizeGrip", "false"); }

void TSkinStatusBar::Restore() {
  // The base restore runs first; the grip loan is ended after it.
  TSkinControl::Restore();
  EndPropertyLoan(sizeGrip_, *this);
}

namespace {

void Bevel(HDC dc, const RECT& r, bool raised) {
  // Raised draws highlight on top and left and shadow on bottom and right; lowered swaps them.
  const TColor light = raised ? clBtnHighlight : clBtnShadow, dark = raised ? clBtnShadow : clBtnHighlight;
  FillSolid(dc, RECT{r.left, r.top, r.right, r.top + 1}, light);
  FillSolid(dc, RECT{r.left, r.top, r.left + 1, r.bottom}, light);
  FillSolid(dc, RECT{r.left, r.bottom - 1, r.right, r.bottom}, dark);
  FillSolid(dc, RECT{r.right - 1, r.top, r.right, r.bottom}, dark);
}

// A panel's text as the bar holds it: tabs in front choose centre (one) or right (two).
struct PanelText {
  std::string text;
  UINT align = DT_LEFT;
  int bevel = 1;  // 1 lowered, 2 raised, 3 none
  bool ownerDrawn = false, rtl = false;
};

PanelText ReadPanel(HWND bar, int i) {
  PanelText p;
  // The length counts characters: read wide text, so a multi-byte text cannot overrun.
  const LRESULT info = SendMessageW(bar, SB_GETTEXTLENGTHW, (WPARAM)i, 0);
  const int length = LOWORD(info), type = HIWORD(info);
  // SBT_NOBORDERS wins over SBT_POPOUT when both are set.
  p.bevel = (type & SBT_NOBORDERS) ? 3 : (type & SBT_POPOUT) ? 2 : 1;
  p.ownerDrawn = (type & SBT_OWNERDRAW) != 0;
  p.rtl = (type & SBT_RTLREADING) != 0;
  // Owner-drawn panels and empty ones return before any text is read.
  if (p.ownerDrawn || length <= 0) return p;
  // One extra wide character holds the terminator, and wcslen trims at the first NUL.
  std::wstring wide((size_t)length + 1, L'\0');
  SendMessageW(bar, SB_GETTEXTW, (WPARAM)i, (LPARAM)wide.data());
  wide.resize(wcslen(wide.c_str()));
  std::string text;
  SkinWideToAnsi(wide, text);
  size_t tabs = 0;
  while (tabs < text.size() && tabs < 2 && text[tabs] == '\t') ++tabs;
  p.align = tabs == 1 ? DT_CENTER : tabs == 2 ? DT_RIGHT : DT_LEFT;
  p.text = text.substr(tabs);
  return p;
}

}  // namespace

void TSkinStatusBar::Paint(HDC dc, const RECT& r) {
  const TSkinModel& model = skinData_->Model();
  TBitmap& work = SkinWorkBitmap();
  // The buffer is sized to r and filled with the face colour; all skin drawing goes into it before
  // one blit.
  PrepareBuffer(work, Width(r), Height(r), model.ButtonFace);
  TCanvas& c = work.Canvas();
  if (TFont* f = FontProperty(control_)) c.Font().Assign(*f);
  c.Font().SetStyle(0);
  TDataSkinObject* edges = model.StatusBarEdges.get();
  // The text colour comes from the StatusBarEdges object's NormalColour2 when the skin has one.
  if (edges) c.Font().SetColor(edges->NormalColour2);
  TDataSkinObject* edgeImage = WithImage(model.StatusBarEdges);
  auto panel = [&](const RECT& pr, int bevel) {
    // With an edge image, each panel is drawn in nine parts; without one, a plain bevel is drawn
    // unless the panel's bevel is 3 (none).
    if (edgeImage) DrawNinePart(c.Handle(), pr, edgeImage->Bitmap, false, edgeImage->Tile != 0, edgeImage->Trans != 0, 3,
                                bevel, edgeImage->Margins());
    else if (bevel != 3) Bevel(c.Handle(), pr, bevel == 2);
  };
  const bool simple = SendMessageA(handle_, SB_ISSIMPLE, 0, 0) != 0;
  // Simple mode counts as zero parts, so the single-text branch below draws it.
  const int parts = simple ? 0 : (int)SendMessageA(handle_, SB_GETPARTS, 0, 0);
  const bool enabled = !(GetWindowLongA(handle_, GWL_STYLE) & WS_DISABLED);
  if (parts > 0) {
    for (int i = 0; i < parts; ++i) {
      RECT pr{};
      // A panel whose rectangle cannot be fetched is skipped.
      if (!SendMessageA(handle_, SB_GETRECT, (WPARAM)i, (LPARAM)&pr)) continue;
      // Each panel is widened by 2 pixels, and the last one is stretched to the bar's full width.
      pr.right += 2;
      if (i == parts - 1) pr.right = Width(r);
      PanelText p = ReadPanel(handle_, i);
      panel(pr, p.bevel);
      if (p.ownerDrawn || p.text.empty()) continue;
      // Right-to-left reading swaps left and right alignment; centred text stays centred.
      if (p.rtl && p.align != DT_CENTER) p.align = p.align == DT_LEFT ? DT_RIGHT : DT_LEFT;
      DrawTextVCentered(c, RECT{pr.left + 2, pr.top, pr.right - 2, pr.bottom}, p.align, enabled, p.text);
    }
  } else {
    std::string text = control_ ? GetStrPropByName(control_, "SimpleText") : std::string();
    // Without a bound control, the text is read from the window's simple panel.
    if (!control_) text = ReadPanel(handle_, SB_SIMPLEID).text;
    panel(AtOrigin(r), 1);
    DrawTextVCentered(c, RECT{2, 0, Width(r) - 2, Height(r)}, DT_LEFT, enabled, text);
  }
  const LONG style = GetWindowLongA(handle_, GWL_STYLE);
  // The grip image is drawn only when the window style has SBARS_SIZEGRIP and the skin has an
  // ExtraImages image; it sits 1 pixel in from the bottom-right corner.
  if (TDataSkinObject* extra = WithImage(model.ExtraImages); extra && (style & SBARS_SIZEGRIP)) {
    // The frame width is the image width divided by the frame count: 40 wide with 4 frames gives
    // 10.
    const int count = std::max(extra->FrameCount, 1);
    const int fw = extra->Bitmap.Width() / count, fh = extra->Bitmap.Height();
    const RECT g{Width(r) - 1 - fw, Height(r) - 1 - fh, Width(r) - 1, Height(r) - 1};
    DrawFrameStretched(c.Handle(), g, count, 5, extra->Bitmap);
  }
  BlitWorkBitmap(dc, r);
  // The program's panel handler draws over the skin, every panel it is given.
  auto* bar = dynamic_cast<TCustomStatusBar*>(control_);
  // The handler runs only for a TCustomStatusBar with OnDrawPanel set, and never in simple mode.
  if (!bar || !bar->OnDrawPanel || parts <= 0) return;
  for (int i = 0; i < parts; ++i) {
    RECT pr{};
    if (!SendMessageA(handle_, SB_GETRECT, (WPARAM)i, (LPARAM)&pr)) continue;
    // Each rectangle shrinks by 1 pixel per side, and the handler draws straight onto dc, over the
    // skin already blitted there.
    InflateRect(&pr, -1, -1);
    bar->OnDrawPanel(bar, i, dc, pr);
  }
}
