/*
 * Turns form text into a TFormObject tree and prints such a tree back as text. The parser holds
 * one token of lookahead: each parse method expects its first token to be current already and
 * leaves the token behind its construct current, so the methods chain without backing up.
 * ParseFormText reads the root object, which recurses into children and values, and then insists
 * that nothing follows it. Malformed input leaves through Fail as an EParserError, so no partial
 * tree is returned. Printing recurses the same way, from objects to properties to values, into one
 * output string, passing the indentation down.
 */
#include "vcl/FormText.h"

#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>

#include "rtl/SysUtils.h"
#include "vcl/Consts.h"

namespace korvan {

namespace {

String LineError(const String& what, Integer line) {
  char buf[64];
  std::snprintf(buf, sizeof buf, " on line %d", int(line));
  return what + buf;
}

enum class Tok { End, Ident, String, Integer, Float, Symbol };

// Recursive descent parser and scanner in one. Next moves to the next token and the Parse methods
// decide on it; all of them share the scanner fields at the end of the class. An instance is of no
// further use after a failure, since its position and nesting count are not restored.
class Parser {
 public:
  // Reads the first token, because ParseObject looks at the current token before it calls Next.
  explicit Parser(const String& text) : s_(text) { Next(); }

  // `level`: how many objects enclose this one.
  TFormObject ParseObject(Integer level = 0) {
    TFormObject obj;
    obj.Line = line_;
    if (!IsIdent("object") && !IsIdent("inherited") && !IsIdent("inline"))
      Fail("'object' expected");
    // The root is level 0, so 100 levels below it are accepted and an object at level 101 is
    // refused before its properties or children are read.
    if (level > MaxFormNesting) Fail(Format(vcl_consts::SNestingTooDeep, {MaxFormNesting}));
    obj.Keyword = Lower(text_);
    Next();
    // Whether this identifier is a name or a class is known once the next token is seen: "object
    // Panel1: TPanel" has both, "object TPanel" leaves Name empty.
    String first = ExpectIdent();
    if (IsSymbol(':')) {
      Next();
      obj.Name = first;
      obj.ClassName = ExpectIdent();
    } else {
      obj.ClassName = first;
    }
    if (IsSymbol('[')) {  // creation order index of inherited children: accepted and ignored
      Next();
      if (tok_ != Tok::Integer) Fail(vcl_consts::SNumberExpected);
      Next();
      ExpectSymbol(']');
    }
    // Properties and child objects may alternate in the text, but they go into separate vectors,
    // so their order relative to each other is not kept. The keywords are tested first, which
    // means a property cannot be called end, object, inherited or inline.
    for (;;) {
      if (tok_ == Tok::End) Fail(vcl_consts::SUnexpectedEnd);
      if (IsIdent("end")) { Next(); break; }
      if (IsIdent("object") || IsIdent("inherited") || IsIdent("inline")) {
        obj.Children.push_back(ParseObject(level + 1));
        continue;
      }
      obj.Properties.push_back(ParseProperty());
    }
    return obj;
  }

  // Called after ParseObject; a second object or stray token behind the root's "end" is refused
  // here.
  void ExpectEnd() {
    if (tok_ != Tok::End) Fail("End of file expected");
  }

 private:
  TFormProperty ParseProperty() {
    TFormProperty p;
    p.Line = line_;
    p.Name = ExpectIdent();
    // A dotted name is kept as one string, "Font.Name", and blanks around the dots are dropped.
    while (IsSymbol('.')) {
      Next();
      p.Name += "." + ExpectIdent();
    }
    ExpectSymbol('=');
    p.Value = ParseValue();
    return p;
  }

