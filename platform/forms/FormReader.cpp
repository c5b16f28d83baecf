/*
 * Parses a text form description and builds the components it names under a root component. A
 * Lexer turns the text into tokens (identifiers, numbers, strings, hex blocks and single symbols),
 * each tagged with its line. A Reader walks nested "object … end" blocks: the outer block
 * configures the root, and each inner block creates a component through a class factory registered
 * by lowercased name. References to other components are held back and resolved after the whole
 * tree is read. Then published fields are checked, and each created component and finally the root
 * get Loaded.
 */
#include "platform/forms/FormReader.h"

#include <map>

#include "platform/forms/Controls.h"
#include "platform/forms/Properties.h"
#include "platform/rtl/Exception.h"
#include "platform/rtl/SysUtils.h"

namespace {

// A function-local static, so registrations made during static initialisation of other files still
// find the map built.
std::map<std::string, TComponentFactory>& Factories() {
  static std::map<std::string, TComponentFactory> f;
  return f;
}

// A description's syntax is ASCII. The C library's classifiers would ask the thread's locale
// for every character, and the picture blocks hold tens of thousands of them.
constexpr bool IsSpace(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }
constexpr bool IsDigit(char c) { return c >= '0' && c <= '9'; }
constexpr bool IsLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
constexpr bool IsLetterOrDigit(char c) { return IsLetter(c) || IsDigit(c); }
// The value of a hex digit, or -1.
constexpr int HexValue(char c) {
  // For example, 'b' gives 11 and 'g' gives -1, which the binary-block reader treats as an error.
  return IsDigit(c) ? c - '0' : (c >= 'a' && c <= 'f') ? c - 'a' + 10 : (c >= 'A' && c <= 'F') ? c - 'A' + 10 : -1;
}

enum class Tok { End, Ident, String, Number, Symbol, Binary };

struct Token {
  Tok kind = Tok::End;
  std::string text;  // identifier, string bytes (already code page 936), symbol, hex bytes
  int64_t number = 0;
  int line = 0;
};

class Lexer {
 public:
  explicit Lexer(const std::string& s) : s_(s) {}

