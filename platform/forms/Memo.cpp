/*
 * Multi-line edit controls: TCustomMemo holds the text, read-only flag, length limit and scroll
 * style, builds the window styles from them and turns EN_CHANGE into OnChange. TMemo makes that a
 * system edit window and TRichEdit a rich edit. Lines exist only as the caption joined with CR LF,
 * so Lines, SetLines and AppendLine each split or rebuild the whole text. TRichEdit loads its
 * library when its first window is made, raises the length limit and then gives the held text
 * again, and reads or sets the character format of the current selection. AppendText moves the
 * selection to the end, formats it, then replaces it with the text.
 */
#include "platform/forms/Memo.h"

#include <richedit.h>

#include <cstring>

#include "platform/forms/FormReader.h"
#include "platform/forms/Properties.h"
#include "platform/rtl/Exception.h"
#include "platform/rtl/SysUtils.h"

// ---------------------------------------------------------------- TCustomMemo

TCustomMemo::TCustomMemo(TComponent* owner) : TCustomEdit(owner) {
  RegisterMemos();
  width_ = 185;
  height_ = 89;
  color_ = clWindow;
  tabStop_ = true;
}

void TCustomMemo::CreateParams(TCreateParams& p) {
  // TWinControl's parameters are used directly, skipping TCustomEdit's, so only the styles chosen
  // here apply.
  TWinControl::CreateParams(p);
  // Without word wrap the edit scrolls sideways (ES_AUTOHSCROLL); with it, long lines wrap at the
  // window's edge.
  p.Style |= ES_MULTILINE | ES_WANTRETURN | (readOnly_ ? ES_READONLY : 0) | (wordWrap_ ? 0 : ES_AUTOHSCROLL) | ES_AUTOVSCROLL;
  if (scrollBars_ == TScrollStyle::ssVertical || scrollBars_ == TScrollStyle::ssBoth) p.Style |= WS_VSCROLL;
  if (scrollBars_ == TScrollStyle::ssHorizontal || scrollBars_ == TScrollStyle::ssBoth) p.Style |= WS_HSCROLL;
  p.ExStyle |= WS_EX_CLIENTEDGE;
}

void TCustomMemo::CreateHandleDone() {
  // A MaxLength of 0 leaves the window's default limit in place.
  if (maxLength_) SendMessageA(handle_, EM_LIMITTEXT, maxLength_, 0);
}

TStringList TCustomMemo::Lines() const {
  TStringList l;
  // The caption is split afresh on every call; changing the returned list does not change the
  // memo.
  l.SetText(Caption());
  return l;
}

void TCustomMemo::SetLines(const std::vector<std::string>& lines) {
  std::string t;
  // Lines are joined with CR LF and no trailing break, so {"a", "b"} becomes "a\r\nb".
  for (size_t i = 0; i < lines.size(); ++i) t += (i ? "\r\n" : "") + lines[i];
  SetCaption(t);
}

void TCustomMemo::AppendLine(const std::string& line) {
  std::string t = Caption();
  // The whole text is read and written back, so each append costs the length of the text so far.
  SetCaption(t.empty() ? line : t + "\r\n" + line);
}

void TCustomMemo::SetReadOnly(bool v) {
  readOnly_ = v;
  if (handle_) SendMessageA(handle_, EM_SETREADONLY, v, 0);
}

void TCustomMemo::SetMaxLength(int n) {
  maxLength_ = n;
  if (handle_) SendMessageA(handle_, EM_LIMITTEXT, n, 0);
}

int TCustomMemo::SelStart() const {
  DWORD s = 0, e = 0;
  // Without a window both ends stay 0, so SelStart and SelLength report 0.
  if (handle_) SendMessageA(handle_, EM_GETSEL, (WPARAM)&s, (LPARAM)&e);
  return (int)s;
}

int TCustomMemo::SelLength() const {
  DWORD s = 0, e = 0;
  if (handle_) SendMessageA(handle_, EM_GETSEL, (WPARAM)&s, (LPARAM)&e);
  return (int)(e - s);
}

void TCustomMemo::SetSelStart(int pos) {
  if (handle_) SendMessageA(handle_, EM_SETSEL, pos, pos);
}

void TCustomMemo::SetSelLength(int len) {
  int s = SelStart();
  // The selection runs from the current start: start 4 and length 3 select 4 to 7.
  if (handle_) SendMessageA(handle_, EM_SETSEL, s, s + len);
}