  // Values that begin with a number, string or identifier return from inside the switch; those
  // that begin with a symbol are told apart below it. The line is taken before anything is
  // consumed, so a value spread over several lines carries the line it starts on.
  TFormValue ParseValue() {
    TFormValue v;
    v.Line = line_;
    switch (tok_) {
      case Tok::End:
        // Fail does not return, so this case cannot run on into the next one.
        Fail(vcl_consts::SUnexpectedEnd);
      case Tok::Integer:
        v.Kind = TFormValueKind::Integer;
        v.IntValue = int_;
        Next();
        return v;
      case Tok::Float:
        v.Kind = TFormValueKind::Float;
        v.FloatValue = float_;
        Next();
        return v;
      case Tok::String: {
        v.Kind = TFormValueKind::String;
        v.Text = text_;
        Next();
        // Long strings are split with +, also across lines: 'ab' + 'cd' gives abcd. Each operand
        // has to be a string token.
        while (IsSymbol('+')) {
          Next();
          if (tok_ != Tok::String) Fail(vcl_consts::SStringExpected);
          v.Text += text_;
          Next();
        }
        return v;
      }
      case Tok::Ident: {
        v.Kind = TFormValueKind::Ident;
        v.Text = text_;
        Next();
        while (IsSymbol('.')) {
          Next();
          v.Text += "." + ExpectIdent();
        }
        return v;
      }
      case Tok::Symbol:
        break;
    }
    // The scanner takes a minus into the number when a digit follows directly, so what arrives
    // here is "- 5", "+5" or "-$FF", the last giving -255.
    if (IsSymbol('-') || IsSymbol('+')) {  // a sign separated from its number
      bool neg = IsSymbol('-');
      Next();
      if (tok_ == Tok::Integer) {
        // The least integer has no negation: written so, it is refused as out of range.
        if (neg && int_ == std::numeric_limits<Int64>::min()) IntegerValue("-" + IntToStr(int_));
        v.Kind = TFormValueKind::Integer;
        v.IntValue = neg ? -int_ : int_;
      }
      else if (tok_ == Tok::Float) { v.Kind = TFormValueKind::Float; v.FloatValue = neg ? -float_ : float_; }
      else Fail(vcl_consts::SNumberExpected);
      Next();
      return v;
    }
    if (IsSymbol('[')) {
      v.Kind = TFormValueKind::Set;
      Next();
      // An empty set is allowed, but a comma must be followed by another identifier, so "[a,]" is
      // refused.
      if (!IsSymbol(']')) {
        for (;;) {
          v.SetItems.push_back(ExpectIdent());
          if (IsSymbol(']')) break;
          ExpectSymbol(',');
        }
      }
      Next();
      return v;
    }
    // valueLevel_ counts the lists and collections already open, so the 100th is accepted and the
    // 101st refused. Being a field, the count also carries through the properties of collection
    // items, where ParseValue is entered again by way of ParseProperty.
    if ((IsSymbol('(') || IsSymbol('<')) && valueLevel_ == MaxFormNesting)
      Fail(Format(vcl_consts::SValueNestingTooDeep, {MaxFormNesting}));
    if (IsSymbol('(')) {
      v.Kind = TFormValueKind::List;
      Next();
      // List elements have no separator. A text that ends inside the list cannot keep this loop
      // running, because ParseValue fails on the End token.
      ++valueLevel_;
      while (!IsSymbol(')')) v.Items.push_back(ParseValue());
      --valueLevel_;
      Next();
      return v;
    }
    if (IsSymbol('<')) {
      v.Kind = TFormValueKind::Collection;
      Next();
      ++valueLevel_;
      while (!IsSymbol('>')) {
        if (!IsIdent("item")) Fail("'item' expected");
        TFormCollectionItem item;
        item.Line = line_;
        Next();
        if (IsSymbol('[')) {  // explicit item index: accepted and ignored
          Next();
          Next();
          ExpectSymbol(']');
        }
        while (!IsIdent("end")) {
          if (tok_ == Tok::End) Fail(vcl_consts::SUnexpectedEnd);
          item.Properties.push_back(ParseProperty());
        }
        Next();
        v.CollectionItems.push_back(std::move(item));
      }
      --valueLevel_;
      Next();
      return v;
    }
    if (IsSymbol('{')) {
      v.Kind = TFormValueKind::Binary;
      // The bytes are read past the tokenizer, which would take digits such as 1E2 for a float.
      // The current token is still '{' afterwards, hence the Next that follows.
      v.Text = ReadBinary();
      Next();
      return v;
    }
    Fail(vcl_consts::SInvalidPropertyValue);
  }

