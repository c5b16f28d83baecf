// Control discovery: which skin object each control of a skinned window gets. Controls of
// the class library are matched by the application's event, the class map, their class and
// their class name; the children of a plain dialog by their window class. Every skin object
// is made through the skin object table (SkinKinds.h).
#include <windows.h>

#include <algorithm>
#include <string_view>

#include "platform/forms/Controls.h"
#include "platform/forms/Forms.h"
#include "platform/rtl/SysUtils.h"
#include "skin/SkinBoxes.h"
#include "skin/SkinCommonCtrls.h"
#include "skin/SkinData.h"
#include "skin/SkinForm.h"
#include "skin/SkinKinds.h"
#include "skin/SkinSubclass.h"

namespace {
// Marks a row that needs no skin-control bit.
constexpr int kNoNeed = -1;

// Tab rows also need a non-empty tab image strip.
bool HasTabImages(const TSkinData* d) { return d->Model().Tabs && !d->Model().Tabs->Bitmap.Empty(); }

// Controls owned by `c` are walked too (panels, group boxes, forms inside forms).
void WalkOwned(TSkinForm& f, TControl* c) { f.SkinControls(c); }

// One row of the class table: when `match` holds and the skin data has `needs` (and tab
// images where asked), `act` makes the skin object. A row whose element is missing is
// skipped unless `stop` says the search ends there anyway.
struct TClassRow {
  // Gets the control and its class name in upper case.
  bool (*match)(TControl* c, const std::string& upper);
  // A TSkinControlType bit the skin data must have, or kNoNeed.
  int needs;
  // When true, the row also needs tab images.
  bool tabs;
  void (*act)(TSkinForm& f, TControl* c);
  // When the match holds but the needs fail, true ends the search and false moves on to the next
  // row.
  bool stop;
};

bool Is(TControl* c, const char* cls) { return c->InheritsFrom(cls); }

// Rows are tried in order and the first whose match and needs hold acts. A control that several
// rows match is handled by the earliest one, so moving a row changes which skin object a control
// gets.
const TClassRow kClassRows[] = {
    {[](TControl* c, const std::string&) { return Is(c, "TCustomTabControl"); }, skTab, true,
     [](TSkinForm& f, TControl* c) { f.AttachNew("TSkinTab", c, TSkinAttach::Handle); }, false},
    {[](TControl*, const std::string& n) { return n == "TTABSET"; }, skTab, true,
     [](TSkinForm& f, TControl* c) { f.AttachNew("TSkinTab31", c, TSkinAttach::Recolour0); }, false},
    {[](TControl*, const std::string& n) { return n == "TTABBEDNOTEBOOK"; }, skTab, true,
     [](TSkinForm& f, TControl* c) { f.AttachNew("TSkinTab", c, TSkinAttach::Handle); }, false},
    {[](TControl*, const std::string& n) { return n == "TVIEWPANEL"; }, kNoNeed, false, WalkOwned, true},
    {[](TControl* c, const std::string&) { return Is(c, "TCustomCheckBox"); }, skCheckBox, false,
     [](TSkinForm& f, TControl* c) { f.AttachNew("TSkinCheckBox", c, TSkinAttach::Recolour0); }, false},
    {[](TControl*, const std::string& n) { return n == "TTRACKBAR"; }, skButton, false,
     [](TSkinForm& f, TControl* c) { f.AttachNew("TSkinTrackBar", c, TSkinAttach::Recolour0); }, false},
    {[](TControl*, const std::string& n) { return n == "TUPDOWN" || n == "TSPINBUTTON"; }, skButton, false,
     [](TSkinForm& f, TControl* c) { f.AttachNew("TSkinUpDown", c, TSkinAttach::Recolour0); }, false},
    {[](TControl* c, const std::string&) { return Is(c, "TCustomRadioGroup"); }, skRadioButton, false,
     [](TSkinForm& f, TControl* c) {
       // Each child control of the radio group gets a radio button object, and then the group
       // itself gets a group box object.
       if (auto* w = dynamic_cast<TWinControl*>(c))
         for (int i = 0; i < w->ControlCount(); ++i) f.AttachNew("TSkinRadioButton", w->Controls(i), TSkinAttach::Recolour0);
       f.AttachNew("TSkinGroupBox", c, TSkinAttach::Recolour1);
     },
     false},
    {[](TControl*, const std::string& n) { return n == "TDBNAVIGATOR"; }, skPanel, false,
     [](TSkinForm& f, TControl* c) {
       // The panel skinner lends the property and gives it back when it detaches.
       if (auto* box = dynamic_cast<TSkinBox*>(f.AttachNew("TSkinBox", c, TSkinAttach::Recolour1)))
         box->LendProperty("Flat", "True");
     },
     false},
    {[](TControl*, const std::string& n) { return n == "TDBGLYPHCHECKBOX"; }, skCheckBox, false,
     [](TSkinForm& f, TControl* c) {
       // Made and attached here directly with kind 1 and recolouring, not through AttachNew.
       if (TSkinControl* s = CreateSkinObject("TSkinObjImage", c)) {
         s->SetKind(1);
         s->Attach(&f, f.SkinData(), true, &f.ControlCanvas());
       }
     },
     false},
    {[](TControl* c, const std::string&) { return Is(c, "TCustomGroupBox"); }, skPanel, false,
     [](TSkinForm& f, TControl* c) {
       f.AttachNew("TSkinGroupBox", c, TSkinAttach::Recolour1);
       WalkOwned(f, c);
     },
     false},
    {[](TControl* c, const std::string&) { return Is(c, "TRadioButton"); }, skRadioButton, false,
     [](TSkinForm& f, TControl* c) { f.AttachNew("TSkinRadioButton", c, TSkinAttach::Recolour0); }, false},
    {[](TControl* c, const std::string&) { return Is(c, "TCustomStatusBar"); }, skStatusBar, false,
     [](TSkinForm& f, TControl* c) {
       if (auto* bar = dynamic_cast<TSkinStatusBar*>(f.AttachNew("TSkinStatusBar", c, TSkinAttach::Recolour0)))
         bar->SwitchSizeGripOff();
     },
     false},
    {[](TControl* c, const std::string&) { return Is(c, "TProgressBar"); }, skProgress, false,
     [](TSkinForm& f, TControl* c) { f.AttachNew("TSkinProgress", c, TSkinAttach::Recolour0); }, false},
    {[](TControl* c, const std::string&) { return Is(c, "TCustomComboBox"); }, skCombo, false,
     [](TSkinForm& f, TControl* c) { f.AttachNew("TSkinComBox", c, TSkinAttach::Recolour0); }, false},
    {[](TControl*, const std::string& n) { return n == "TDATETIMEPICKER"; }, skEdit, false,
     [](TSkinForm& f, TControl* c) {
       // If either DateMode or Kind reads 1, the control gets an edit object with its handle.
       // Otherwise it gets a combo box object.
       if (TSkinControl::GetOrdPropByName(c, "DateMode") != 1 && TSkinControl::GetOrdPropByName(c, "Kind") != 1)
         f.AttachNew("TSkinComBox", c, TSkinAttach::Recolour0);
       else
         f.AttachNew("TSkinEdit", c, TSkinAttach::Handle);
     },
     false},
    {[](TControl*, const std::string& n) { return n == "TRICHEDIT" || n == "TDBRICHEDITEX" || n == "TDBMEMOEX"; },
     skScrollbar, false, [](TSkinForm& f, TControl* c) { f.AttachNew("TSkinScrollbar", c, TSkinAttach::Scrollbars); },
     false},
    {[](TControl* c, const std::string&) { return Is(c, "TBitBtn"); }, skBitBtn, false,
     [](TSkinForm& f, TControl* c) { f.AttachNew("TSkinBitButton", c, TSkinAttach::Recolour0); }, true},
    {[](TControl* c, const std::string&) { return Is(c, "TCustomPanel"); }, skPanel, false,
     [](TSkinForm& f, TControl* c) {
       f.AttachNew("TSkinBox", c, TSkinAttach::Recolour1);
       WalkOwned(f, c);
     },
     false},
    {[](TControl*, const std::string& n) { return n == "TTREELISTEX" || n == "TDBTREELISTEX" || n == "TDBGRIDEX"; },
     skScrollbar, false, [](TSkinForm& f, TControl* c) { f.AttachNew("TSkinScrollbar", c, TSkinAttach::Scrollbars); },
     false},
    {[](TControl* c, const std::string&) { return Is(c, "TCustomListView"); }, skScrollbar, false,
     [](TSkinForm& f, TControl* c) { f.AttachNew("TSkinListView", c, TSkinAttach::Scrollbars); }, false},
    {[](TControl* c, const std::string&) { return Is(c, "TCustomMemo") || TSkinForm::HasScrollBars(c); }, skScrollbar,
     false, [](TSkinForm& f, TControl* c) { f.AttachNew("TSkinScrollbar", c, TSkinAttach::Scrollbars); }, false},
    {[](TControl* c, const std::string&) { return Is(c, "TButton"); }, skButton, false,
     [](TSkinForm& f, TControl* c) { f.AttachNew("TSkinButton", c, TSkinAttach::Recolour0); }, false},
    {[](TControl* c, const std::string&) { return Is(c, "TCustomEdit"); }, skEdit, false,
     [](TSkinForm& f, TControl* c) { f.AttachNew("TSkinEdit", c, TSkinAttach::Handle); }, false},
    {[](TControl*, const std::string& n) { return n != "TBUTTONEDITEX" && n != "TDBBUTTONEDITEX"; }, kNoNeed, false,
     [](TSkinForm& f, TControl* c) {
       // This row matches every class except the two button-edit classes, and it stops the search.
       // A non-form control reaching it gets nothing, while a form inside the form becomes a box
       // and its owned controls are walked.
       if (!Is(c, "TCustomForm")) return;
       f.AttachNew("TSkinBox", c, TSkinAttach::Recolour1);
       WalkOwned(f, c);
     },
     true},
    {[](TControl*, const std::string&) { return true; }, kNoNeed, false,
     [](TSkinForm& f, TControl* c) {
       // Reached only by the two button-edit classes. A NumButtons value of 1 makes a combo box
       // and 0 makes an edit, each only when its own skin bit is set.
       int buttons = TSkinControl::GetOrdPropByName(c, "NumButtons");
       if (buttons == 1 && f.SkinData()->Has(skCombo)) f.AttachNew("TSkinComBox", c, TSkinAttach::Recolour0);
       if (buttons == 0 && f.SkinData()->Has(skEdit)) f.AttachNew("TSkinEdit", c, TSkinAttach::Handle);
     },
     true},
};

// Kinds of the class map: the kind name, what it needs, and what it makes.
struct TKindRow {
  // Compared exactly against the lower-cased text after "=" in a class map line.
  std::string_view kind;
  int needs;
  void (*act)(TSkinForm& f, TControl* c);
};

// Only windowed controls have children to visit, so for any other control fn is never called.
void EachChild(TControl* c, void (*fn)(TSkinForm&, TControl*), TSkinForm& f) {
  if (auto* w = dynamic_cast<TWinControl*>(c))
    for (int i = 0; i < w->ControlCount(); ++i) fn(f, w->Controls(i));
}

// Searched for the first exact kind match. A known kind whose needs fail makes nothing.
const TKindRow kKindRows[] = {
    {"combobox", skCombo, [](TSkinForm& f, TControl* c) { f.AttachNew("TSkinComBox", c, TSkinAttach::Recolour0); }},
    {"edit", skEdit, [](TSkinForm& f, TControl* c) { f.AttachNew("TSkinEdit", c, TSkinAttach::Handle); }},
    {"radiobutton", skRadioButton,
     [](TSkinForm& f, TControl* c) { f.AttachNew("TSkinRadioButton", c, TSkinAttach::Recolour0); }},
    {"panel", skPanel,
     [](TSkinForm& f, TControl* c) {
       // The panel object lends "Transparent" and gives it back when it detaches.
       if (auto* box = dynamic_cast<TSkinBox*>(f.AttachNew("TSkinBox", c, TSkinAttach::Recolour1)))
         box->LendProperty("Transparent", "True");
     }},
    {"trackbar", skButton,
     [](TSkinForm& f, TControl* c) {
       if (auto* track = dynamic_cast<TSkinTrackBar*>(f.AttachNew("TSkinTrackBar", c, TSkinAttach::Recolour0)))
         track->LendProperty("Transparent", "True");
     }},
    {"button", skButton, [](TSkinForm& f, TControl* c) { f.AttachNew("TSkinButton", c, TSkinAttach::Recolour0); }},
    {"bitbtn", skButton, [](TSkinForm& f, TControl* c) { f.AttachNew("TSkinBitButton", c, TSkinAttach::Recolour0); }},
    {"speedbutton", skSpeedButton,
     [](TSkinForm& f, TControl* c) { f.AttachNew("TSkinSpeedButton", c, TSkinAttach::Graphic); }},
    {"tab", skTab,
     [](TSkinForm& f, TControl* c) {
       // The tab kind makes nothing without tab images, even when skTab is set.
       if (HasTabImages(f.SkinData())) f.AttachNew("TSkinTab", c, TSkinAttach::Handle);
     }},
    {"progress", skProgress, [](TSkinForm& f, TControl* c) { f.AttachNew("TSkinProgress", c, TSkinAttach::Recolour0); }},
    {"scrollbar", skScrollbar,
     [](TSkinForm& f, TControl* c) {
       f.AttachNew("TSkinScrollbar", c, TSkinAttach::Scrollbars);
       WalkOwned(f, c);
     }},
    {"embedscrollbar", skScrollbar,
     [](TSkinForm& f, TControl* c) {
       // The control itself is not skinned, only those of its children that HasScrollBars accepts.
       EachChild(c, [](TSkinForm& f, TControl* child) {
         if (TSkinForm::HasScrollBars(child)) f.AttachNew("TSkinScrollbar", child, TSkinAttach::Scrollbars);
       }, f);
     }},
    {"container", kNoNeed,
     [](TSkinForm& f, TControl* c) {
       // Each child is sent back through the class map by its own class name, so children without
       // a map line get nothing.
       EachChild(c, [](TSkinForm& f, TControl* child) { f.SkinByKind(child->ClassName(), child); }, f);
     }},
    {"groupbox", skGroupBox, [](TSkinForm& f, TControl* c) { f.AttachNew("TSkinGroupBox", c, TSkinAttach::Recolour1); }},
    {"radiogroup", skGroupBox,
     [](TSkinForm& f, TControl* c) {
       // Children need skRadioButton as well as the row's skGroupBox.
       if (f.SkinData()->Has(skRadioButton))
         EachChild(c, [](TSkinForm& f, TControl* child) {
           f.AttachNew("TSkinRadioButton", child, TSkinAttach::Recolour0);
         }, f);
       f.AttachNew("TSkinGroupBox", c, TSkinAttach::Recolour1);
     }},
    {"checkgroup", skPanel,
     [](TSkinForm& f, TControl* c) {
       // The child check boxes are gated on the skRadioButton bit, and the group box on skGroupBox
       // on top of the row's skPanel.
       if (f.SkinData()->Has(skRadioButton))
         EachChild(c, [](TSkinForm& f, TControl* child) {
           f.AttachNew("TSkinCheckBox", child, TSkinAttach::Recolour0);
         }, f);
       if (f.SkinData()->Has(skGroupBox)) f.AttachNew("TSkinGroupBox", c, TSkinAttach::Recolour1);
     }},
    {"checkbox", skCheckBox, [](TSkinForm& f, TControl* c) { f.AttachNew("TSkinCheckBox", c, TSkinAttach::Recolour0); }},
};

std::string WindowClassLower(HWND h) {
  // Stays empty when GetClassNameA fails, and names are cut to 100 characters.
  char name[101] = "";
  GetClassNameA(h, name, sizeof name);
  return sys::LowerCase(name);
}

// The skin object class for a push-button window: the style's type, compared exactly, so
// owner-drawn buttons, push boxes and command links are not taken for check boxes.
const char* ButtonSkinClass(LONG_PTR style) {
  // BS_TYPEMASK keeps only the button type, so BS_AUTORADIOBUTTON with other style bits still
  // gives the radio class.
  switch (style & BS_TYPEMASK) {
    case BS_CHECKBOX:
    case BS_AUTOCHECKBOX:
    case BS_3STATE:
    case BS_AUTO3STATE:
      return "TSkinCheckBox";
    case BS_RADIOBUTTON:
    case BS_AUTORADIOBUTTON:
      return "TSkinRadioButton";
    case BS_GROUPBOX:
    case BS_OWNERDRAW:  // its owner paints it
      // A null class makes AttachNewHandle return at once, so these buttons are left alone.
      return nullptr;
    default:
      return "TSkinButton";
  }
}
}  // namespace