void TCustomMemo::SelectAll() {
  // An end of -1 selects through the last character.
  if (handle_) SendMessageA(handle_, EM_SETSEL, 0, -1);
}

void TCustomMemo::ScrollToEnd() {
  if (handle_) SendMessageA(handle_, WM_VSCROLL, SB_BOTTOM, 0);
}

void TCustomMemo::WndProc(TMessage& m) {
  // EN_CHANGE stops here after OnChange; every other message goes to TWinControl.
  if (m.Msg == CN_COMMAND && HIWORD(m.WParam) == EN_CHANGE) {
    if (OnChange) OnChange(this);
    return;
  }
  TWinControl::WndProc(m);
}

TMemo::TMemo(TComponent* owner) : TCustomMemo(owner) {}

void TMemo::CreateParams(TCreateParams& p) {
  TCustomMemo::CreateParams(p);
  p.ClassName = "EDIT";
}

// ---------------------------------------------------------------- TRichEdit

namespace {
// The rich edit class and the libraries behind it are loaded with the first rich edit window,
// not at start-up: the login window has none. Kept loaded for the rest of the run.
void LoadRichEditClass() {
  // The function-local static loads the library once; a failed load stays null, so every later
  // call throws again without retrying.
  static HMODULE library = LoadLibraryA("riched20.dll");
  if (!library) throw Exception("TRichEdit: riched20.dll cannot be loaded (error " + sys::IntToStr(GetLastError()) + ")");
}
}  // namespace

TRichEdit::TRichEdit(TComponent* owner) : TCustomMemo(owner) {}

void TRichEdit::CreateParams(TCreateParams& p) {
  // The library is loaded before the rich edit class name is used to make the window.
  LoadRichEditClass();
  TCustomMemo::CreateParams(p);
  p.ClassName = RICHEDIT_CLASSA;
}

void TRichEdit::CreateHandleDone() {
  TCustomMemo::CreateHandleDone();
  // A rich edit sends EN_CHANGE only when its event mask asks for it, and OnChange depends on that
  // notification.
  SendMessageA(handle_, EM_SETEVENTMASK, 0, ENM_CHANGE);
  // With MaxLength 0 the limit is raised to a large fixed value instead of the default.
  SendMessageA(handle_, EM_EXLIMITTEXT, 0, maxLength_ ? maxLength_ : 0x7FFFFFF0);
  // A text given before the window was made went in under the default limit of 32K.
  if (!caption_.empty()) SetWindowTextA(handle_, caption_.c_str());
}

static CHARFORMATA ToCharFormat(const TTextAttributes& a) {
  CHARFORMATA cf{};
  cf.cbSize = sizeof cf;
  cf.dwMask = CFM_FACE | CFM_SIZE | CFM_COLOR | CFM_BOLD | CFM_ITALIC | CFM_UNDERLINE | CFM_STRIKEOUT | CFM_CHARSET;
  // At most LF_FACESIZE - 1 characters are copied, and the zeroed structure keeps the last byte as
  // the terminator.
  strncpy(cf.szFaceName, a.Name.c_str(), LF_FACESIZE - 1);
  // Points become twips: 10 pt gives a yHeight of 200.
  cf.yHeight = a.Size * 20;
  cf.crTextColor = ColorToRGB(a.Color);
  // Every format set here uses the GB2312 character set, whatever the font.
  cf.bCharSet = GB2312_CHARSET;
  cf.dwEffects = ((a.Style & fsBold) ? CFE_BOLD : 0) | ((a.Style & fsItalic) ? CFE_ITALIC : 0) |
                 ((a.Style & fsUnderline) ? CFE_UNDERLINE : 0) | ((a.Style & fsStrikeOut) ? CFE_STRIKEOUT : 0);
  return cf;
}

TTextAttributes TRichEdit::SelAttributes() const {
  TTextAttributes a;
  if (!handle_) return a;
  CHARFORMATA cf{};
  cf.cbSize = sizeof cf;
  SendMessageA(handle_, EM_GETCHARFORMAT, SCF_SELECTION, (LPARAM)&cf);
  a.Name = cf.szFaceName;
  // Twips become points, truncated: 205 gives 10.
  a.Size = cf.yHeight / 20;
  // Only the low 24 bits of the colour are kept.
  a.Color = (TColor)(cf.crTextColor & 0xFFFFFF);
  a.Style = ((cf.dwEffects & CFE_BOLD) ? fsBold : 0) | ((cf.dwEffects & CFE_ITALIC) ? fsItalic : 0) |
            ((cf.dwEffects & CFE_UNDERLINE) ? fsUnderline : 0) | ((cf.dwEffects & CFE_STRIKEOUT) ? fsStrikeOut : 0);
  return a;
}