  // Reads hex digits up to '}' directly from the text (the scanner stands on '{').
  String ReadBinary() {
    // Digits pair up regardless of the blanks and line breaks between them: "4A 6F" and "4 A6F"
    // both give the bytes 0x4A 0x6F. half holds a first digit waiting for its partner, or -1, and
    // an odd number of digits is refused at the end. Line breaks are counted here because
    // SkipBlanks does not see them.
    String bytes;
    int half = -1;
    for (;;) {
      if (pos_ >= s_.size()) Fail(vcl_consts::SUnexpectedEnd);
      char c = s_[pos_++];
      if (c == '}') break;
      if (c == '\n') { ++line_; continue; }
      if (c == ' ' || c == '\t' || c == '\r') continue;
      int d;
      if (c >= '0' && c <= '9') d = c - '0';
      else if (c >= 'A' && c <= 'F') d = c - 'A' + 10;
      else if (c >= 'a' && c <= 'f') d = c - 'a' + 10;
      else Fail(vcl_consts::SInvalidBinary);
      if (half < 0) half = d;
      else { bytes += char(half * 16 + d); half = -1; }
    }
    if (half >= 0) Fail(vcl_consts::SInvalidBinary);
    return bytes;
  }

  // Marked noreturn so that callers need no return statement or else branch behind it. The line
  // reported is the one the scanner has reached, which is that of the current token.
  [[noreturn]] void Fail(const String& what) { throw EParserError(LineError(what, line_)); }
  // An integer token's value: one outside 64 bits is refused with the conversion's message
  // rather than cut to the nearest bound.
  Int64 IntegerValue(const String& text) {
    try {
      return StrToInt64(text);
    } catch (const EConvertError& e) {
      // Rethrown as a parser error so that the message gains the line number.
      Fail(e.Message());
    }
  }

  static String Lower(const String& s) {
    String r = s;
    for (char& c : r) if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
    return r;
  }
  // Keywords match in any letter case. The word passed in must be lower case, since the token
  // alone is folded.
  bool IsIdent(const char* word) const { return tok_ == Tok::Ident && Lower(text_) == word; }
  bool IsSymbol(char c) const { return tok_ == Tok::Symbol && sym_ == c; }
  String ExpectIdent() {
    if (tok_ != Tok::Ident) Fail(tok_ == Tok::End ? vcl_consts::SUnexpectedEnd : vcl_consts::SIdentifierExpected);
    // Copied before Next, which clears text_.
    String r = text_;
    Next();
    return r;
  }
  void ExpectSymbol(char c) {
    if (tok_ == Tok::End) Fail(vcl_consts::SUnexpectedEnd);
    if (!IsSymbol(c)) Fail(String("'") + c + "' expected");
    Next();
  }

  // Skips blanks and // comments up to the next token. A comment stops in front of its line break,
  // so the break is counted by the first branch and line_ stays right.
  void SkipBlanks() {
    while (pos_ < s_.size()) {
      char c = s_[pos_];
      if (c == '\n') { ++line_; ++pos_; }
      else if (c == ' ' || c == '\t' || c == '\r') ++pos_;
      else if (c == '/' && pos_ + 1 < s_.size() && s_[pos_ + 1] == '/') {
        while (pos_ < s_.size() && s_[pos_] != '\n') ++pos_;
      } else break;
    }
  }