TSkinControl* TSkinForm::AttachNew(const char* skinClass, TControl* c, TSkinAttach how) {
  if (!c || !skinData_) return nullptr;
  TSkinControl* s = CreateSkinObject(skinClass, c);
  if (!s) return nullptr;
  switch (how) {
    case TSkinAttach::Recolour0:
    case TSkinAttach::Recolour1:
      // Only Recolour1 passes true as the recolour argument.
      s->Attach(this, skinData_, how == TSkinAttach::Recolour1, &controlCanvas_);
      break;
    case TSkinAttach::Handle:
      // Without an allocated window handle nothing is attached, and the object is freed below.
      if (auto* w = dynamic_cast<TWinControl*>(c); w && w->HandleAllocated())
        s->AttachHandle(w->HandleIfAllocated(), skinData_, this, &controlCanvas_);
      break;
    case TSkinAttach::Scrollbars:
      s->AttachScrollbars(c, skinData_, this);
      break;
    case TSkinAttach::Graphic:
      s->AttachGraphic(c, skinData_, this, &controlCanvas_);
      break;
  }
  // An object that did not take to its control is no use.
  if (!s->Attached() && std::find(skinObjects_.begin(), skinObjects_.end(), s) == skinObjects_.end()) {
    TComponent::Free(s);
    return nullptr;
  }
  return s;
}