void TRichEdit::SetSelAttributes(const TTextAttributes& a) {
  CHARFORMATA cf = ToCharFormat(a);
  // Applies to the current selection, or to the caret's insertion point when nothing is selected.
  SendMessageA(Handle(), EM_SETCHARFORMAT, SCF_SELECTION, (LPARAM)&cf);
}

int TRichEdit::TextLength() const {
  // Without a window, the byte length of the held text is returned.
  if (!handle_) return (int)caption_.size();
  GETTEXTLENGTHEX q{GTL_NUMCHARS | GTL_PRECISE, CP_ACP};
  return (int)SendMessageA(handle_, EM_GETTEXTLENGTHEX, (WPARAM)&q, 0);
}

std::string TRichEdit::Caption() const {
  if (!handle_) return caption_;
  int chars = TextLength();
  // The buffer allows four bytes for each character plus 16: 100 characters give 416 bytes.
  std::string buf((size_t)chars * 2 + 2 * (size_t)chars + 16, '\0');  // room for CR LF and double bytes
  GETTEXTEX q{};
  q.cb = (DWORD)buf.size();
  q.flags = GT_USECRLF;
  q.codepage = CP_ACP;
  LRESULT n = SendMessageA(handle_, EM_GETTEXTEX, (WPARAM)&q, (LPARAM)buf.data());
  // The string is cut to the count of bytes the control reports copied, or to empty when it
  // reports none.
  buf.resize(n > 0 ? (size_t)n : 0);
  return buf;
}

void TRichEdit::SetSelText(const std::string& text) {
  // A read-only rich edit refuses replacements, but code still writes into it.
  HWND h = Handle();
  // The control takes a C string: whatever followed a zero byte would be lost.
  const std::string whole = sys::BlankZeroBytes(text);
  // The read-only flag is lifted only around the replacement and restored straight after it.
  if (readOnly_) SendMessageA(h, EM_SETREADONLY, FALSE, 0);
  SendMessageA(h, EM_REPLACESEL, FALSE, (LPARAM)whole.c_str());
  if (readOnly_) SendMessageA(h, EM_SETREADONLY, TRUE, 0);
}

void TRichEdit::AppendText(const std::string& text, const TTextAttributes& a, bool scrollToEnd) {
  HWND h = Handle();
  int end = TextLength();
  // An empty selection at the end is formatted first, so the inserted text takes the given
  // attributes.
  SendMessageA(h, EM_SETSEL, end, end);
  SetSelAttributes(a);
  SetSelText(text);
  if (scrollToEnd) ScrollToEnd();
}

// ---------------------------------------------------------------- registration

void RegisterMemos() {
  // Runs once per process; later calls return at once.
  static bool done = false;
  if (done) return;
  done = true;
  RegisterControlProperties();
  using M = TCustomMemo;
  const std::vector<std::string> scrolls = {"ssNone", "ssHorizontal", "ssVertical", "ssBoth"};
  RegisterProperties(M::StaticClass(), {
      MakeProp<M>("Lines", TPropType::StringList,
                  [](const M* m) {
                    std::vector<std::string> v;
                    // Lines() splits the caption into a fresh copy, and only its texts are
                    // streamed.
                    for (const auto& it : m->Lines()) v.push_back(it.text);
                    return v;
                  },
                  [](M* m, const TPropValue& v) { m->SetLines(std::get<std::vector<std::string>>(v)); }),
      BoolProperty("ReadOnly", &M::ReadOnly, &M::SetReadOnly),
      BoolProperty("WordWrap", &M::WordWrap, &M::SetWordWrap),
      IntProperty("MaxLength", &M::MaxLength, &M::SetMaxLength),
      EnumProperty("ScrollBars", scrolls, &M::ScrollBars, &M::SetScrollBars),
      EventProp("OnChange", &M::OnChange),
  });
  // Both memo classes register for streaming; their shared properties were registered on
  // TCustomMemo above.
  RegisterComponentClass<TMemo>();
  RegisterComponentClass<TRichEdit>();
}
