// Filling the skin model from the skin's ini text and the bitmaps of its archive.
#include <windows.h>

#include <algorithm>
#include <cstdint>
#include <map>
#include <exception>

#include "platform/graphics/DibFormat.h"
#include "platform/rtl/SysUtils.h"
#include "skin/QuickIni.h"
#include "skin/SkinBitmaps.h"
#include "skin/SkinObjects.h"
#include "skin/SkinReader.h"

// Builds the six elements that every skin has: the four borders, the title and the buttons. The
// loader writes into these without checking for null, so they must exist from construction. The
// other elements are not created here and stay null until a skin supplies them.
TSkinModel::TSkinModel()
    : Left(std::make_unique<TDataSkinBorder>("Left")),
      Right(std::make_unique<TDataSkinBorder>("Right")),
      Top(std::make_unique<TDataSkinBorder>("Top")),
      Bottom(std::make_unique<TDataSkinBorder>("Bottom")),
      Title(std::make_unique<TDataSkinTitle>("Title")),
      Buttons(std::make_unique<TDataSkinButton>("Buttons")) {
  // Every custom colour starts as white, the same default ReadSkinColours uses for a missing
  // ColorN key.
  CustomColours.fill(clWhite);
}

// Maps a section name to the model's element for it. It returns null both for an unknown name and
// for a known element that the loaded skin did not create, such as Progress without a Bitmap key.
TDataSkinObject* TSkinModel::Find(std::string_view section) const {
  const std::pair<const char*, TDataSkinObject*> all[] = {
      {"Left", Left.get()}, {"Right", Right.get()}, {"Top", Top.get()}, {"Bottom", Bottom.get()},
      {"Title", Title.get()}, {"Buttons", Buttons.get()}, {"menuBar", MenuBar.get()},
      {"Progress", Progress.get()}, {"Tabs", Tabs.get()}, {"ComboButton", ComboButton.get()},
      {"UpDown.Horz", UpDownHorz.get()}, {"UpDown.Vert", UpDownVert.get()}, {"GroupBox", GroupBox.get()},
      {"GroupBoxEdge", GroupBoxEdge.get()}, {"Toolbars", Toolbars.get()}, {"StatusBarEdges", StatusBarEdges.get()},
      {"SunkEdge", SunkEdge.get()}, {"ExtraImages", ExtraImages.get()}, {"Headerbar", Headerbar.get()},
      {"MenuItem", MenuItem.get()}, {"MenuBackground", MenuBackground.get()}, {"Scrollbar", Scrollbar.get()},
      {"HorzScroll", HorzScroll.get()}, {"VertScroll", VertScroll.get()},
      {"HorzScrollThumb", HorzScrollThumb.get()}, {"VertScrollThumb", VertScrollThumb.get()},
      {"Trackbar.ThumbHorz", TrackbarThumbHorz.get()}, {"Trackbar.ThumbVert", TrackbarThumbVert.get()},
      {"Trackbar.ThumbLeft", TrackbarThumbLeft.get()}, {"Trackbar.ThumbRight", TrackbarThumbRight.get()},
      {"Trackbar.ThumbUp", TrackbarThumbUp.get()}, {"Trackbar.ThumbDown", TrackbarThumbDown.get()}};
  // A linear scan in which the first name that sys::SameText accepts wins. An element added to
  // kPlainElements needs its own entry in this table to be found here.
  for (const auto& [name, object] : all)
    if (sys::SameText(name, section)) return object;
  return nullptr;
}