  // The token's line is taken after blanks and comments are skipped, so it is the line the token
  // starts on.
  Token Next() {
    SkipBlanks();
    Token t;
    t.line = line_;
    if (p_ >= s_.size()) return t;
    char c = s_[p_];
    // Dots are part of an identifier, so "Font.Name" reaches ReadProperty as one path.
    if (IsLetter(c) || c == '_') {
      size_t b = p_;
      while (p_ < s_.size() && (IsLetterOrDigit(s_[p_]) || s_[p_] == '_' || s_[p_] == '.')) ++p_;
      t.kind = Tok::Ident;
      t.text = s_.substr(b, p_ - b);
      return t;
    }
    // A number token starts with a digit, '-' or '$' and runs on through letters and digits. Its
    // text is handed to StrToInt as a whole, and any conversion exception is turned into a
    // line-numbered failure.
    if (IsDigit(c) || c == '-' || c == '$') {
      size_t b = p_;
      ++p_;
      while (p_ < s_.size() && IsLetterOrDigit(s_[p_])) ++p_;
      t.kind = Tok::Number;
      t.text = s_.substr(b, p_ - b);
      try {
        t.number = sys::StrToInt(t.text);
      } catch (const Exception&) {
        Fail(t.line, "invalid number " + t.text);
      }
      return t;
    }
    // Adjacent quoted runs and #code parts join into one string: 'a'#13#10'b' gives a, CR, LF, b.
    // The text is collected as UTF-8 and converted once at the end.
    if (c == '\'' || c == '#') {
      t.kind = Tok::String;
      std::string utf8;
      while (p_ < s_.size() && (s_[p_] == '\'' || s_[p_] == '#')) {
        if (s_[p_] == '#') {
          size_t b = ++p_;
          while (p_ < s_.size() && IsDigit(s_[p_])) ++p_;
          if (b == p_) Fail(line_, "character code expected");
          utf8 += (char)std::stoi(s_.substr(b, p_ - b));
          continue;
        }
        ++p_;
        for (;;) {
          // A quoted run may not cross a line end, which also keeps line_ correct because string
          // bodies never count newlines.
          if (p_ >= s_.size() || s_[p_] == '\n') Fail(t.line, "unterminated string");
          if (s_[p_] == '\'') {
            // A doubled quote inside a run stands for one quote: 'It''s' gives It's.
            if (p_ + 1 < s_.size() && s_[p_ + 1] == '\'') {
              utf8 += '\'';
              p_ += 2;
              continue;
            }
            ++p_;
            break;
          }
          utf8 += s_[p_++];
        }
      }
      t.text = sys::Utf8ToAnsi(utf8);
      return t;
    }
    if (c == '{') {
      ++p_;
      std::string bytes;
      // Each byte takes two hex digits, so half the distance to '}' is an upper bound for the
      // reserve.
      if (size_t close = s_.find('}', p_); close != std::string::npos) bytes.reserve((close - p_) / 2);
      int nibble = -1;
      while (p_ < s_.size() && s_[p_] != '}') {
        char h = s_[p_++];
        // Hex blocks span many lines, so newlines are counted here while the token keeps the line
        // it started on.
        if (h == '\n') ++line_;
        if (IsSpace(h)) continue;
        int v = HexValue(h);
        if (v < 0) Fail(line_, "invalid binary data");
        if (nibble < 0) nibble = v;
        else {
          // Two digits make one byte: "0A 1F" gives bytes 0x0A and 0x1F. Whitespace may sit
          // between any digits.
          bytes += (char)(nibble * 16 + v);
          nibble = -1;
        }
      }
      // A missing '}' or an odd number of hex digits both end up here.
      if (p_ >= s_.size() || nibble >= 0) Fail(t.line, "unterminated binary data");
      ++p_;
      t.kind = Tok::Binary;
      t.text = bytes;
      return t;
    }
    t.kind = Tok::Symbol;
    t.text = std::string(1, c);
    ++p_;
    return t;
  }

  // Every parse error becomes an Exception whose message begins "line N: ". ReadProperty relies on
  // that prefix to avoid numbering a message twice.
  [[noreturn]] static void Fail(int line, const std::string& what) {
    throw Exception("line " + std::to_string(line) + ": " + what);
  }

 private:
  void SkipBlanks() {
    while (p_ < s_.size()) {
      char c = s_[p_];
      // The newline is counted before it is skipped. A "//" comment stops at the newline, so the
      // next pass through the loop still counts it.
      if (c == '\n') ++line_;
      if (IsSpace(c)) {
        ++p_;
      } else if (c == '/' && p_ + 1 < s_.size() && s_[p_ + 1] == '/') {
        while (p_ < s_.size() && s_[p_] != '\n') ++p_;
      } else {
        break;
      }
    }
  }
  const std::string& s_;
  size_t p_ = 0;
  int line_ = 1;
};

// A reference to a component by name, set on target once the whole tree exists, because the named
// component may be described later.
struct Fixup {
  TObject* target;
  std::string prop;
  std::string componentName;
  int line;
};

class Reader {
 public:
  Reader(TComponent* root, const std::string& text, const TPublishedTable& published)
      : root_(root), lex_(text), published_(published) {}

  // The order matters. Fixups run only after every component exists. The field check follows the
  // assignments made while reading. Loaded runs last, children in creation order before the root.
  void Run() {
    Advance();
    ReadObject(nullptr);
    if (tok_.kind != Tok::End) Lexer::Fail(tok_.line, "text after the last end");
    for (const auto& f : fixups_) {
      // A reference may name the root itself, which FindComponent on the root would not return.
      TComponent* c = sys::SameText(root_->Name(), f.componentName) ? root_ : root_->FindComponent(f.componentName);
      if (!c) Lexer::Fail(f.line, "component " + f.componentName + " not found");
      SetPropValue(f.target, f.prop, TPropValue(static_cast<TObject*>(c)));
    }
    // Every non-handler published entry must have matched some object name, otherwise the form
    // would keep a null field.
    for (const auto& e : published_)
      if (!e.IsHandler && !assigned_.count(sys::LowerCase(e.Name)))
        throw Exception("field " + e.Name + " has no component in the description");
    for (TComponent* c : created_) {
      c->SetLoading(false);
      c->Loaded();
    }
    root_->Loaded();
  }