  // Scans one token into tok_ and the field belonging to its kind. int_, float_ and sym_ keep old
  // values when another kind is read, so they mean something just while tok_ says so. A character
  // that starts no other token becomes a one-character Symbol, and whoever finds it unexpected
  // rejects it.
  void Next() {
    SkipBlanks();
    text_.clear();
    if (pos_ >= s_.size()) { tok_ = Tok::End; return; }
    char c = s_[pos_];
    // The cast matters: the ctype functions are undefined for negative values, which bytes of 0x80
    // and above have where char is signed.
    if (std::isalpha(static_cast<unsigned char>(c)) || c == '_') {
      size_t b = pos_;
      while (pos_ < s_.size() && (std::isalnum(static_cast<unsigned char>(s_[pos_])) || s_[pos_] == '_')) ++pos_;
      text_ = s_.substr(b, pos_ - b);
      tok_ = Tok::Ident;
      return;
    }
    if (c == '\'' || c == '#') { ScanString(); return; }
    if (c == '$') {
      ++pos_;
      size_t b = pos_;
      while (pos_ < s_.size() && std::isxdigit(static_cast<unsigned char>(s_[pos_]))) ++pos_;
      if (b == pos_) Fail(vcl_consts::SNumberExpected);
      int_ = IntegerValue("$" + s_.substr(b, pos_ - b));
      tok_ = Tok::Integer;
      return;
    }
    // A minus belongs to the number when a digit follows it; otherwise it is left as a symbol for
    // ParseValue.
    if (std::isdigit(static_cast<unsigned char>(c)) ||
        (c == '-' && pos_ + 1 < s_.size() && std::isdigit(static_cast<unsigned char>(s_[pos_ + 1])))) {
      size_t b = pos_;
      if (c == '-') ++pos_;
      bool isFloat = false;
      // A dot or an exponent letter is taken when what follows continues a number, so 1.5E-3 is
      // one token while the dot in "12.x" stays outside it.
      while (pos_ < s_.size()) {
        char d = s_[pos_];
        if (std::isdigit(static_cast<unsigned char>(d))) ++pos_;
        else if (d == '.' && pos_ + 1 < s_.size() && std::isdigit(static_cast<unsigned char>(s_[pos_ + 1]))) { isFloat = true; ++pos_; }
        else if ((d == 'e' || d == 'E') && pos_ + 1 < s_.size() &&
                 (std::isdigit(static_cast<unsigned char>(s_[pos_ + 1])) || s_[pos_ + 1] == '+' || s_[pos_ + 1] == '-')) {
          isFloat = true;
          pos_ += 2;
        } else break;
      }
      String num = s_.substr(b, pos_ - b);
      // Float suffixes of the format: s (single), c (currency), d (date).
      if (pos_ < s_.size() && (s_[pos_] == 's' || s_[pos_] == 'c' || s_[pos_] == 'd' || s_[pos_] == 'S' ||
                               s_[pos_] == 'C' || s_[pos_] == 'D')) {
        // The suffix turns even a whole number into a float: 12s reads as 12.0. It is stepped over
        // after num was cut out, so the conversion does not see it.
        isFloat = true;
        ++pos_;
      }
      if (isFloat) { float_ = std::strtod(num.c_str(), nullptr); tok_ = Tok::Float; }
      else { int_ = IntegerValue(num); tok_ = Tok::Integer; }
      return;
    }
    sym_ = c;
    tok_ = Tok::Symbol;
    ++pos_;
  }