TSkinControl* TSkinForm::AttachNewHandle(const char* skinClass, HWND h) {
  if (!skinClass || !skinData_) return nullptr;
  // Owned by the form rather than by any control, because the window has no control object.
  TSkinControl* s = CreateSkinObject(skinClass, this);
  if (!s) return nullptr;
  s->AttachHandle(h, skinData_, this, &controlCanvas_);
  if (!s->Attached()) {
    TComponent::Free(s);
    return nullptr;
  }
  return s;
}

void TSkinForm::SkinControls(TComponent* parent) {
  PurgeDeadSkinObjects();
  if (!parent || !skinData_) return;
  // Skinning may add components (skin objects) to `parent`: walk a copy.
  std::vector<TControl*> controls;
  // Only components that are controls are collected. Skin objects added during the walk are not
  // visited.
  for (int i = 0; i < parent->ComponentCount(); ++i)
    if (auto* c = dynamic_cast<TControl*>(parent->Components(i))) controls.push_back(c);
  for (TControl* c : controls) {
    // A handler run below (the skin-control event, a window made) may have freed the form.
    if (released_) return;
    SkinControl(c, parent);
  }
}

void TSkinForm::SkinControl(TControl* c, TComponent* parent) {
  if (!skinData_ || !c) return;
  // The last two decimal digits of the Tag opt a control out. With DisableTag 99, a Tag of 199 is
  // skipped. Already skinned controls are also skipped.
  if (c->Tag() % 100 == skinData_->DisableTag() || IsSkinned(c)) return;
  if (auto* w = dynamic_cast<TWinControl*>(c)) {
    // Made here, it would load what its hidden page does not yet need: taken when it is made.
    if (w->WindowWaitsForShow() && !w->HandleAllocated()) {
      // Records that some window is waiting, so that control can be skinned once its handle is
      // made.
      windowsWait_ = true;
      return;
    }
    try {
      // If handle creation throws, the control is left unskinned.
      w->HandleNeeded();
    } catch (...) {
      return;
    }
    // Making the window may run handlers that release the form, so released_ is checked again.
    if (released_ || !w->HandleAllocated()) return;
  }
  if (skinData_->OnSkinControl) {
    TComponent* made = nullptr;
    skinData_->OnSkinControl(this, skinData_, parent, c, c->ClassName(), made);
    if (released_) return;
    if (auto* s = dynamic_cast<TSkinControl*>(made)) {
      // The handler's object is attached with its own Recolour setting, unless the form already
      // lists it.
      if (std::find(skinObjects_.begin(), skinObjects_.end(), s) == skinObjects_.end())
        s->Attach(this, skinData_, s->Recolour(), &controlCanvas_);
      // A panel's owned controls are still walked after a handler has skinned it.
      if (c->InheritsFrom("TCustomPanel")) SkinControls(c);
      return;
    }
  }
  std::string upper = sys::UpperCase(c->ClassName());
  // A class map line takes precedence over the class table, and a true result also walks the
  // control's owned components. The four named classes are only walked, with nothing attached to
  // them.
  if (SkinByKind(c->ClassName(), c) || upper == "TDBCOMBOBOXEX" || upper == "TREPORTPREVIEW" ||
      upper == "TREPORTDESIGNERPAGE" || upper == "TREPORTPBOX") {
    SkinControls(c);
    return;
  }
  for (const TClassRow& row : kClassRows) {
    if (!row.match(c, upper)) continue;
    // The row applies only when its skin bit is set (or it needs none) and, for tab rows, when tab
    // images exist.
    bool has = (row.needs == kNoNeed || skinData_->Has((TSkinControlType)row.needs)) &&
               (!row.tabs || HasTabImages(skinData_));
    if (has) {
      row.act(*this, c);
      return;
    }
    if (row.stop) return;
  }
}