 private:
  void Advance() { tok_ = lex_.Next(); }
  bool IsIdent(const char* word) const { return tok_.kind == Tok::Ident && sys::SameText(tok_.text, word); }
  void Expect(const char* sym) {
    if (tok_.kind != Tok::Symbol || tok_.text != sym) Lexer::Fail(tok_.line, std::string("'") + sym + "' expected");
    Advance();
  }
  std::string ExpectIdent(const char* what) {
    if (tok_.kind != Tok::Ident) Lexer::Fail(tok_.line, std::string(what) + " expected");
    std::string s = tok_.text;
    Advance();
    return s;
  }

  void ReadObject(TComponent* container) {
    if (!IsIdent("object")) Lexer::Fail(tok_.line, "'object' expected");
    int line = tok_.line;
    Advance();
    std::string name = ExpectIdent("component name");
    Expect(":");
    std::string cls = ExpectIdent("class name");
    TComponent* obj;
    if (!container) {
      // The outer block's class may be the root's own class or any ancestor of it.
      if (!root_->InheritsFrom(cls)) Lexer::Fail(line, "the description is of " + cls + ", not of " + root_->ClassName());
      obj = root_;
      obj->SetName(name);
    } else {
      auto it = Factories().find(sys::LowerCase(cls));
      if (it == Factories().end()) Lexer::Fail(line, "class " + cls + " not found");
      // Every created component is owned by the root, whatever block it is nested in, and stays in
      // loading state until Run ends.
      obj = it->second(root_);
      obj->SetLoading(true);
      obj->SetName(name);
      created_.push_back(obj);
      // Controls get a parent only when the enclosing object is a windowed control. Non-controls,
      // such as menu items, are attached through SetParentComponent instead.
      if (auto* ctl = dynamic_cast<TControl*>(obj)) {
        if (auto* parent = dynamic_cast<TWinControl*>(container)) ctl->SetParent(parent);
      } else {
        obj->SetParentComponent(container);
      }
      AssignField(name, obj, line);
    }
    while (!IsIdent("end")) {
      if (tok_.kind == Tok::End) Lexer::Fail(tok_.line, "'end' expected");
      if (IsIdent("object")) {
        ReadObject(obj);
        continue;
      }
      ReadProperty(obj);
    }
    Advance();
  }

  void AssignField(const std::string& name, TComponent* c, int line) {
    for (const auto& e : published_) {
      if (e.IsHandler || !sys::SameText(e.Name, name)) continue;
      if (!e.Assign(root_, c)) Lexer::Fail(line, "field " + name + " does not fit class " + c->ClassName());
      // Keys are lowercased, matching Run's lookup, because names compare case-insensitively.
      assigned_[sys::LowerCase(name)] = true;
    }
  }