  // Reads one string literal made of quoted runs and # codes that touch each other, such as
  // 'a'#13#10'b'. A blank ends the literal; pieces beyond it are joined by + in ParseValue.
  void ScanString() {
    String out;
    uint32_t pendingHigh = 0;
    // A high surrogate that no low one follows directly cannot be encoded and is replaced by
    // U+FFFD.
    auto flushHigh = [&]() {
      if (pendingHigh) { AppendUtf8(out, 0xFFFD); pendingHigh = 0; }
    };
    for (;;) {
      if (pos_ >= s_.size()) break;
      char c = s_[pos_];
      if (c == '\'') {
        flushHigh();
        ++pos_;
        for (;;) {
          // A quoted run has to close on its own line, so a missing quote is reported where it
          // happened instead of swallowing the lines below.
          if (pos_ >= s_.size() || s_[pos_] == '\n' || s_[pos_] == '\r') Fail(vcl_consts::SInvalidString);
          if (s_[pos_] == '\'') {
            // A doubled quote stands for one: 'It''s' reads as It's.
            if (pos_ + 1 < s_.size() && s_[pos_ + 1] == '\'') { out += '\''; pos_ += 2; continue; }
            ++pos_;
            break;
          }
          out += s_[pos_++];
        }
      } else if (c == '#') {
        ++pos_;
        uint32_t code = 0;
        size_t b = pos_;
        if (pos_ < s_.size() && s_[pos_] == '$') {
          ++pos_;
          b = pos_;
          while (pos_ < s_.size() && std::isxdigit(static_cast<unsigned char>(s_[pos_]))) ++pos_;
          code = uint32_t(std::strtoul(s_.substr(b, pos_ - b).c_str(), nullptr, 16));
        } else {
          while (pos_ < s_.size() && std::isdigit(static_cast<unsigned char>(s_[pos_]))) ++pos_;
          code = uint32_t(std::strtoul(s_.substr(b, pos_ - b).c_str(), nullptr, 10));
        }
        if (b == pos_ || code > 0x10FFFF) Fail(vcl_consts::SInvalidString);
        if (code >= 0xD800 && code < 0xDC00) {
          flushHigh();
          pendingHigh = code;
        } else if (code >= 0xDC00 && code < 0xE000 && pendingHigh) {
          // Two # codes form one character above U+FFFF: #55357#56832 is 0xD83D 0xDE00, and
          // 0x10000 + (0x3D << 10) + 0x200 gives U+1F600.
          AppendUtf8(out, 0x10000 + ((pendingHigh - 0xD800) << 10) + (code - 0xDC00));
          pendingHigh = 0;
        } else {
          flushHigh();
          AppendUtf8(out, code);
        }
      } else {
        break;
      }
    }
    flushHigh();
    text_ = out;
    tok_ = Tok::String;
  }

  // A reference, not a copy: the text must outlive the parser.
  const String& s_;
  size_t pos_ = 0;
  // Tokens do not span lines and blanks are skipped just before a token, so this is the line of
  // the current token.
  Integer line_ = 1;
  Tok tok_ = Tok::End;
  String text_;
  Int64 int_ = 0;
  double float_ = 0;
  char sym_ = 0;
  Integer valueLevel_ = 0;  // lists and collections open around the value being read
};

// Decodes one UTF-8 sequence at s[i]; advances i. Invalid bytes come back as themselves.
uint32_t DecodeUtf8(const String& s, size_t& i) {
  unsigned char c = static_cast<unsigned char>(s[i]);
  // n is the number of continuation bytes the lead byte announces, or -1 for a byte that cannot
  // lead. A sequence cut off by the end of the string is treated like an invalid byte, and i moves
  // by one so that decoding resumes at the next byte.
  int n = c < 0x80 ? 0 : (c >> 5) == 6 ? 1 : (c >> 4) == 14 ? 2 : (c >> 3) == 30 ? 3 : -1;
  if (n <= 0 || i + n >= s.size()) { ++i; return c; }
  // Keeps the payload bits of the lead byte. For C3 A9, n is 1 and the mask 0x1F, leaving 3; (3 <<
  // 6) | 0x29 is 0xE9.
  uint32_t cp = c & (0x3F >> n);
  for (int k = 1; k <= n; ++k) {
    unsigned char d = static_cast<unsigned char>(s[i + k]);
    if ((d & 0xC0) != 0x80) { ++i; return c; }
    cp = (cp << 6) | (d & 0x3F);
  }
  i += size_t(n) + 1;
  return cp;
}

// Declared ahead because values and properties print each other: a collection's items hold
// properties.
void PrintValue(String& out, const TFormValue& v, int indent);

void PrintProperties(String& out, const std::vector<TFormProperty>& props, int indent) {
  for (const TFormProperty& p : props) {
    out.append(size_t(indent), ' ');
    out += p.Name + " = ";
    PrintValue(out, p.Value, indent);
    out += "\n";
  }
}

// Seventeen significant digits are enough for a double to read back as the same value.
String FormatFloatValue(double d) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.17g", d);
  String s = buf;
  // A whole number still has to read back as a float.
  if (s.find_first_of(".eEn") == String::npos) s += ".0";
  return s;
}

// indent is the column of the property that holds the value; nested lines go two deeper, and
// closing brackets follow the last element without a line break.
void PrintValue(String& out, const TFormValue& v, int indent) {
  switch (v.Kind) {
    case TFormValueKind::Integer: out += std::to_string(v.IntValue); break;
    case TFormValueKind::Float: out += FormatFloatValue(v.FloatValue); break;
    case TFormValueKind::String: out += QuoteFormString(v.Text); break;
    case TFormValueKind::Ident: out += v.Text; break;
    case TFormValueKind::Set: {
      out += "[";
      for (size_t i = 0; i < v.SetItems.size(); ++i) out += (i ? ", " : "") + v.SetItems[i];
      out += "]";
      break;
    }
    case TFormValueKind::List: {
      out += "(";
      for (const TFormValue& item : v.Items) {
        out += "\n";
        out.append(size_t(indent + 2), ' ');
        PrintValue(out, item, indent + 2);
      }
      out += ")";
      break;
    }
    case TFormValueKind::Binary: {
      static const char* hex = "0123456789ABCDEF";
      out += "{";
      for (size_t i = 0; i < v.Text.size(); ++i) {
        if (i % 32 == 0) { out += "\n"; out.append(size_t(indent + 2), ' '); }
        // Unsigned, so that both halves of a byte are valid indexes into hex.
        unsigned char b = static_cast<unsigned char>(v.Text[i]);
        out += hex[b >> 4];
        out += hex[b & 15];
      }
      out += "}";
      break;
    }
    case TFormValueKind::Collection: {
      out += "<";
      for (const TFormCollectionItem& item : v.CollectionItems) {
        out += "\n";
        out.append(size_t(indent + 2), ' ');
        out += "item\n";
        PrintProperties(out, item.Properties, indent + 4);
        out.append(size_t(indent + 2), ' ');
        out += "end";
      }
      out += ">";
      break;
    }
  }
}

void PrintObject(String& out, const TFormObject& o, int indent) {
  out.append(size_t(indent), ' ');
  out += o.Keyword + " ";
  if (!o.Name.empty()) out += o.Name + ": ";
  out += o.ClassName + "\n";
  PrintProperties(out, o.Properties, indent + 2);
  for (const TFormObject& c : o.Children) PrintObject(out, c, indent + 2);
  out.append(size_t(indent), ' ');
  out += "end\n";
}

}  // namespace

