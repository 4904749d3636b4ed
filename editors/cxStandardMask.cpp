/*
 * Turns a mask string into one item per text position and uses those items to fit, check and
 * convert UTF-8 text. SetMask builds the list and the flags for direction, saved literals and
 * blank character; the const methods only read that state, so their answers follow the latest
 * SetMask or ClearMask. Text is decoded to code points before it is indexed, because positions
 * count characters rather than bytes, and is encoded again on the way out. FitText produces
 * display text, ValueText reduces display text to the edit value, and IsComplete tests display
 * text position by position.
 */
#include "editors/cxStandardMask.h"

#include "rtl/SysUtils.h"

namespace korvan {

KORVAN_IMPLEMENT_CLASS(TcxStandardMask)

std::u32string ToMaskChars(const String& text) {
  std::u32string chars;
  chars.reserve(text.size());
  // The loop has no step of its own: DecodeUtf8 moves offset past each character it reads.
  for (size_t offset = 0; offset < text.size();) chars.push_back(DecodeUtf8(text, offset));
  return chars;
}

String FromMaskChars(const std::u32string& chars) {
  String text;
  text.reserve(chars.size());
  for (char32_t c : chars) AppendUtf8(text, c);
  return text;
}

namespace {
bool IsAsciiLetter(char32_t c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }
}  // namespace

bool TcxStandardMaskManyItem::Check(char32_t& c) const {
  bool accepted = Accepts(c);
  // The mapping runs even when the character was refused, and FitText passes the changed character
  // on to later positions.
  if (caseRule_ == cxmcUpper && c >= 'a' && c <= 'z') c -= 32;
  if (caseRule_ == cxmcLower && c >= 'A' && c <= 'Z') c += 32;
  return accepted;
}

bool TcxStandardMaskAlphaItem::Accepts(char32_t c) const { return IsAsciiLetter(c); }

bool TcxStandardMaskAlphaNumericItem::Accepts(char32_t c) const {
  return IsAsciiLetter(c) || (c >= '0' && c <= '9');
}

TcxStandardMask::TcxStandardMask() = default;
TcxStandardMask::~TcxStandardMask() = default;

void TcxStandardMask::ClearMask() {
  mask_.clear();
  rightToLeft_ = false;
  saveLiterals_ = true;
  blankChar_ = '_';
  items_.clear();
}

// Clearing first gives a mask without trailing sections the defaults. For example, "!>LL-00;0;*"
// fits from the right, makes two upper-case letters, a literal "-" and two digits, drops literals
// from the value and uses "*" as the blank.
void TcxStandardMask::SetMask(const String& mask) {
  ClearMask();
  mask_ = mask;
  std::u32string m = ToMaskChars(mask);
  size_t i = 0;
  if (!m.empty() && m[0] == '!') {
    rightToLeft_ = true;
    i = 1;
  }
  Byte case_rule = cxmcUnchanged;
  auto literal = [&](char32_t c) { items_.push_back(MakeOwned<TcxStandardMaskLiteralItem>(c)); };
  for (; i < m.size(); ++i) {
    char32_t c = m[i];
    size_t rest = m.size() - i - 1;
    switch (c) {
      case 'L': case 'l':
        items_.push_back(MakeOwned<TcxStandardMaskAlphaItem>(case_rule, c == 'l'));
        break;
      case 'A': case 'a':
        items_.push_back(MakeOwned<TcxStandardMaskAlphaNumericItem>(case_rule, c == 'a'));
        break;
      case 'C': case 'c':
        items_.push_back(MakeOwned<TcxStandardMaskASCIIItem>(case_rule, c == 'c'));
        break;
      case '0': case '9':
        items_.push_back(MakeOwned<TcxStandardMaskNumericItem>(case_rule, c == '9'));
        break;
      case '#': items_.push_back(MakeOwned<TcxStandardMaskNumericSymbolItem>(case_rule)); break;
      case '>': case_rule = cxmcUpper; break;
      case '<':
        if (rest > 0 && m[i + 1] == '>') {
          // "<>" ends case mapping; the extra step keeps its ">" from being read as the upper-case
          // rule.
          case_rule = cxmcUnchanged;
          ++i;
        } else {
          case_rule = cxmcLower;
        }
        break;
      case '\\':
        // The escaped character bypasses the switch, so "\L" is a literal L. A backslash at the
        // very end adds no position.
        if (rest > 0) literal(m[++i]);
        break;
      // The separator is taken when the mask is parsed, so a later change to FormatSettings shows
      // only after another SetMask.
      case ':': literal(char32_t(Byte(FormatSettings.TimeSeparator))); break;
      case '/': literal(char32_t(Byte(FormatSettings.DateSeparator))); break;
      case ';':
        // Sections count only when they end the mask exactly; otherwise the semicolon is a
        // literal.
        if (rest == 3 && (m[i + 1] == '0' || m[i + 1] == '1') && m[i + 2] == ';') {
          saveLiterals_ = m[i + 1] == '1';
          blankChar_ = m[i + 3];
          return;
        }
        if (rest == 1 && (m[i + 1] == '0' || m[i + 1] == '1')) {
          saveLiterals_ = m[i + 1] == '1';
          return;
        }
        literal(c);
        break;
      default: literal(c); break;
    }
  }
}

bool TcxStandardMask::IsLiteral(Integer index) const {
  return index >= 0 && index < Count() &&
         dynamic_cast<const TcxStandardMaskLiteralItem*>(items_[size_t(index)].get()) != nullptr;
}

String TcxStandardMask::EmptyText() const {
  std::u32string chars;
  for (const auto& item : items_) {
    auto* lit = dynamic_cast<const TcxStandardMaskLiteralItem*>(item.get());
    chars.push_back(lit ? lit->Literal() : blankChar_);
  }
  return FromMaskChars(chars);
}

String TcxStandardMask::EmptyValueText() const {
  std::u32string chars;
  for (const auto& item : items_) {
    auto* lit = dynamic_cast<const TcxStandardMaskLiteralItem*>(item.get());
    if (!lit)
      chars.push_back(' ');
    else if (saveLiterals_)
      chars.push_back(lit->Literal());
  }
  return FromMaskChars(chars);
}

// With "00/00" and a "/" separator, "1234" becomes "12/34": 3 is refused by the literal and moves
// on to the next position. A character that no remaining position takes is dropped, and next stays
// put.
void TcxStandardMask::FitText(String& text, bool use_checked_characters, bool literals_included) const {
  std::u32string result = ToMaskChars(EmptyText());
  std::u32string source = ToMaskChars(text);
  const Integer count = Count();
  const Integer step = rightToLeft_ ? -1 : 1;
  Integer next = rightToLeft_ ? count - 1 : 0;
  const bool skip_literals = !saveLiterals_ && !literals_included;
  for (size_t k = 0; k < source.size(); ++k) {
    const char32_t original = source[rightToLeft_ ? source.size() - 1 - k : k];
    char32_t c = original;
    for (Integer p = next; p >= 0 && p < count; p += step) {
      if (skip_literals && IsLiteral(p)) continue;
      char32_t checked = c;
      if (items_[size_t(p)]->Check(checked)) {
        result[size_t(p)] = use_checked_characters ? checked : original;
        next = p + step;
        break;
      }
      // A blank or space uses up a fill position that refuses it, leaving the blank there, so gaps
      // in the text keep their place.
      if ((c == blankChar_ || c == ' ') && !IsLiteral(p)) {
        next = p + step;
        break;
      }
      c = checked;  // the refusing position's case rule carries on
    }
  }
  text = FromMaskChars(result);
}

void TcxStandardMask::ValueText(String& text) const {
  std::u32string chars = ToMaskChars(text);
  std::u32string value;
  const size_t n = std::min(chars.size(), items_.size());
  for (size_t p = 0; p < n; ++p) {
    bool literal = IsLiteral(Integer(p));
    if (literal && !saveLiterals_) continue;
    // Only fill positions turn blanks into spaces; a literal equal to the blank character is kept.
    value.push_back(!literal && chars[p] == blankChar_ ? char32_t(' ') : chars[p]);
  }
  text = FromMaskChars(value);
}

bool TcxStandardMask::IsComplete(String& text) const {
  std::u32string chars = ToMaskChars(text);
  // A length mismatch returns before text is touched, whereas a later failure still writes back
  // the case changes made so far.
  if (chars.size() != items_.size()) return false;
  bool complete = true;
  for (size_t p = 0; p < chars.size(); ++p) {
    auto* many = dynamic_cast<const TcxStandardMaskManyItem*>(items_[p].get());
    char32_t c = chars[p];
    if (items_[p]->Check(c)) {
      chars[p] = c;
      continue;
    }
    if (many && many->Optional() && (chars[p] == blankChar_ || chars[p] == ' ')) continue;
    complete = false;
    break;
  }
  text = FromMaskChars(chars);
  return complete;
}

}  // namespace korvan