// def is used only for blank text. Text with no digits, such as "abc", gives black: every
// character is a separator and nothing is stored. Example "10,20,30": the commas store 10 and 20
// in the first two components, and the final 30 becomes the third.
TColor ReadSkinColourText(std::string_view text, TColor def) {
  const std::string t = sys::Trim(text);
  if (t.empty()) return def;
  int rgb[3] = {0, 0, 0};
  int next = 0;
  std::string digits;
  // Stored skin files rely on this reading: a number ended by a separator fills the next
  // component, the number that ends the text counts only as the third, and a number too large
  // for 32 bits is not stored (the digits after it join it). Its value decides, not its
  // length: leading zeros add nothing.
  auto store = [&](bool last) {
    // Separators in a row store nothing and do not advance the component. "10,,20" fills rgb[0]
    // with 10; 20 then ends the text while next is 1, so the result is (10,0,0).
    if (digits.empty()) return;
    long long v = 0;
    for (char d : digits)
      if ((v = v * 10 + (d - '0')) > 0x7FFFFFFF) return;
    // Four numbers: "1,2,3,4" stores 1, 2 and 3 through its separators; the final 4 arrives with
    // next equal to 3 and is dropped.
    if (!last && next < 3) rgb[next] = (int)v;
    if (last && next == 2) rgb[2] = (int)v;
    ++next;
    digits.clear();
  };
  for (char c : t) {
    if (c >= '0' && c <= '9') digits.push_back(c);
    else store(false);
  }
  store(true);
  // Only the low byte of each component survives: 300 becomes 44 (300 - 256).
  return RGBColor(rgb[0] & 0xFF, rgb[1] & 0xFF, rgb[2] & 0xFF);
}

namespace {

// The frame count of the combo button's strip. SetFrameCounts and the mirroring in Run must agree
// on it.
constexpr int kComboFrames = 4;
constexpr int kMaxCaptionCoord = 4096;

// The elements read from an "Image" key with no extras: their section, where the model keeps
// them and the frames in their strip (0: the section's own "FrameCount", 3 when missing).
struct PlainElement {
  const char* section;
  // A pointer to member, used as m_.*slot, so one table drives both the reading in Run and the
  // frame counts in SetFrameCounts.
  std::unique_ptr<TDataSkinObject> TSkinModel::*slot;
  int frames;
};
constexpr PlainElement kPlainElements[] = {
    {"GroupBoxEdge", &TSkinModel::GroupBoxEdge, 2},
    {"Toolbars", &TSkinModel::Toolbars, 5},
    {"StatusBarEdges", &TSkinModel::StatusBarEdges, 3},
    {"SunkEdge", &TSkinModel::SunkEdge, 4},
    {"ExtraImages", &TSkinModel::ExtraImages, 5},
    {"Headerbar", &TSkinModel::Headerbar, 5},
    {"MenuItem", &TSkinModel::MenuItem, 5},
    {"MenuBackground", &TSkinModel::MenuBackground, 1},
    {"Scrollbar", &TSkinModel::Scrollbar, 23},
    {"HorzScroll", &TSkinModel::HorzScroll, 4},
    {"VertScroll", &TSkinModel::VertScroll, 4},
    {"HorzScrollThumb", &TSkinModel::HorzScrollThumb, 0},
    {"VertScrollThumb", &TSkinModel::VertScrollThumb, 0},
    {"Trackbar.ThumbHorz", &TSkinModel::TrackbarThumbHorz, 5},
    {"Trackbar.ThumbVert", &TSkinModel::TrackbarThumbVert, 5},
    {"Trackbar.ThumbLeft", &TSkinModel::TrackbarThumbLeft, 5},
    {"Trackbar.ThumbRight", &TSkinModel::TrackbarThumbRight, 5},
    {"Trackbar.ThumbUp", &TSkinModel::TrackbarThumbUp, 5},
    {"Trackbar.ThumbDown", &TSkinModel::TrackbarThumbDown, 5},
};

// One load: the archive, the ini and the model being filled.
class ModelLoader {
 public:
  // Sets the pixel budget from the archive's total size before any picture is decoded.
  ModelLoader(TSkinModel& m, const TSkinReader& r, const TQuickIni& i);
  // False when the skin's pictures went beyond the budget or the system could not make one.
  bool Run();

 private:
  std::string Str(const std::string& s, const std::string& k, const std::string& d = "") const {
    return ini_.ReadString(s, k, d);
  }
  int Int(const std::string& s, const std::string& k, int d) const { return ini_.ReadInteger(s, k, d); }
  // Sums of margins and offsets lay out bars, items and captions, so one near INT_MAX would
  // overflow there; no window is wider than this.
  static constexpr int kMaxExtent = 4096;
  // A margin: a width of the nine-part cut, never negative.
  int Margin(const std::string& s, const std::string& k, int d) const {
    return std::clamp(Int(s, k, d), 0, kMaxExtent);
  }
  // A signed offset (the caption text's shifts, the group-box label's): either way, as the
  // skin writes it, bounded by its size only.
  int Offset(const std::string& s, const std::string& k, int d) const {
    return std::clamp(Int(s, k, d), -kMaxExtent, kMaxExtent);
  }
  // A caption button's place: the layout adds it to window sizes and picture widths, and
  // either way it lies off any title bar beyond this.
  int Coord(const std::string& s, const std::string& k) const {
    return std::clamp(Int(s, k, 0), -kMaxCaptionCoord, kMaxCaptionCoord);
  }
  // A missing or blank key falls back to the skin's ButtonText. Run therefore reads the Colours
  // section before any element's colours.
  TColor ColourText(const std::string& s, const std::string& k) const {
    return ReadSkinColourText(Str(s, k), m_.ButtonText);
  }