// Compares the whole dotted name with case respected and returns the first match, or nullptr. The
// pointer leads into Properties and does not survive a change to that vector.
const TFormProperty* TFormObject::FindProperty(const String& name) const {
  for (const TFormProperty& p : Properties)
    if (p.Name == name) return &p;
  return nullptr;
}

TFormObject ParseFormText(const String& text) {
  Parser p(text);
  TFormObject root = p.ParseObject();
  p.ExpectEnd();
  return root;
}

String QuoteFormString(const String& s) {
  // Without this an empty string would print as nothing, leaving the property without a value
  // token.
  if (s.empty()) return "''";
  String out;
  bool inQuote = false;
  size_t i = 0;
  while (i < s.size()) {
    uint32_t cp = DecodeUtf8(s, i);
    // Quotes open and close as the text moves between printable ASCII and other characters: a,
    // line feed, b comes out as 'a'#10'b'.
    if (cp >= 32 && cp < 127) {
      if (!inQuote) { out += '\''; inQuote = true; }
      if (cp == '\'') out += "''";
      else out += char(cp);
    } else {
      if (inQuote) { out += '\''; inQuote = false; }
      if (cp >= 0x10000) {
        // Splits the character into the two surrogates that ScanString joins again: U+1F600 gives
        // 0xF600, hence #55357#56832.
        uint32_t v = cp - 0x10000;
        out += "#" + std::to_string(0xD800 + (v >> 10)) + "#" + std::to_string(0xDC00 + (v & 0x3FF));
      } else {
        out += "#" + std::to_string(cp);
      }
    }
  }
  if (inQuote) out += '\'';
  return out;
}

String FormObjectToText(const TFormObject& root) {
  String out;
  PrintObject(out, root, 0);
  return out;
}

}  // namespace korvan