bool TSkinForm::SkinByKind(const std::string& className, TControl* c) {
  if (!skinData_) return false;
  // For class TComboBoxEx the key is "tcomboboxex=", so the map line "TComboboxex=Combobox" gives
  // the kind "combobox".
  std::string key = sys::LowerCase(className) + "=";
  const TStringList& map = skinData_->SkinClassMap();
  std::string kind;
  bool found = false;
  // The first matching line wins, and the kind is cut to 50 characters.
  for (int i = 0; i < map.Count() && !found; ++i) {
    std::string line = sys::LowerCase(map[i]);
    if (line.compare(0, key.size(), key) == 0) {
      kind = line.substr(key.size(), 50);
      found = true;
    }
  }
  if (!found) return false;
  for (const TKindRow& row : kKindRows)
    if (row.kind == kind) {
      // When the needs fail nothing is made, but true is still returned, so the class table is not
      // consulted for this control.
      if (row.needs == kNoNeed || skinData_->Has((TSkinControlType)row.needs)) row.act(*this, c);
      break;
    }
  return true;  // "nil" and unknown kinds: handled, nothing made
}

bool TSkinForm::IsSkinned(TControl* c) const {
  auto* w = dynamic_cast<TWinControl*>(c);
  for (TSkinControl* s : skinObjects_) {
    // A speed button's object records its windowless control as the graphic control.
    if (TControl* recorded = s->SkinnedControl() ? s->SkinnedControl() : s->GraphicControl()) {
      if (recorded == c) return true;
      continue;
    }
    if (!w) continue;
    if (w->HandleAllocated()) {
      // For a control with a window, an object matches when it holds the same handle.
      if (s->WindowHandle() == w->HandleIfAllocated()) return true;
      continue;
    }
    // When the control has no handle yet, the first object without a recorded control decides
    // alone: true only when the form's name contains "preview" in any case or equals one of the
    // listed names.
    std::string name = form_ ? form_->Name() : std::string();
    return sys::LowerCase(name).find("preview") != std::string::npos || name == "TReportStandardPreview" ||
           name == "TReportPrintPreview" || name == "TReportStdPreviewForm";
  }
  return false;
}