  void ReadProperty(TObject* obj) {
    int line = tok_.line;
    std::string path = ExpectIdent("property name");
    Expect("=");
    TObject* target = obj;
    std::string prop = path;
    // "Items.Strings = ( ... )" names the list property itself.
    if (prop.size() > 8 && sys::SameText(prop.substr(prop.size() - 8), ".Strings")) prop.resize(prop.size() - 8);
    // "Font.Name": walk the object properties to the last part.
    for (size_t dot; (dot = prop.find('.')) != std::string::npos;) {
      std::string head = prop.substr(0, dot);
      if (!FindProperty(target, head)) Lexer::Fail(line, "property " + head + " does not exist in " + target->ClassName());
      TObject* next = GetObjectProp(target, head);
      if (!next) Lexer::Fail(line, "property " + head + " is not an object");
      target = next;
      prop = prop.substr(dot + 1);
    }
    const TPropInfo* info = FindProperty(target, prop);
    if (!info) Lexer::Fail(line, "property " + prop + " does not exist in " + target->ClassName());
    try {
      ReadValue(target, *info, line);
    } catch (const Exception& e) {
      std::string m = e.Message();
      // Messages from the lexer or from nested collection items already carry their own line and
      // are passed on unchanged. Errors from property setters get this property's line.
      if (m.rfind("line ", 0) == 0) throw;
      Lexer::Fail(line, m);
    }
  }

  void ReadValue(TObject* target, const TPropInfo& info, int line) {
    switch (tok_.kind) {
      case Tok::Number: {
        int64_t v = tok_.number;
        Advance();
        SetPropValue(target, info.Name, v);
        return;
      }
      case Tok::String: {
        std::string s = tok_.text;
        Advance();
        // Strings may be joined with '+', as in 'ab' + 'cd', which gives one value "abcd".
        while (tok_.kind == Tok::Symbol && tok_.text == "+") {
          Advance();
          if (tok_.kind != Tok::String) Lexer::Fail(tok_.line, "string expected after +");
          s += tok_.text;
          Advance();
        }
        SetPropValue(target, info.Name, s);
        return;
      }
      case Tok::Binary: {
        std::string bytes = tok_.text;
        Advance();
        SetPropValue(target, info.Name, bytes);
        return;
      }
      case Tok::Ident: {
        std::string id = tok_.text;
        Advance();
        // An identifier for an event names a published handler of the root. The handler's event
        // type must equal the property's type.
        if (info.Type == TPropType::Event) {
          for (const auto& e : published_) {
            if (!e.IsHandler || !sys::SameText(e.Name, id)) continue;
            if (e.EventType != info.EventType) Lexer::Fail(line, "handler " + id + " does not fit event " + info.Name);
            info.SetEvent(target, e.Make(root_));
            return;
          }
          Lexer::Fail(line, "handler " + id + " not found in " + root_->ClassName());
        }
        if (info.Type == TPropType::Boolean) {
          if (!sys::SameText(id, "True") && !sys::SameText(id, "False")) Lexer::Fail(line, "True or False expected");
          SetPropValue(target, info.Name, sys::SameText(id, "True"));
          return;
        }
        // An integer property accepts colour names, cursor names or charset names, tried in that
        // order. For example, crArrow is no colour, so it is matched as cursor -2.
        if (info.Type == TPropType::Integer) {
          TColor c;
          if (IdentToColor(id, c)) return SetPropValue(target, info.Name, (int64_t)c);
          // 1 is the "no match" value because 0 and negative numbers are real cursor values.
          if (int cursor = CursorIdent(id); cursor != 1) return SetPropValue(target, info.Name, (int64_t)cursor);
          if (int charset = CharsetIdent(id); charset >= 0) return SetPropValue(target, info.Name, (int64_t)charset);
          Lexer::Fail(line, "invalid value " + id);
        }
        // Object properties are only recorded here; Run sets them after the tree is complete.
        if (info.Type == TPropType::Object) {
          fixups_.push_back({target, info.Name, id, line});
          return;
        }
        // Any other identifier is passed on as text, leaving its meaning to the property setter.
        SetPropValue(target, info.Name, id);
        return;
      }
      case Tok::Symbol:
        // A set is "[a, b]" of identifiers. For example, "[fsBold, fsItalic]" yields two names
        // handed to the property as a list.
        if (tok_.text == "[") {
          Advance();
          std::vector<std::string> items;
          while (!(tok_.kind == Tok::Symbol && tok_.text == "]")) {
            items.push_back(ExpectIdent("set element"));
            if (tok_.kind == Tok::Symbol && tok_.text == ",") Advance();
            else if (!(tok_.kind == Tok::Symbol && tok_.text == "]")) Lexer::Fail(tok_.line, "',' or ']' expected");
          }
          Advance();
          SetPropValue(target, info.Name, items);
          return;
        }
        if (tok_.text == "<") {
          ReadCollection(target, info, line);
          return;
        }
        if (tok_.text == "(") {
          Advance();
          std::vector<std::string> items;
          while (!(tok_.kind == Tok::Symbol && tok_.text == ")")) {
            if (tok_.kind != Tok::String) Lexer::Fail(tok_.line, "string expected in list");
            items.push_back(tok_.text);
            Advance();
          }
          Advance();
          SetPropValue(target, info.Name, items);
          return;
        }
        break;
      default:
        break;
    }
    Lexer::Fail(line, "value expected for " + info.Name);
  }