  // Clears b when the key is blank, the name's extension is not ".bmp", or the archive has no such
  // member. Several keys naming one file reuse a single cached decode, which is charged to the
  // budget once.
  void ReadBitmap(const std::string& section, const std::string& key, TBitmap& b);
  // The decoded picture of member i (empty when it is no bitmap), decoded on first use.
  const TBitmap& Decoded(int member);
  void ReadMargins(TDataSkinObject& o, const std::string& s) const;
  void ReadColours(TDataSkinObject& o, const std::string& s) const;
  template <class T>
  void ReadElement(std::unique_ptr<T>& slot, const std::string& s, bool style = true);
  void ReadSecondImage(std::unique_ptr<TDataSkinBorder>& slot, const std::string& s, const std::string& key);
  void ReadBorders();
  void ReadSkinColours();
  void ReadCaptionButtons();
  void ReadButtons();
  void ReadTitle();
  void ReadProgress();
  void ReadMenuBar();
  void ReadGroupBox();
  void SetFrameCounts();
  void BuildComboImages();

  TSkinModel& m_;
  const TSkinReader& reader_;
  const TQuickIni& ini_;
  TStringList sections_;
  // Keyed by archive member. An entry is made even when decoding fails, so a bad file is tried
  // only once and afterwards yields its empty picture.
  std::map<int, std::unique_ptr<TBitmap>> decoded_;
  // Pixels that may still be decoded in this load.
  long long pixelsLeft_ = 0;
  // Once set, it stays set: every later decode is refused, even for a smaller picture that would
  // still fit.
  bool overBudget_ = false;
  // A picture the system could not make (memory): the skin would show blank elements.
  bool noPicture_ = false;
  // Notes a picture that should hold pixels and holds none.
  void Made(const TBitmap& b) {
    if (b.Empty()) noPicture_ = true;
  }
};

ModelLoader::ModelLoader(TSkinModel& m, const TSkinReader& r, const TQuickIni& i) : m_(m), reader_(r), ini_(i) {
  long long bytes = 0;
  for (int k = 0; k < reader_.Count(); ++k) bytes += reader_.Size(k);
  // The budget grows with the archive's size (kSkinPixelsPerByte per byte), but is never smaller
  // than kSkinPixelFloor.
  pixelsLeft_ = std::max(kSkinPixelFloor, kSkinPixelsPerByte * bytes);
}

const TBitmap& ModelLoader::Decoded(int member) {
  // operator[] creates an empty slot on the first request for a member.
  std::unique_ptr<TBitmap>& slot = decoded_[member];
  if (slot) return *slot;
  // The empty picture is stored before any check, so every early return leaves the cache holding
  // an empty picture for this member.
  slot = std::make_unique<TBitmap>();
  const std::string_view file = reader_.Member(member);
  // The header's size is weighed before the system decodes anything: a few bytes of
  // run-length code can stand for hundreds of megabytes.
  size_t offBits = 0;
  dib::Layout layout;
  if (!dib::FileBitsOffset(file, offBits) ||
      !dib::CheckInfo((const uint8_t*)file.data() + dib::kFileHeaderSize, offBits - dib::kFileHeaderSize,
                      file.size() - offBits, layout))
    return *slot;
  // Computed in long long: 1000 by 1000 charges 1 000 000 pixels.
  const long long pixels = (long long)layout.width * layout.height;
  if (overBudget_ || pixels > pixelsLeft_) {
    overBudget_ = true;
    return *slot;
  }
  // Charged before decoding, so a picture that then fails to load still uses up its share.
  pixelsLeft_ -= pixels;
  bool noSection = false;
  if (!slot->LoadFromBytes(file, noSection)) {
    slot->Clear();
    if (noSection) noPicture_ = true;
  }
  return *slot;
}

void ModelLoader::ReadBitmap(const std::string& section, const std::string& key, TBitmap& b) {
  // By characters: a GBK name may hold 0x5C as a trail byte.
  const std::string file = sys::ExtractFileName(Str(section, key));
  const int member = !file.empty() && sys::ExtractFileExt(file) == ".bmp" ? reader_.Find(file) : -1;
  if (member < 0) {
    b.Clear();
    return;
  }
  b.Share(Decoded(member));
}

// Each margin is clamped to 0..4096, so a negative value reads as 0 and 99999 reads as 4096.
void ModelLoader::ReadMargins(TDataSkinObject& o, const std::string& s) const {
  o.LeftWidth = Margin(s, "LeftWidth", 0);
  o.RightWidth = Margin(s, "RightWidth", 0);
  o.TopHeight = Margin(s, "TopHeight", 0);
  o.BottomHeight = Margin(s, "BottomHeight", 0);
}

// The three plain colours read as integers and are -1 when missing. The three "2" colours are text
// handled by ReadSkinColourText.
void ModelLoader::ReadColours(TDataSkinObject& o, const std::string& s) const {
  o.NormalColour = Int(s, "NormalColour", -1);
  o.MouseOverColour = Int(s, "MouseOverColour", -1);
  o.PressedColour = Int(s, "PressedColour", -1);
  o.NormalColour2 = ColourText(s, "NormalColour2");
  o.MouseOverColour2 = ColourText(s, "MouseOverColour2");
  o.PressedColour2 = ColourText(s, "PressedColour2");
}

template <class T>
void ModelLoader::ReadElement(std::unique_ptr<T>& slot, const std::string& s, bool style) {
  // The old element is dropped first, so a skin with no Image key leaves the slot null.
  slot.reset();
  if (Str(s, "Image").empty()) return;
  // The element is created whenever the Image key is non-blank, even if that file is missing from
  // the archive; it then has an empty Bitmap.
  slot = std::make_unique<T>(s);
  T& o = *slot;
  ReadBitmap(s, "Image", o.Bitmap);
  // Second-image elements pass false, which keeps the Style their constructor gives.
  if (style) o.Style = Int(s, "Style", 0);
  ReadMargins(o, s);
  o.Trans = Int(s, "Trans", 0);
  o.Tile = Int(s, "Tile", 0);
  ReadColours(o, s);
  // Only 0 and 1 are kept as positive tile modes: 2 or more becomes 0, while a negative value
  // stays as it is.
  if (o.Tile > 1) o.Tile = 0;
}

void ModelLoader::ReadSecondImage(std::unique_ptr<TDataSkinBorder>& slot, const std::string& s, const std::string& key) {
  ReadElement(slot, s, false);
  // Bitmap2 is read only when the element exists and the extra key is non-blank.
  if (slot && !Str(s, key).empty()) ReadBitmap(s, key, slot->Bitmap2);
}

// All four borders read from Personality, with keys prefixed by the border's name: Left reads
// "LeftTopHeight", "LeftBotHeight", "LeftFrame", "LeftStretch", "LeftTrans", and its picture from
// the key "Left".
void ModelLoader::ReadBorders() {
  const std::string p = "Personality";
  for (TDataSkinBorder* b : {m_.Left.get(), m_.Right.get(), m_.Top.get(), m_.Bottom.get()}) {
    const std::string& n = b->Name;
    if (b == m_.Left.get() || b == m_.Right.get()) {
      b->TopHeight = Margin(p, n + "TopHeight", 0);
      b->BottomHeight = Margin(p, n + "BotHeight", 0);
      b->LeftWidth = b->RightWidth = 0;
    } else {
      b->TopHeight = b->BottomHeight = 0;
      b->LeftWidth = Margin(p, n + "TopHeight", 0);
      b->RightWidth = Margin(p, n + "BotHeight", 0);
    }
    // A frame count of 0 or below becomes 1.
    b->FrameCount = std::max(1, Int(p, n + "Frame", 1));
    // Stretch and Trans default to 1 here, unlike the 0 that ReadElement uses.
    b->Tile = Int(p, n + "Stretch", 1);
    b->Trans = Int(p, n + "Trans", 1);
    ReadBitmap(p, n, b->Bitmap);
  }
}

void ModelLoader::ReadSkinColours() {
  const std::string c = "Colours";
  m_.WindowText = Int(c, "WindowText", clWindowText);
  m_.ButtonText = Int(c, "ButtonText", clBtnText);
  m_.ButtonFace = Int(c, "ButtonFace", clBtnFace);
  m_.ButtonHilight = Int(c, "ButtonHilight", clBtnHighlight);
  m_.ScrollbarColour = Int(c, "Scrollbar", clScrollBar);
  m_.Buttonlight = Int(c, "Buttonlight", clBtnHighlight);
  m_.HilightText = Int(c, "HilightText", clHighlightText);
  m_.ButtonShadow = Int(c, "ButtonShadow", clBtnShadow);
  m_.Hilight = Int(c, "Hilight", clHighlight);
  m_.ButtonDkShadow = Int(c, "ButtonDkShadow", cl3DDkShadow);
  // Defaults to the ButtonFace just read, so this line must stay after it.
  m_.Menubar = Int(c, "Menubar", m_.ButtonFace);
  m_.MenuBarText = Int(c, "MenuBarText", clMenuText);
  m_.Menu = Int(c, "Menu", clMenu);
  m_.TitleTextActive = Int(c, "TitleTextActive", clCaptionText);
  m_.MenuText = Int(c, "MenuText", clMenuText);
  m_.TitleTextNoActive = Int(c, "TitleTextNoActive", clInactiveCaptionText);
  // Rebuilt on each load from every section whose upper-cased name starts with COLOUR, except
  // COLOURS itself, in the order sections_ lists them. For example, "Colour1" adds its "color"
  // key.
  m_.ColourTable.clear();
  for (const auto& it : sections_) {
    std::string up = sys::UpperCase(it.text);
    if (up.rfind("COLOUR", 0) == 0 && up != "COLOURS") m_.ColourTable.push_back(Int(it.text, "color", clWindowText));
  }
  for (int i = 0; i < 10; ++i) m_.CustomColours[i] = Int("Customcolors", "Color" + std::to_string(i), clWhite);
}

void ModelLoader::ReadCaptionButtons() {
  m_.SysButtons.clear();
  std::vector<std::string> kept;
  for (const auto& it : sections_) {
    std::string up = sys::UpperCase(it.text);
    // These sections share the BUTTON prefix but describe other elements, not caption buttons.
    if (up == "BUTTONS" || up == "BUTTON.RADIO" || up == "BUTTON.CHECKBOX" || up == "BUTTON") continue;
    if (up.rfind("BUTTON", 0) != 0) continue;
    // A section whose Action is -1 is skipped unless Visibility is exactly 0. A missing Visibility
    // reads as -1, so it is skipped as well.
    if (Int(up, "Action", 0) == -1 && Int(up, "Visibility", -1) != 0) continue;
    // The section is stored, and later read, by its upper-cased name.
    kept.push_back(up);
  }
  for (const std::string& s : kept) {
    auto b = std::make_unique<TDataSkinSysButton>(s);
    b->Action = Int(s, "Action", 0);
    b->Align = Int(s, "Align", 0);
    b->Xcoord = Coord(s, "Xcoord");
    b->Ycoord = Coord(s, "Ycoord");
    b->Visibility = Int(s, "Visibility", 0);
    b->Visibility1 = Int(s, "Visibility1", b->Action == -1 ? -1 : 0);
    b->CombineOp = Int(s, "CombineOp", -1);
    b->FrameCount = Int(s, "frame", 0);
    ReadBitmap(s, "ButtonImage", b->Bitmap);
    // With no positive "frame" key, the count is guessed from the picture's shape. 54x18 gives a
    // ratio of 3.0 and so 3 frames; 108x18 gives 6.0 and so 6. A negative Action always gives 6.
    if (b->FrameCount <= 0) {
      b->FrameCount = 6;
      if (!b->Bitmap.Empty()) b->FrameCount = (double)b->Bitmap.Width() / b->Bitmap.Height() <= 3.8 ? 3 : 6;
      if (b->Action < 0) b->FrameCount = 6;
      // Actions 3 and 11 lose their picture only in this branch, that is, when no frame count was
      // given.
      if (b->Action == 3 || b->Action == 11) b->Bitmap.Clear();
    }
    m_.SysButtons.push_back(std::move(b));
  }
  TBitmap strip;
  ReadBitmap("MDICONTROLS", "Image", strip);
  // The MDICONTROLS strip holds 12 equal cells, and each of the three buttons takes 4 neighbouring
  // cells. A 192-wide strip gives w = 16, and button k = 1 copies x = 64..127.
  const int w = strip.Width() / 12;
  for (int k = 0; k < 3; ++k) {
    auto b = std::make_unique<TDataSkinSysButton>("MDICONTROLS");
    b->Action = 7 + k;
    // 100 is the Visibility that the menu bar's MDI-button painter and the caption button's hot
    // frame check for.
    b->Align = b->Visibility = b->Visibility1 = 100;
    b->FrameCount = 4;
    if (w > 0) {
      b->Bitmap.SetSize(4 * w, strip.Height());
      Made(b->Bitmap);
      BitBlt(b->Bitmap.Canvas().Handle(), 0, 0, 4 * w, strip.Height(), strip.SourceDC(), 4 * k * w, 0, SRCCOPY);
    }
    // With w = 16 the buttons sit at 60, 40 and 20.
    b->Xcoord = (3 - k) * (w + 4);  // also without a strip, where w is 0
    m_.SysButtons.push_back(std::move(b));
  }
}

// The picture key here is "Bitmap", not "Image", and no Style is read.
void ModelLoader::ReadButtons() {
  const std::string s = "Buttons";
  TDataSkinButton& b = *m_.Buttons;
  ReadMargins(b, s);
  b.Trans = Int(s, "Trans", 0);
  b.Tile = Int(s, "Tile", 0);
  ReadBitmap(s, "Bitmap", b.Bitmap);
  ReadBitmap(s, "CheckButton", b.CheckButton);
  ReadBitmap(s, "RadioButton", b.RadioButton);
  ReadColours(b, s);
  // 0 means "work it out from the picture" in SetFrameCounts.
  b.RadioButtonFrame = Int(s, "RadioButtonFrame", 0);
  b.CheckButtonFrame = Int(s, "CheckButtonFrame", 0);
  // These record whether each key was present, since ColourText's fallback to ButtonText hides a
  // missing key.
  b.HasNormalColour2 = !Str(s, "NormalColour2").empty();
  b.HasMouseOverColour2 = !Str(s, "MouseOverColour2").empty();
  b.HasPressedColour2 = !Str(s, "PressedColour2").empty();
}

void ModelLoader::ReadTitle() {
  const std::string p = "Personality";
  TDataSkinTitle& t = *m_.Title;
  ReadBitmap(p, "TextBack", t.Bitmap);
  // The margin fields hold the caption text's shifts and right clip, clamped as signed offsets.
  t.LeftWidth = Offset(p, "TextShift", 0);
  t.TopHeight = Offset(p, "TextShiftVert", 0);
  t.RightWidth = Offset(p, "TextRightClip", 0);
  t.BottomHeight = 0;
  t.TextAlignment = Int(p, "TextAlignment", 0);
  t.Textbackground = Int(p, "Textbackground", 0);
  t.TXTBackleft = Margin(p, "TXTBackleft", 0);
  t.TXTBackRight = Margin(p, "TXTBackRight", 0);
  t.FontHeight = Int("Fonts", "FontHeight", 14);
  // A colour is set only when all three of R, G and B are present and non-negative.
  // ActiveTextR=255 with no B leaves clNone.
  auto rgb = [&](const std::string& name, TColor& field) {
    int r = Int(p, name + "R", -1), g = Int(p, name + "G", -1), b = Int(p, name + "B", -1);
    if (r >= 0 && g >= 0 && b >= 0) field = RGBColor(r, g, b);
  };
  t.ActiveText = t.InActiveText = clNone;
  rgb("ActiveText", t.ActiveText);
  rgb("InActiveText", t.InActiveText);
}

void ModelLoader::ReadProgress() {
  const std::string s = "Progress";
  m_.Progress.reset();
  // Progress exists only when its Bitmap key is non-blank; its Chunk picture goes to Bitmap2, and
  // no colours are read.
  if (Str(s, "Bitmap").empty()) return;
  m_.Progress = std::make_unique<TDataSkinBorder>(s);
  TDataSkinBorder& o = *m_.Progress;
  ReadBitmap(s, "Bitmap", o.Bitmap);
  ReadBitmap(s, "Chunk", o.Bitmap2);
  o.Style = Int(s, "Style", 0);
  ReadMargins(o, s);
  o.Trans = Int(s, "Trans", 0);
  o.Tile = Int(s, "Tile", 0);
}

void ModelLoader::ReadMenuBar() {
  const std::string p = "Personality";
  m_.MenuBar.reset();
  if (Str(p, "menuBar").empty()) return;
  m_.MenuBar = std::make_unique<TDataSkinObject>("menuBar");
  TDataSkinObject& o = *m_.MenuBar;
  ReadBitmap(p, "menuBar", o.Bitmap);
  o.TopHeight = o.BottomHeight = 0;
  o.Tile = Int(p, "TileMenu", 0);
  // The side margins default to 1, not 0.
  o.LeftWidth = Margin(p, "TileLeftMenu", 1);
  o.RightWidth = Margin(p, "TileRightMenu", 1);
}

void ModelLoader::ReadGroupBox() {
  ReadElement(m_.GroupBox, "GroupBox");
  if (!m_.GroupBox) return;
  // The extra keys are read only when the group box exists, that is, when it has an Image key.
  m_.GroupBox->BackgroundAlignment = Int("GroupBox", "BackgroundAlignment", 0);
  m_.GroupBox->BackgroundLeftShift = Offset("GroupBox", "BackgroundLeftShift", 0);
  m_.GroupBox->BackgroundRightShift = Offset("GroupBox", "BackgroundRightShift", 0);
}

// Must run after every element has been read: `set` skips null slots, and counts read earlier are
// overwritten.
void ModelLoader::SetFrameCounts() {
  auto set = [](auto& element, int frames) {
    if (element) element->FrameCount = frames;
  };
  set(m_.Buttons, 5);
  set(m_.Title, 2);
  set(m_.Progress, 2);
  set(m_.MenuBar, 2);
  set(m_.Tabs, 5);
  set(m_.GroupBox, 1);
  set(m_.ComboButton, kComboFrames);
  set(m_.UpDownHorz, 8);
  set(m_.UpDownVert, 8);
  for (const PlainElement& e : kPlainElements)
    set(m_.*e.slot, e.frames ? e.frames : std::max(1, Int(e.section, "FrameCount", 3)));

  TDataSkinButton& b = *m_.Buttons;
  // A positive count from the ini is kept. Otherwise the cell width is 13 for pictures shorter
  // than 16, else 16, and the result is at least 4. A 104x13 picture gives 8; 48x16 gives 3,
  // raised to 4; an empty picture gives 4.
  auto boxFrames = [](int frames, const TBitmap& image) {
    if (frames > 0) return frames;
    const int frameWidth = image.Height() < 16 ? 13 : 16;
    return std::max(4, image.Width() / frameWidth);
  };
  b.RadioButtonFrame = boxFrames(b.RadioButtonFrame, b.RadioButton);
  b.CheckButtonFrame = boxFrames(b.CheckButtonFrame, b.CheckButton);
}

void ModelLoader::BuildComboImages() {
  if (!m_.SunkEdge || !m_.ComboButton) return;
  TDataSkinObject& edge = *m_.SunkEdge;
  TDataSkinBorder& button = *m_.ComboButton;
  // Width of the drop-down part: if the system reports 17, a is 19.
  const int a = GetSystemMetrics(SM_CXVSCROLL) + 2;
  constexpr int kCellW = 50, kCellH = 21;
  // One 50x21 cell for each SunkEdge frame.
  const int cells = std::max(1, edge.FrameCount);
  TBitmap strip(kCellW * cells, kCellH), cell(kCellW, kCellH);
  Made(strip);
  Made(cell);
  // noPicture_ is shared across the load, so any earlier failed picture also stops this
  // composition.
  if (noPicture_) return;
  HBRUSH magenta = CreateSolidBrush(kSkinKeyColour);
  RECT all{0, 0, strip.Width(), kCellH};
  FillRect(strip.Canvas().Handle(), &all, magenta);
  // With a = 19, the button part covers x 31..50 and the cleared interior covers 2..30 by 2..18,
  // so the edit area shows through as the key colour.
  const RECT whole{0, 0, kCellW, kCellH}, right{kCellW - a, 0, kCellW, kCellH}, inner{2, 2, 49 - a, 18};
  // Cell k uses frame k of the edge, the button and the extra images, and lands at x = (k-1)*50.
  for (int k = 1; k <= cells; ++k) {
    HDC dc = cell.Canvas().Handle();
    FillRect(dc, &whole, magenta);
    DrawNinePart(dc, whole, edge.Bitmap, false, false, edge.Trans != 0, edge.FrameCount, k, edge.Margins());
    DrawFrame(dc, right, button.Bitmap, true, button.FrameCount, k);
    if (m_.ExtraImages) DrawFrameCentred(dc, right, m_.ExtraImages->Bitmap, true, m_.ExtraImages->FrameCount, k);
    FillRect(dc, &inner, magenta);
    BitBlt(strip.Canvas().Handle(), (k - 1) * kCellW, 0, kCellW, kCellH, dc, 0, 0, SRCCOPY);
  }
  DeleteObject(magenta);
  // The button takes the unmirrored strip as a nine-part picture whose right margin, a+2, holds
  // the composed drop-down part unstretched.
  button.Style = 2;
  button.TopHeight = edge.TopHeight;
  button.BottomHeight = edge.BottomHeight;
  button.LeftWidth = 2;
  button.RightWidth = a + 2;
  button.Bitmap.Assign(strip);
  Made(button.Bitmap);
  // The sunk edge gets the mirrored strip, with its margins swapped to match.
  SkinMirrorBitmap(strip, cells);
  edge.Bitmap.Assign(strip);
  Made(edge.Bitmap);
  edge.LeftWidth = a + 2;
  edge.RightWidth = 2;
}

bool ModelLoader::Run() {
  // Sections are listed first because ReadSkinColours and ReadCaptionButtons scan them.
  ini_.ReadSections(sections_);
  m_.SkinName = Str("TitlebarSkin", "SkinName");
  ReadBorders();
  ReadSkinColours();
  ReadCaptionButtons();
  ReadButtons();
  ReadTitle();
  ReadProgress();
  ReadMenuBar();
  ReadGroupBox();
  ReadSecondImage(m_.Tabs, "Tabs", "Border");
  ReadSecondImage(m_.ComboButton, "ComboButton", "****");
  if (m_.ComboButton && !m_.ComboButton->Bitmap.Empty()) {
    // Bitmap2 is the picture mirrored over its kComboFrames frames. It is taken before
    // BuildComboImages replaces Bitmap.
    m_.ComboButton->Bitmap2.Assign(m_.ComboButton->Bitmap);
    Made(m_.ComboButton->Bitmap2);
    SkinMirrorBitmap(m_.ComboButton->Bitmap2, kComboFrames);
  }
  for (const PlainElement& e : kPlainElements) ReadElement(m_.*e.slot, e.section);
  ReadSecondImage(m_.UpDownHorz, "UpDown.Horz", "GlyphImage");
  ReadSecondImage(m_.UpDownVert, "UpDown.Vert", "GlyphImage");
  // SetFrameCounts precedes BuildComboImages, which relies on the edge's and the button's frame
  // counts.
  SetFrameCounts();
  BuildComboImages();
  // Files that are missing or cannot be decoded do not fail the load; only an exceeded budget or a
  // picture the system could not make does.
  return !overBudget_ && !noPicture_;
}

}  // namespace

// Writes straight into model, which is left partly filled when this returns false.
bool LoadSkinModel(TSkinModel& model, const TSkinReader& reader, const TQuickIni& ini) {
  return ModelLoader(model, reader, ini).Run();
}

bool LoadSkinModel(TSkinModel& model, std::string_view packed) {
  try {
    TSkinReader reader;
    if (!reader.Load(packed)) return false;
    // Without an ini member the text is empty, and every key takes its default.
    const int at = reader.FindLike(".ini");
    const std::string_view ini = at >= 0 ? reader.Member(at) : std::string_view();
    TQuickIni q;
    TSkinModel fresh;
    q.LoadFromStream(ini);
    // A fresh model is filled and swapped in only on success, so model keeps its previous contents
    // on any failure. A failed reader.Load returns false without the message.
    if (!LoadSkinModel(fresh, reader, q)) {
      ShowOldSkinFormat();
      return false;
    }
    std::swap(model, fresh);
    return true;
  } catch (const std::exception&) {  // memory ran out
    ShowOldSkinFormat();
    return false;
  }
}
