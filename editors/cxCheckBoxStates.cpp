// The check-states value formats: encoding a list of check marks into one edit value and
// reading it back.
#include <unordered_map>

#include "data/cxVariants.h"
#include "editors/cxCheckBox.h"
#include "rtl/SysUtils.h"

namespace korvan {

namespace {

// The byte count in front lets a caption hold digits, ":" or ";" without being taken for a
// separator: "a;b" is written as "3:a;b".
void AppendCaptionEntry(String& out, const String& caption) {
  out += IntToStr(Integer(caption.size()));
  out += ':';
  out += caption;
}

// The entries of the grayed items, then ";" and the entries of the checked ones (when any).
template <class Entry>
String EncodeSections(const TcxCheckStates& states, Entry entry) {
  // The sections are collected apart, so items come out grouped by state, not in list order. By
  // index, checked, grayed, checked gives "1;0,2"; with no grayed item the text starts with ";",
  // and with every item unchecked it is empty.
  String grayed, checked;
  for (size_t i = 0; i < states.size(); ++i) {
    if (states[i] == cbsGrayed) entry(grayed, Integer(i));
    else if (states[i] == cbsChecked) entry(checked, Integer(i));
  }
  if (!checked.empty()) grayed += ";" + checked;
  return grayed;
}

// Expects states already sized and unchecked, as DecodeCheckStates leaves them. Entries are
// matched to items by caption, so a value still reads after the items were reordered.
bool DecodeCaptions(const Variant& value, IcxCheckItemCaptions* items, TcxCheckStates& states) {
  if (value.IsNull()) return true;
  if (!value.IsString()) return false;
  const String& text = value.StrRef();
  const Integer length = Integer(text.size());
  if (length == 0) return true;
  // Pairs keyed by the collation key of the folded caption (equal exactly when the captions
  // compare equal without regard to case); each key keeps its pairs in text order and hands
  // them out first to last, so two items of one caption need two pairs.
  struct TPairs {
    std::vector<TcxCheckBoxState> sections;
    size_t next = 0;
  };
  std::unordered_map<std::string, TPairs> pairs;
  size_t pairCount = 0;
  Integer position = 1;
  bool checkedSection = false;
  for (;;) {
    // Only the first ";" at an entry boundary switches sections; a second one falls through to the
    // number parser and fails the read.
    if (position <= length && text[size_t(position - 1)] == ';' && !checkedSection) {
      checkedSection = true;
      ++position;
    }
    Integer n = 0;
    if (!ParseDecimalNumber(n, position, text)) return false;
    if (position > length || text[size_t(position - 1)] != ':') return false;
    // The sum is taken in 64 bits because n can be as large as 2147483647 and would overflow an
    // Integer.
    if (Int64(position) + n > length) return false;
    // position is the 1-based place of the ":", which is also the 0-based index of the caption's
    // first byte. In "3:Foo" it is 2, and substr(2, 3) gives "Foo".
    pairs[AnsiTextKey(text.substr(size_t(position), size_t(n)))].sections.push_back(
        checkedSection ? cbsChecked : cbsGrayed);
    ++pairCount;
    position += n + 1;
    if (position == length + 1) break;
  }
  const Integer count = Integer(states.size());
  for (Integer i = 0; i < count && pairCount > 0; ++i) {
    auto it = pairs.find(AnsiTextKey(items->GetCaption(i)));
    if (it == pairs.end() || it->second.next == it->second.sections.size()) continue;
    states[size_t(i)] = it->second.sections[it->second.next++];
    --pairCount;
  }
  // A pair left over names a caption that no remaining item has, so the whole value is refused.
  return pairCount == 0;
}

bool DecodeIndices(const Variant& value, TcxCheckStates& states) {
  if (value.IsNull()) return true;
  if (!value.IsString()) return false;
  const String& text = value.StrRef();
  const Integer length = Integer(text.size());
  if (length == 0) return true;
  Integer position = 1;
  bool checkedSection = false;
  for (;;) {
    // The read stays in range: the text is not empty at the start, and the loop returns once
    // position passes the end.
    if (text[size_t(position - 1)] == ';' && !checkedSection) {
      checkedSection = true;
      ++position;
    }
    Integer index = 0;
    if (!ParseDecimalNumber(index, position, text)) return false;
    if (index >= Integer(states.size())) return false;
    // A repeated index takes its last entry, so "1;1" leaves item 1 checked.
    states[size_t(index)] = checkedSection ? cbsChecked : cbsGrayed;
    if (position <= length && text[size_t(position - 1)] == ',') ++position;
    if (position > length) return true;
  }
}

bool DecodeInteger(const Variant& value, TcxCheckStates& states) {
  const TVarType type = value.VarType() & varTypeMask;
  if (!(value.IsNull() || VarIsNumeric(value) || IsNumericOrBcdVariant(value) || value.IsString() ||
        type == varDate || value.IsEmpty()))
    return false;
  uint64_t bits = 0;
  try {
    if (value.IsNull()) bits = 0;
    else if (value.IsString()) {
      Int64 v = 0;
      if (!TryStrToInt64(value.StrRef(), v)) return false;
      // The bit pattern is kept, so a negative number reads back as the mask with bit 63 set that
      // EncodeCheckStates can produce.
      bits = uint64_t(v);
    } else if (type == varDouble || type == varSingle || type == varDate || type == varCurrency) {
      // Out of the 64-bit range (or not finite): refused rather than undefined.
      const double d = value.AsDouble();
      if (!(d > -9.3e18 && d < 9.3e18)) return false;
      bits = uint64_t(value.AsInt64());
    } else {
      bits = uint64_t(value.AsInt64());
    }
  } catch (const Exception&) {
    return false;
  }
  // Bit 0 belongs to the first item: 5 over four items gives checked, unchecked, checked,
  // unchecked. Items from 64 on keep the unchecked state they came with, and bits beyond the item
  // count are ignored.
  for (size_t i = 0; i < states.size() && i < 64; ++i) {
    states[i] = (bits & 1) ? cbsChecked : cbsUnchecked;
    bits >>= 1;
  }
  return true;
}

bool DecodeStatesString(const Variant& value, TcxCheckStates& states) {
  if (!value.IsNull() && !value.IsString()) return false;
  const String text = value.IsNull() ? String() : value.StrRef();
  // A shorter text leaves the remaining items unchecked; characters beyond the item count are not
  // looked at.
  const size_t n = std::min(text.size(), states.size());
  for (size_t i = 0; i < n; ++i) {
    const char c = text[i];
    if (c < '0' || c > '2') return false;
    // The digit is the enum's ordinal, so reordering TcxCheckBoxState would change the meaning of
    // stored values.
    states[i] = TcxCheckBoxState(c - '0');
  }
  return true;
}

}  // namespace

// number is written only on success, but position may already have moved when a too large number
// fails, so callers should give up rather than retry from it.
bool ParseDecimalNumber(Integer& number, Integer& position, const String& text) {
  const Integer length = Integer(text.size());
  if (position < 1 || position > length) return false;
  auto isDigit = [&](Integer p) { return text[size_t(p - 1)] >= '0' && text[size_t(p - 1)] <= '9'; };
  if (!isDigit(position)) return false;
  Integer value = 0;
  while (position <= length && isDigit(position)) {
    const Integer digit = text[size_t(position - 1)] - '0';
    // Tested before multiplying, so value never overflows: 214748364 followed by 7 gives
    // 2147483647, while a following 8 is refused.
    if (value > 214748364 || (value == 214748364 && digit > 7)) return false;
    value = value * 10 + digit;
    ++position;
  }
  number = value;
  return true;
}

Variant EncodeCheckStates(const TcxCheckStates& states, IcxCheckItemCaptions* items,
                          TcxCheckStatesValueFormat format) {
  switch (format) {
    case cvfCaptions:
      // items is used only for grayed or checked entries, and must not be null when there are any.
      return Variant(EncodeSections(states, [items](String& out, Integer i) {
        AppendCaptionEntry(out, items->GetCaption(i));
      }));
    case cvfIndices:
      return Variant(EncodeSections(states, [](String& out, Integer i) {
        if (!out.empty()) out += ',';
        out += IntToStr(i);
      }));
    // Grayed items set no bit and so read back as unchecked.
    case cvfInteger: {
      uint64_t bits = 0;
      for (size_t i = 0; i < states.size() && i < 64; ++i)
        if (states[i] == cbsChecked) bits |= uint64_t(1) << i;
      return Variant(Int64(bits));
    }
    case cvfStatesString: {
      String s(states.size(), '0');
      for (size_t i = 0; i < states.size(); ++i) s[i] = char('0' + Integer(states[i]));
      return Variant(s);
    }
  }
  return Null();
}

bool DecodeCheckStates(const Variant& value, IcxCheckItemCaptions* items,
                       TcxCheckStatesValueFormat format, TcxCheckStates& states) {
  // A null list counts as empty, which also keeps DecodeCaptions from touching items; a negative
  // count is raised to zero before it becomes a size.
  const Integer count = items ? std::max<Integer>(items->GetCount(), 0) : 0;
  states.assign(size_t(count), cbsUnchecked);
  bool ok = false;
  try {
    switch (format) {
      case cvfCaptions: ok = DecodeCaptions(value, items, states); break;
      case cvfIndices: ok = DecodeIndices(value, states); break;
      case cvfInteger: ok = DecodeInteger(value, states); break;
      case cvfStatesString: ok = DecodeStatesString(value, states); break;
    }
  } catch (const Exception&) {
    ok = false;
  }
  // A decoder can fail after filling in some states, so they are all reset here.
  if (!ok) states.assign(size_t(count), cbsUnchecked);
  return ok;
}

}  // namespace korvan