  // "< item ... end item ... end >": each item is appended and its properties are read.
  void ReadCollection(TObject* target, const TPropInfo& info, int line) {
    // The property must be a collection with an AddItem hook. Each item is created through that
    // hook before its properties are read into it.
    if (info.Type != TPropType::Collection || !info.AddItem) Lexer::Fail(line, info.Name + " is not a collection");
    Advance();
    while (!(tok_.kind == Tok::Symbol && tok_.text == ">")) {
      if (!IsIdent("item")) Lexer::Fail(tok_.line, "'item' or '>' expected");
      Advance();
      TObject* item = info.AddItem(target);
      while (!IsIdent("end")) {
        if (tok_.kind == Tok::End) Lexer::Fail(tok_.line, "'end' expected");
        ReadProperty(item);
      }
      Advance();
    }
    Advance();
  }

  // Cursor names of the screen object; 1 means "not a cursor name".
  static int CursorIdent(const std::string& id) {
    static const std::pair<const char*, int> names[] = {
        {"crDefault", 0}, {"crArrow", -2}, {"crCross", -3}, {"crIBeam", -4}, {"crSizeNESW", -6}, {"crSizeNS", -7},
        {"crSizeNWSE", -8}, {"crSizeWE", -9}, {"crUpArrow", -10}, {"crHourGlass", -11}, {"crNo", -18},
        {"crAppStart", -19}, {"crHelp", -20}, {"crHandPoint", -21}, {"crSizeAll", -22}};
    for (const auto& n : names)
      if (sys::SameText(n.first, id)) return n.second;
    return 1;
  }

  // Character-set names of a font; -1 means "not a character-set name".
  static int CharsetIdent(const std::string& id) {
    static const std::pair<const char*, int> names[] = {
        {"ANSI_CHARSET", ANSI_CHARSET},     {"DEFAULT_CHARSET", DEFAULT_CHARSET},
        {"SYMBOL_CHARSET", SYMBOL_CHARSET}, {"GB2312_CHARSET", GB2312_CHARSET},
        {"CHINESEBIG5_CHARSET", CHINESEBIG5_CHARSET}, {"OEM_CHARSET", OEM_CHARSET}};
    for (const auto& n : names)
      if (sys::SameText(n.first, id)) return n.second;
    return -1;
  }

  TComponent* root_;
  Lexer lex_;
  const TPublishedTable& published_;
  Token tok_;
  std::vector<TComponent*> created_;
  std::map<std::string, bool> assigned_;
  std::vector<Fixup> fixups_;
};

}  // namespace

// Class names are stored lowercased so ReadObject finds them case-insensitively. Registering the
// same name again replaces the earlier factory.
void RegisterComponentClass(const std::string& className, TComponentFactory factory) {
  Factories()[sys::LowerCase(className)] = std::move(factory);
}

void ReadComponentDescription(TComponent* root, const std::string& text, const TPublishedTable& published) {
  try {
    Reader(root, text, published).Run();
  } catch (const Exception& e) {
    throw Exception("Error reading " + root->ClassName() + ": " + e.Message());
  }
}