bool TSkinForm::HasScrollBars(TControl* c) {
  if (!c) return false;
  // A Tag of exactly 55 counts as having scroll bars, whatever the window.
  if (c->Tag() == 55) return true;
  auto* w = dynamic_cast<TWinControl*>(c);
  if (!w) return false;
  // For a live window, a WS_VSCROLL or WS_HSCROLL style bit decides.
  if (w->HandleAllocated() && (GetWindowLongPtrA(w->HandleIfAllocated(), GWL_STYLE) & (WS_VSCROLL | WS_HSCROLL)))
    return true;
  // Otherwise the class decides, which also covers controls whose handle is not yet made.
  return c->InheritsFrom("TListBox") || c->InheritsFrom("TCustomListBox") || c->InheritsFrom("TCustomMemo") ||
         c->InheritsFrom("TCustomTreeView") || c->InheritsFrom("TTreeView");
}

void TSkinForm::SkinChildWindows() {
  if (!window_) return;
  std::vector<HWND> children;
  // The whole sibling chain is read before any child is skinned, and only windows with WS_CHILD
  // are kept.
  for (HWND h = GetWindow(window_, GW_CHILD); h; h = GetWindow(h, GW_HWNDNEXT))
    if (GetWindowLongPtrA(h, GWL_STYLE) & WS_CHILD) children.push_back(h);
  for (HWND h : children) SkinChildWindow(h);
}

void TSkinForm::SkinChildWindow(HWND h) {
  // A window that already has a skin object is skipped, so repeated calls do not double-skin.
  if (!h || !skinData_ || FindSkinObject(h)) return;
  std::string cls = WindowClassLower(h);
  LONG_PTR style = GetWindowLongPtrA(h, GWL_STYLE);
  if (cls == "button") {
    AttachNewHandle(ButtonSkinClass(style), h);
  } else if (cls == "combobox") {
    // The low two style bits give the combo type, and a simple combo box, whose list is always
    // shown, is left alone.
    if ((style & 3) != CBS_SIMPLE) AttachNewHandle("TSkinComBox", h);
  } else if (cls == "comboboxex32") {
    // For the extended combo box, its first child window is skinned as the combo box instead of
    // the outer window.
    if (HWND child = GetWindow(h, GW_CHILD)) AttachNewHandle("TSkinComBox", child);
  } else if (cls == "scrollbar") {
    AttachNewHandle("TSkinSizer", h);
  } else if (cls == "#32770") {
    // "#32770" is the standard dialog window class.
    AttachNewHandle("TSkinBoxH", h);
  } else if (cls == "edit") {
    AttachNewHandle("TSkinEdit", h);
  }
}
