// Format settings from ICU locales, strings, integers, UTF-8 stepping, quoting and file names.
#include "rtl/SysUtils.h"

#include <sys/stat.h>
#include <unicode/calendar.h>
#include <unicode/coll.h>
#include <unicode/dcfmtsym.h>
#include <unicode/decimfmt.h>
#include <unicode/dtfmtsym.h>
#include <unicode/locid.h>
#include <unicode/smpdtfmt.h>
#include <unicode/uchar.h>
#include <unicode/unistr.h>

#include <cstdint>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>

namespace korvan {

namespace {

String ToUtf8(const icu::UnicodeString& u) {
  String r;
  u.toUTF8String(r);
  return r;
}

// ICU works in UTF-16, so each text goes through here first. Bytes that are not valid UTF-8 come
// back as U+FFFD, so a text converted there and back may differ from the one given.
icu::UnicodeString FromUtf8(const String& s) { return icu::UnicodeString::fromUTF8(s); }

// The one ASCII character that stands for a locale's separator.
char AsciiSeparator(const icu::UnicodeString& u, char fallback) {
  if (u.length() == 0) return '\0';
  UChar32 c = u.char32At(0);
  if (c < 0x80) return char(c);
  switch (c) {
    // Several locales group digits with no-break, narrow, thin or figure spaces. One plain blank
    // stands for all of them, because the setting holds a single char.
    case 0x00A0: case 0x202F: case 0x2009: case 0x2007: return ' ';
    case 0x2019: case 0x02BC: return '\'';
    case 0x066B: return '.';
    case 0x066C: return ',';
    default: return fallback;
  }
}

// Converts a date/time pattern of ICU into the platform's pattern language.
String ConvertIcuPattern(const icu::UnicodeString& pattern, bool widen_year) {
  // Walks the UTF-8 bytes once, turning each run of one letter into one field. "EEEE, d MMMM y"
  // becomes "dddd, d MMMM yyyy"; with widen_year, "M/d/yy" becomes "M/d/yyyy".
  String src = ToUtf8(pattern), out;
  for (size_t i = 0; i < src.size();) {
    char c = src[i];
    if (c == '\'') {
      // Quoted literal; '' is a quote.
      size_t j = i + 1;
      String lit;
      // Two quotes in a row outside a literal are one apostrophe, written here as an apostrophe
      // between double quotes, the literal form of the target language.
      if (j < src.size() && src[j] == '\'') {
        out += "\"'\"";
        i = j + 1;
        continue;
      }
      while (j < src.size()) {
        if (src[j] == '\'') {
          if (j + 1 < src.size() && src[j + 1] == '\'') { lit += '\''; j += 2; continue; }
          break;
        }
        lit += src[j++];
      }
      if (!lit.empty()) out += "\"" + lit + "\"";
      // j stands on the closing quote, or at the end when the literal is never closed. The step
      // past it may then exceed the size, which simply ends the outer loop.
      i = j + 1;
      continue;
    }
    if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z')) {
      size_t n = 1;
      while (i + n < src.size() && src[i + n] == c) ++n;
      // The whole run is consumed before the switch, so a letter that falls to the default case
      // vanishes with its full width and leaves only the text around it.
      i += n;
      switch (c) {
        case 'y': case 'Y': case 'u':
          out += (n == 2 && !widen_year) ? "yy" : "yyyy";
          break;
        case 'M': case 'L':
          // Five letters ask ICU for the narrow one-letter month name; the width is capped at
          // four, so such a field shows the full name.
          out += String(n > 4 ? 4 : n, 'M');
          break;
        case 'd':
          out += n >= 2 ? "dd" : "d";
          break;
        case 'E': case 'c': case 'e':
          out += n >= 4 ? "dddd" : "ddd";
          break;
        case 'h': case 'H': case 'k': case 'K':
          out += n >= 2 ? "hh" : "h";
          break;
        case 'm':
          // Minutes are written "n" in the target language, which keeps them apart from months
          // whatever the case of the letter.
          out += n >= 2 ? "nn" : "n";
          break;
        case 's':
          out += n >= 2 ? "ss" : "s";
          break;
        case 'S':
          out += "zzz";
          break;
        case 'a': case 'b': case 'B':
          out += "AMPM";
          break;
        case 'G':
          out += "gg";
          break;
        default:
          break;  // time zones, quarters, week numbers: not part of the platform's patterns
      }
      continue;
    }
    // Direction marks carry no text; the date parser would stumble over them.
    if (src.compare(i, 3, "\u200E") == 0 || src.compare(i, 3, "\u200F") == 0) {
      i += 3;
      continue;
    }
    if (src.compare(i, 2, "\u061C") == 0) {
      i += 2;
      continue;
    }
    // Locale spaces become plain spaces.
    if (src.compare(i, 3, "\u202F") == 0 || src.compare(i, 3, "\u2009") == 0) {
      out += ' ';
      i += 3;
      continue;
    }
    if (src.compare(i, 2, "\u00A0") == 0) {
      out += ' ';
      i += 2;
      continue;
    }
    // Anything else is copied byte by byte. The bytes of a longer UTF-8 character follow each
    // other through here, so it arrives whole.
    out += c;
    ++i;
  }
  // Trim blanks left behind by dropped fields.
  while (!out.empty() && out.back() == ' ') out.pop_back();
  while (!out.empty() && out.front() == ' ') out.erase(0, 1);
  return out;
}

// The first character between date fields of a converted pattern.
char SeparatorOf(const String& pattern, char fallback) {
  // Nothing before the first field counts, and unquoted blanks and commas are passed over:
  // "dd.MM.yyyy" gives a dot. A pattern with no candidate gives the fallback.
  bool seen_field = false;
  for (size_t i = 0; i < pattern.size(); ++i) {
    char c = pattern[i];
    if (c == '"') {
      size_t j = pattern.find('"', i + 1);
      // A quoted literal counts only when exactly one byte lies between its quotes, since the
      // separator is a single char. Longer literals are skipped as a whole, so letters inside them
      // are not taken for fields.
      if (seen_field && j != String::npos && j == i + 2) return pattern[i + 1];
      if (j == String::npos) break;
      i = j;
      continue;
    }
    bool letter = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
    if (letter) seen_field = true;
    else if (seen_field && c != ' ' && c != ',' && uint8_t(c) < 0x80) return c;
  }
  return fallback;
}

// Describes a currency pattern in the platform's notation ("$1", "1 $", "($1)", "-$ 1").
String CurrencyShape(const String& pattern) {
  // Reduces the pattern to the order of sign, number, blanks and brackets, so that FillCurrency
  // can find it in its tables by plain comparison. "¤#,##0.00" becomes "$1" and "#,##0.00 ¤"
  // becomes "1 $".
  String shape;
  bool number_done = false;
  for (size_t i = 0; i < pattern.size();) {
    unsigned char c = pattern[i];
    if (pattern.compare(i, 2, "\u00A4") == 0) { shape += '$'; i += 2; continue; }
    if (pattern.compare(i, 2, "\u00A0") == 0 || pattern.compare(i, 3, "\u202F") == 0 || c == ' ') {
      shape += ' ';
      // The step must match the encoded length of the blank: one byte for a space, two for U+00A0,
      // three for U+202F.
      i += c == ' ' ? 1 : (pattern.compare(i, 2, "\u00A0") == 0 ? 2 : 3);
      continue;
    }
    if (c == '#' || c == '0' || c == ',' || c == '.' || (c >= '1' && c <= '9')) {
      // However many digits, commas and dots the number has, it leaves a single 1; number_done
      // keeps a later run from adding another.
      if (!number_done) shape += '1';
      number_done = true;
      while (i < pattern.size() && strchr("#0123456789,.", pattern[i])) ++i;
      continue;
    }
    if (c == '-' || c == '(' || c == ')') shape += char(c);
    // Bytes that are no part of the notation, such as quotes or direction marks, are dropped one
    // at a time.
    ++i;
  }
  return shape;
}

// Overwrites the currency fields of settings that already hold usable values. When ICU gives no
// decimal format for the locale, the early return leaves them all as they were.
void FillCurrency(TFormatSettings& f, const icu::Locale& loc) {
  UErrorCode st = U_ZERO_ERROR;
  std::unique_ptr<icu::NumberFormat> nf(icu::NumberFormat::createCurrencyInstance(loc, st));
  auto* df = dynamic_cast<icu::DecimalFormat*>(nf.get());
  if (U_FAILURE(st) || df == nullptr) return;
  icu::UnicodeString pat;
  df->toPattern(pat);
  String p = ToUtf8(pat);
  // ICU separates an explicit negative pattern from the positive one with a semicolon. Without
  // one, neg stays empty and the negative form is derived from the positive.
  String pos = p, neg;
  size_t semi = p.find(';');
  if (semi != String::npos) {
    pos = p.substr(0, semi);
    neg = p.substr(semi + 1);
  }
  static const char* const kPos[] = {"$1", "1$", "$ 1", "1 $"};
  String ps = CurrencyShape(pos);
  for (int i = 0; i < 4; ++i)
    if (ps == kPos[i]) f.CurrencyFormat = Byte(i);
  // The position in this table is the value stored in NegCurrFormat, as with kPos and
  // CurrencyFormat, so the entries must keep their order.
  static const char* const kNeg[] = {"($1)", "-$1",  "$-1",  "$1-",  "(1$)", "-1$",  "1-$",   "1$-",
                                     "-1 $", "-$ 1", "1 $-", "$ 1-", "$ -1", "1- $", "($ 1)", "(1 $)"};
  // For a locale without a negative pattern, the minus goes in front of the positive form: "$1"
  // gives entry 1, "-$1", and "1 $" gives entry 8, "-1 $". The table is indexed by CurrencyFormat,
  // which must be 0 to 3 here.
  static const Byte kDefaultNeg[] = {1, 5, 9, 8};
  f.NegCurrFormat = kDefaultNeg[f.CurrencyFormat];
  // An explicit pattern wins over the default: "(¤#,##0.00)" has the shape "($1)" and stores 0. A
  // shape that is not in the table keeps the default.
  if (!neg.empty()) {
    String ns = CurrencyShape(neg);
    for (int i = 0; i < 16; ++i)
      if (ns == kNeg[i]) f.NegCurrFormat = Byte(i);
  }
  f.CurrencyDecimals = Byte(df->getMinimumFractionDigits());
  f.CurrencyString = ToUtf8(df->getDecimalFormatSymbols()->getSymbol(icu::DecimalFormatSymbols::kCurrencySymbol));
}

// Replaces the month, weekday and AM/PM names. Each ICU call sets n to the length of the array it
// returns; the loops stop at the shorter of n and the field, so names ICU does not supply keep
// their earlier value.
void FillNames(TFormatSettings& f, const icu::Locale& loc) {
  UErrorCode st = U_ZERO_ERROR;
  icu::DateFormatSymbols sym(loc, st);
  if (U_FAILURE(st)) return;
  int32_t n = 0;
  const icu::UnicodeString* m =
      sym.getMonths(n, icu::DateFormatSymbols::FORMAT, icu::DateFormatSymbols::WIDE);
  for (int i = 0; i < 12 && i < n; ++i) f.LongMonthNames[i] = ToUtf8(m[i]);
  m = sym.getMonths(n, icu::DateFormatSymbols::FORMAT, icu::DateFormatSymbols::ABBREVIATED);
  for (int i = 0; i < 12 && i < n; ++i) f.ShortMonthNames[i] = ToUtf8(m[i]);
  // Weekday arrays of ICU start with an empty entry, then Sunday.
  const icu::UnicodeString* d =
      sym.getWeekdays(n, icu::DateFormatSymbols::FORMAT, icu::DateFormatSymbols::WIDE);
  for (int i = 0; i < 7 && i + 1 < n; ++i) f.LongDayNames[i] = ToUtf8(d[i + 1]);
  d = sym.getWeekdays(n, icu::DateFormatSymbols::FORMAT, icu::DateFormatSymbols::ABBREVIATED);
  for (int i = 0; i < 7 && i + 1 < n; ++i) f.ShortDayNames[i] = ToUtf8(d[i + 1]);
  const icu::UnicodeString* ap = sym.getAmPmStrings(n);
  if (n >= 2) {
    f.TimeAMString = ToUtf8(ap[0]);
    f.TimePMString = ToUtf8(ap[1]);
  }
}

// The factory returns the base class, and only SimpleDateFormat has a pattern to read. Otherwise
// the answer is an empty pattern, which converts to an empty format, and SeparatorOf then yields
// its fallback.
icu::UnicodeString IcuPatternOf(icu::DateFormat::EStyle date_style, icu::DateFormat::EStyle time_style,
                                const icu::Locale& loc) {
  std::unique_ptr<icu::DateFormat> df(icu::DateFormat::createDateTimeInstance(date_style, time_style, loc));
  auto* sdf = dynamic_cast<icu::SimpleDateFormat*>(df.get());
  icu::UnicodeString p;
  if (sdf != nullptr) sdf->toPattern(p);
  return p;
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Format settings

TFormatSettings TFormatSettings::EnglishUS() {
  // Only the names are filled in; the other fields keep the defaults of the type. Day names start
  // with Sunday, the same order FillNames writes.
  TFormatSettings f;
  f.ShortMonthNames = {"Jan", "Feb", "Mar", "Apr", "May", "Jun", "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
  f.LongMonthNames = {"January", "February", "March",     "April",   "May",      "June",
                      "July",    "August",   "September", "October", "November", "December"};
  f.ShortDayNames = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
  f.LongDayNames = {"Sunday", "Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday"};
  return f;
}

TFormatSettings TFormatSettings::FromLocale(const String& locale_name) {
  // Starting from complete English settings means that an ICU step that fails leaves its fields
  // filled rather than empty.
  TFormatSettings f = EnglishUS();
  icu::Locale loc(locale_name.c_str());
  UErrorCode st = U_ZERO_ERROR;
  icu::DecimalFormatSymbols sym(loc, st);
  if (U_SUCCESS(st)) {
    f.DecimalSeparator =
        AsciiSeparator(sym.getSymbol(icu::DecimalFormatSymbols::kDecimalSeparatorSymbol), '.');
    f.ThousandSeparator =
        AsciiSeparator(sym.getSymbol(icu::DecimalFormatSymbols::kGroupingSeparatorSymbol), ' ');
    // Equal decimal and grouping separators would make a number ambiguous, so grouping gives way:
    // a dot beside a decimal comma, otherwise a comma.
    if (f.ThousandSeparator == f.DecimalSeparator) f.ThousandSeparator = f.DecimalSeparator == ',' ? '.' : ',';
  }
  // With a decimal comma, a comma between list items could not be told from one inside a number,
  // so "1,5;2,5" uses a semicolon.
  f.ListSeparator = f.DecimalSeparator == ',' ? ';' : ',';
  FillCurrency(f, loc);
  FillNames(f, loc);
  using DF = icu::DateFormat;
  // Only the short date has its year widened, so that a locale's "yy" does not lose the century.
  f.ShortDateFormat = ConvertIcuPattern(IcuPatternOf(DF::kShort, DF::kNone, loc), true);
  f.LongDateFormat = ConvertIcuPattern(IcuPatternOf(DF::kFull, DF::kNone, loc), false);
  f.ShortTimeFormat = ConvertIcuPattern(IcuPatternOf(DF::kNone, DF::kShort, loc), false);
  f.LongTimeFormat = ConvertIcuPattern(IcuPatternOf(DF::kNone, DF::kMedium, loc), false);
  // The separators are read out of the converted patterns, so these lines must follow the
  // assignments of ShortDateFormat and LongTimeFormat.
  f.DateSeparator = SeparatorOf(f.ShortDateFormat, '/');
  f.TimeSeparator = SeparatorOf(f.LongTimeFormat, ':');
  st = U_ZERO_ERROR;
  std::unique_ptr<icu::Calendar> cal(icu::Calendar::createInstance(loc, st));
  if (U_SUCCESS(st)) {
    // ICU counts Sunday as 1; the platform's locale value counts Monday as 0.
    f.FirstDayOfWeek = Byte((int(cal->getFirstDayOfWeek(st)) + 5) % 7);
    uint8_t minimal = cal->getMinimalDaysInFirstWeek();
    // The minimal number of days decides which week is the first: 7 asks for a full week (1), 4 to
    // 6 for one with at least four days (2), less for the week that holds 1 January (0).
    f.FirstWeekOfYear = minimal >= 7 ? 1 : (minimal >= 4 ? 2 : 0);
  }
  return f;
}

TFormatSettings TFormatSettings::Default() { return FromLocale(icu::Locale::getDefault().getName()); }

// Filled during static initialisation, before main. Initialisers of globals in other source files
// may run earlier and cannot count on its values.
TFormatSettings FormatSettings = TFormatSettings::Default();

// ---------------------------------------------------------------------------------------------
// Trimming, case and comparison

String Trim(const String& s) { return TrimLeft(TrimRight(s)); }

const String EmptyStr;

// Cuts blanks and all control characters up to 0x20. The cast to unsigned matters: with a signed
// char, UTF-8 bytes from 0x80 up would be negative and be cut too. A no-break space stays.
String TrimLeft(const String& s) {
  size_t i = 0;
  while (i < s.size() && uint8_t(s[i]) <= ' ') ++i;
  return s.substr(i);
}

String TrimRight(const String& s) {
  size_t n = s.size();
  while (n > 0 && uint8_t(s[n - 1]) <= ' ') --n;
  return s.substr(0, n);
}

// Changes ASCII letters only. The bytes of longer UTF-8 characters are all 0x80 or above, so they
// pass untouched and the length stays the same.
String UpperCase(const String& s) {
  String r = s;
  for (char& c : r)
    if (c >= 'a' && c <= 'z') c = char(c - 32);
  return r;
}

String LowerCase(const String& s) {
  String r = s;
  for (char& c : r)
    if (c >= 'A' && c <= 'Z') c = char(c + 32);
  return r;
}

// The root locale makes the result the same for every user: "i" becomes "I" even under a Turkish
// locale. The length may change, as "ß" becomes "SS".
String AnsiUpperCase(const String& s) {
  icu::UnicodeString u = FromUtf8(s);
  u.toUpper(icu::Locale::getRoot());
  return ToUtf8(u);
}

String AnsiLowerCase(const String& s) {
  icu::UnicodeString u = FromUtf8(s);
  u.toLower(icu::Locale::getRoot());
  return ToUtf8(u);
}

// std::string compares bytes as unsigned values, which for valid UTF-8 is the order of code
// points. The result is brought to exactly -1, 0 or 1.
int CompareStr(const String& a, const String& b) {
  int c = a.compare(b);
  return c < 0 ? -1 : (c > 0 ? 1 : 0);
}

// Letters are compared in upper case, which also decides where the signs between the two cases go:
// "_" (0x5F) comes after "b" (taken as 0x42). When one text is the start of the other, the shorter
// comes first.
int CompareText(const String& a, const String& b) {
  size_t n = std::min(a.size(), b.size());
  for (size_t i = 0; i < n; ++i) {
    uint8_t x = uint8_t(a[i]), y = uint8_t(b[i]);
    if (x >= 'a' && x <= 'z') x = uint8_t(x - 32);
    if (y >= 'a' && y <= 'z') y = uint8_t(y - 32);
    if (x != y) return x < y ? -1 : 1;
  }
  return a.size() < b.size() ? -1 : (a.size() > b.size() ? 1 : 0);
}

namespace {
// The one collator shared by the Ansi comparisons and sort keys, created at first use. The lock
// guards the fields, and each caller of Load holds it.
struct TCollators {
  std::mutex lock;
  String locale_name;
  bool initialised = false;
  std::unique_ptr<icu::Collator> with_case;

  void Load(const String& name) {
    UErrorCode st = U_ZERO_ERROR;
    icu::Locale loc(name.c_str());
    with_case.reset(icu::Collator::createInstance(loc, st));
    if (U_FAILURE(st) || !with_case) {
      // ICU functions do nothing when handed a status that already reports an error, so it must be
      // reset before the root collator is tried.
      st = U_ZERO_ERROR;
      with_case.reset(icu::Collator::createInstance(icu::Locale::getRoot(), st));
    }
    // Tertiary strength tells case and accents apart. Comparisons that ignore case use this
    // collator too, and get their result by folding the texts beforehand.
    with_case->setStrength(icu::Collator::TERTIARY);
    // Keeps the name that was asked for, even when the root collator had to stand in;
    // CollationLocale answers this name.
    locale_name = name;
    initialised = true;
  }
};

// A local static is built on the first call, so a comparison made while other globals are still
// being initialised finds it ready.
TCollators& Collators() {
  static TCollators c;
  return c;
}

int Collate(bool with_case, const String& a, const String& b) {
  // The same bytes are the same text in any collation (and need no conversion, which for a
  // long text costs far more than this comparison).
  if (a == b) return 0;
  TCollators& c = Collators();
  const icu::Collator* coll;
  {
    std::lock_guard<std::mutex> g(c.lock);
    if (!c.initialised) c.Load(icu::Locale::getDefault().getName());
    coll = c.with_case.get();
  }
  UErrorCode st = U_ZERO_ERROR;
  UCollationResult r;
  if (with_case) {
    r = coll->compareUTF8(a, b, st);
    if (r == UCOL_EQUAL && a != b) {
      // Texts the collation cannot tell apart (ignorable characters) still differ: order them
      // by code points so that the order is total, as a sort needs.
      return CompareStr(a, b);
    }
  } else {
    // Case folded first, so that only case is ignored; accents, width and kana type count.
    icu::UnicodeString x = FromUtf8(a), y = FromUtf8(b);
    // Full folding may lengthen a text: "Straße" and "STRASSE" both become "strasse" and compare
    // equal. Unlike the branch above there is no tie-break, so texts that differ only in ignorable
    // characters also give 0.
    x.foldCase();
    y.foldCase();
    r = coll->compare(x, y, st);
  }
  return r == UCOL_LESS ? -1 : (r == UCOL_GREATER ? 1 : 0);
}

const icu::Collator* CurrentCollator() {
  TCollators& c = Collators();
  std::lock_guard<std::mutex> g(c.lock);
  if (!c.initialised) c.Load(icu::Locale::getDefault().getName());
  return c.with_case.get();
}
}  // namespace

// Lets an index order texts as AnsiCompareText does with plain byte comparisons. A key belongs to
// the collator that made it, so keys kept across SetCollationLocale no longer match new ones.
std::string AnsiTextKey(const String& s) {
  // The sort key of the case-folded text: sort keys compare as the collation compares.
  const icu::Collator* coll = CurrentCollator();
  icu::UnicodeString x = FromUtf8(s);
  x.foldCase();
  std::string key(64, '\0');
  int32_t n = coll->getSortKey(x, reinterpret_cast<uint8_t*>(key.data()), int32_t(key.size()));
  // getSortKey returns the length it needs even when the buffer is too small. A key of 100 bytes
  // does not fit the first 64, so the buffer grows to 100 and the key is made again; shorter keys
  // need one call.
  if (n > int32_t(key.size())) {
    key.resize(size_t(n));
    n = coll->getSortKey(x, reinterpret_cast<uint8_t*>(key.data()), int32_t(key.size()));
  }
  key.resize(size_t(n));
  return key;
}

int AnsiCompareStr(const String& a, const String& b) { return Collate(true, a, b); }
int AnsiCompareText(const String& a, const String& b) { return Collate(false, a, b); }
bool SameStr(const String& a, const String& b) { return a == b; }
// Ignores the case of ASCII letters only: "É" and "é" differ here but are the same to
// AnsiSameText. No collator is involved, so the locale has no effect.
bool SameText(const String& a, const String& b) { return TSameTextEqual()(a, b); }

namespace {
// Eight bytes with their ASCII lower-case letters made upper case.
inline uint64_t UpperAsciiWord(uint64_t w) {
  constexpr uint64_t ones = 0x0101010101010101ull;
  // Clearing the top bits first keeps the additions below inside their bytes: the largest sum is
  // 0x7F + 0x1F = 0x9E, so nothing carries into the next byte.
  const uint64_t low7 = w & (0x7F * ones);
  // The top bit of each byte: its low seven bits are at least 'a', and more than 'z'.
  const uint64_t fromA = low7 + (0x80 - 'a') * ones;
  const uint64_t pastZ = low7 + (0x80 - 'z' - 1) * ones;
  // For "a" (0x61) the first sum is 0x80 and the second 0x66, so its top bit is marked; "{" (0x7B)
  // reaches 0x80 in the second sum and is left out. Masking with ~w rules out bytes from 0x80 up,
  // whose low bits may look like a letter.
  const uint64_t lower = fromA & ~pastZ & ~w & (0x80 * ones);
  // The mark 0x80 moved down two bits is 0x20, the difference between the cases: 0x61 becomes
  // 0x41.
  return w ^ (lower >> 2);
}

// Copying instead of casting the pointer allows any alignment. The caller must have eight readable
// bytes at p. The word has the machine's byte order, so hashes built from it are of use only
// within the running program.
inline uint64_t LoadWord(const char* p) {
  uint64_t w;
  std::memcpy(&w, p, 8);
  return w;
}

inline uint64_t UpperAsciiByte(char c) { return uint64_t(uint8_t(c >= 'a' && c <= 'z' ? c - 32 : c)); }
}  // namespace

// Must fold exactly as TSameTextEqual does: texts that are equal there have to hash alike, or a
// hash table would miss them. Both use the same two helpers for words and single bytes.
size_t TSameTextHash::operator()(std::string_view s) const {
  // A long text (a column name may be megabytes long) is hashed by its length and its first
  // and last 2 KiB: hashing it costs what a short one does, and long texts that agree there
  // are told apart by the comparison that follows an equal hash.
  constexpr size_t kPart = 2048;
  // The length goes into the seed, which tells apart texts whose padded last words agree, such as
  // "a" and "a" followed by a zero byte.
  uint64_t h = 0x9E3779B97F4A7C15ull ^ s.size();
  auto mix = [&h](uint64_t w) {
    h ^= w;
    h *= 0xFF51AFD7ED558CCDull;
    // The multiplication carries differences only towards the high bits; the shift brings them
    // back into the low ones, which tables often use to choose a bucket.
    h ^= h >> 32;
  };
  auto hash = [&](std::string_view part) {
    size_t i = 0;
    for (; i + 8 <= part.size(); i += 8) mix(UpperAsciiWord(LoadWord(part.data() + i)));
    // The last 0 to 7 bytes are packed into one word, padded with zeros. A part of 11 bytes mixes
    // one full word, then a tail with three bytes in its low 24 bits.
    uint64_t tail = 0;
    for (size_t k = 0; i < part.size(); ++i, ++k) tail |= UpperAsciiByte(part[i]) << (8 * k);
    mix(tail);
  };
  // Up to 4096 bytes the whole text is hashed. At 4097 the first and last 2048 are taken and the
  // byte in the middle has no influence.
  if (s.size() > 2 * kPart) {
    hash(s.substr(0, kPart));
    hash(s.substr(s.size() - kPart));
  } else {
    hash(s);
  }
  return size_t(h);
}

bool TSameTextEqual::operator()(std::string_view a, std::string_view b) const {
  // Folding ASCII letters never changes the length, so different sizes settle the answer without
  // reading the texts.
  if (a.size() != b.size()) return false;
  size_t i = 0;
  for (; i + 8 <= a.size(); i += 8) {
    const uint64_t x = LoadWord(a.data() + i), y = LoadWord(b.data() + i);
    // Identical words, the common case for equal texts, skip the folding.
    if (x != y && UpperAsciiWord(x) != UpperAsciiWord(y)) return false;
  }
  for (; i < a.size(); ++i)
    if (UpperAsciiByte(a[i]) != UpperAsciiByte(b[i])) return false;
  return true;
}
bool AnsiSameStr(const String& a, const String& b) { return AnsiCompareStr(a, b) == 0; }
bool AnsiSameText(const String& a, const String& b) { return AnsiCompareText(a, b) == 0; }

// Replaces the collator for the whole program. Anything already sorted or keyed under the earlier
// locale keeps the earlier order until it is rebuilt.
void SetCollationLocale(const String& locale_name) {
  TCollators& c = Collators();
  std::lock_guard<std::mutex> g(c.lock);
  c.Load(locale_name);
}

String CollationLocale() {
  TCollators& c = Collators();
  std::lock_guard<std::mutex> g(c.lock);
  if (!c.initialised) c.Load(icu::Locale::getDefault().getName());
  return c.locale_name;
}

// ---------------------------------------------------------------------------------------------
// Positions and substrings

Integer Pos(const String& sub, const String& s) {
  // Positions count bytes from 1, so 0 is free to mean not found; an empty sub counts as not
  // found.
  if (sub.empty()) return 0;
  size_t p = s.find(sub);
  return p == String::npos ? 0 : Integer(p + 1);
}

// An index below 1 is raised to 1 without shortening count: Copy("abc", -1, 2) gives "ab".
// Positions are bytes, so a longer character can be cut; CopyChars counts characters.
String Copy(const String& s, Integer index, Integer count) {
  if (index < 1) index = 1;
  // substr throws when its start lies past the end, so such an index is answered here. A count
  // that is too large needs no check, as substr stops at the end.
  if (count <= 0 || size_t(index) > s.size()) return "";
  return s.substr(size_t(index - 1), size_t(count));
}

String Copy(const String& s, Integer index) {
  if (index < 1) index = 1;
  if (size_t(index) > s.size()) return "";
  return s.substr(size_t(index - 1));
}

namespace {
// Simple case folding of one code point.
char32_t Fold(char32_t c) { return char32_t(u_foldCase(UChar32(c), U_FOLD_CASE_DEFAULT)); }

// Length in bytes of the match of pattern at offset pos of s under case folding, or 0.
size_t MatchFolded(const String& s, size_t pos, const String& pattern) {
  // Both texts advance by their own character lengths, since characters that fold alike may differ
  // in bytes: the Kelvin sign takes three and matches "k". The answer is the length in s. The
  // pattern must not be empty, as 0 means no match.
  size_t i = pos, j = 0;
  while (j < pattern.size()) {
    if (i >= s.size()) return 0;
    char32_t a = DecodeUtf8(s, i), b = DecodeUtf8(pattern, j);
    if (a != b && Fold(a) != Fold(b)) return 0;
  }
  return i - pos;
}
}  // namespace

String StringReplace(const String& s, const String& old_pattern, const String& new_pattern,
                     TReplaceFlags flags) {
  if (old_pattern.empty()) return s;
  bool all = flags.Contains(rfReplaceAll);
  String out;
  if (!flags.Contains(rfIgnoreCase)) {
    size_t from = 0;
    while (true) {
      size_t p = s.find(old_pattern, from);
      if (p == String::npos) break;
      out.append(s, from, p - from);
      out += new_pattern;
      // The search goes on after the match in s, so inserted text is never searched again:
      // replacing "a" by "aa" in "aba" gives "aabaa" and ends.
      from = p + old_pattern.size();
      if (!all) break;
    }
    out.append(s, from, String::npos);
    return out;
  }
  size_t i = 0;
  bool done = false;
  while (i < s.size()) {
    // Once the single replacement is made, no more matches are tried and the loop merely copies
    // the rest.
    size_t n = done ? 0 : MatchFolded(s, i, old_pattern);
    if (n > 0) {
      out += new_pattern;
      i += n;
      if (!all) done = true;
      continue;
    }
    size_t start = i;
    DecodeUtf8(s, i);
    // The original bytes are copied, not the decoded character, so malformed bytes pass through
    // unchanged.
    out.append(s, start, i - start);
  }
  return out;
}

// ---------------------------------------------------------------------------------------------
// UTF-8 stepping

size_t Utf8SequenceLength(std::string_view s, size_t i) {
  // Zero is returned only at or past the end. Every other position gives at least 1, which is what
  // lets the stepping loops below come to an end on malformed text.
  if (i >= s.size()) return 0;
  uint8_t c = uint8_t(s[i]);
  if (c < 0x80) return 1;
  size_t n;
  char32_t min;
  // The lead bytes 0xC0 and 0xC1 could only start overlong forms, and those above 0xF4 only values
  // past U+10FFFF, so they count as single bytes.
  if (c >= 0xC2 && c <= 0xDF) { n = 2; min = 0x80; }
  else if (c >= 0xE0 && c <= 0xEF) { n = 3; min = 0x800; }
  else if (c >= 0xF0 && c <= 0xF4) { n = 4; min = 0x10000; }
  else return 1;
  if (i + n > s.size()) return 1;
  // The shift leaves the payload bits of the lead byte: 0x1F for two bytes, 0x0F for three, 0x07
  // for four.
  char32_t cp = c & (0xFF >> (n + 1));
  for (size_t k = 1; k < n; ++k) {
    uint8_t t = uint8_t(s[i + k]);
    if ((t & 0xC0) != 0x80) return 1;
    cp = (cp << 6) | (t & 0x3F);
  }
  // The minimum rejects overlong forms: E0 80 80 decodes to 0, below 0x800. Surrogates are
  // rejected as well, so ED A0 80 steps as three single bytes.
  if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return 1;
  return n;
}

namespace {

// The 0-based start of the character that holds byte i.
size_t StartOf(std::string_view s, size_t i) {
  // Looks back at most three bytes for a lead byte and accepts it only when its sequence reaches
  // byte i. In "é" (C3 A9) byte 1 gives 0; a stray continuation byte is its own start.
  if (i >= s.size() || (uint8_t(s[i]) & 0xC0) != 0x80) return i;
  for (size_t k = 1; k <= 3 && k <= i; ++k) {
    size_t j = i - k;
    if ((uint8_t(s[j]) & 0xC0) != 0x80) return Utf8SequenceLength(s, j) > k ? j : i;
  }
  return i;
}
}  // namespace

char32_t DecodeUtf8(std::string_view s, size_t& offset) {
  size_t n = Utf8SequenceLength(s, offset);
  // At the end the offset does not move, while a zero byte in the text also gives 0 but advances
  // by one. Callers that loop must therefore test the offset, not the result.
  if (n == 0) return 0;
  uint8_t c = uint8_t(s[offset]);
  if (n == 1) {
    ++offset;
    return c < 0x80 ? char32_t(c) : char32_t(0xFFFD);
  }
  char32_t cp = c & (0xFF >> (n + 1));
  for (size_t k = 1; k < n; ++k) cp = (cp << 6) | (uint8_t(s[offset + k]) & 0x3F);
  offset += n;
  return cp;
}

void AppendUtf8(String& out, char32_t cp) {
  // Surrogates and values past U+10FFFF have no valid UTF-8 form and are written as the
  // replacement character. The branches below then choose the shortest form: U+20AC becomes E2 82
  // AC.
  if (cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) cp = 0xFFFD;
  if (cp < 0x80) {
    out += char(cp);
  } else if (cp < 0x800) {
    out += char(0xC0 | (cp >> 6));
    out += char(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    out += char(0xE0 | (cp >> 12));
    out += char(0x80 | ((cp >> 6) & 0x3F));
    out += char(0x80 | (cp & 0x3F));
  } else {
    out += char(0xF0 | (cp >> 18));
    out += char(0x80 | ((cp >> 12) & 0x3F));
    out += char(0x80 | ((cp >> 6) & 0x3F));
    out += char(0x80 | (cp & 0x3F));
  }
}

// An index outside the text and a malformed byte both answer mbSingleByte.
TMbcsByteType ByteType(const String& s, Integer index) {
  if (index < 1 || size_t(index) > s.size()) return mbSingleByte;
  size_t i = size_t(index - 1);
  size_t start = StartOf(s, i);
  if (start != i) return mbTrailByte;
  return Utf8SequenceLength(s, i) > 1 ? mbLeadByte : mbSingleByte;
}

Integer CharLength(const String& s, Integer index) {
  if (index < 1) return 0;
  return Integer(Utf8SequenceLength(s, size_t(index - 1)));
}

// Moves by at least one even past the end, where CharLength is 0, so a loop that steps with it
// always makes progress.
Integer NextCharIndex(const String& s, Integer index) {
  Integer n = CharLength(s, index);
  return index + (n > 0 ? n : 1);
}

// Never goes below 1. For "é", index 3 (just past the end) looks at the byte with offset 1, finds
// its start at 0 and answers 1.
Integer PrevCharIndex(const String& s, Integer index) {
  if (index <= 1) return 1;
  size_t i = size_t(index - 2);  // 0-based offset of the byte before index
  if (i >= s.size()) return index - 1;
  return Integer(StartOf(s, i) + 1);
}

// A malformed byte counts as one character, in line with Utf8SequenceLength.
Integer CharCount(const String& s) {
  Integer n = 0;
  for (size_t i = 0; i < s.size(); i += Utf8SequenceLength(s, i)) ++n;
  return n;
}

// A character counts when it starts within the first max_len bytes, even if it ends beyond them:
// "é" with max_len 1 gives 1. A negative length counts as 0.
Integer ElementToCharLen(const String& s, Integer max_len) {
  Integer n = 0;
  size_t limit = max_len < 0 ? 0 : std::min(size_t(max_len), s.size());
  for (size_t i = 0; i < limit; i += Utf8SequenceLength(s, i)) ++n;
  return n;
}

// Returns the 1-based character holding the byte at index: in "aéb", byte 3 is the second byte of
// "é" and gives 2. An index outside the text gives 0.
Integer ElementToCharIndex(const String& s, Integer index) {
  if (index < 1 || size_t(index) > s.size()) return 0;
  Integer n = 0;
  size_t target = size_t(index - 1);
  for (size_t i = 0; i < s.size(); i += Utf8SequenceLength(s, i)) {
    ++n;
    if (i + Utf8SequenceLength(s, i) > target) return n;
  }
  return 0;
}

// The number of bytes the first max_chars characters take, or the whole size when there are fewer:
// "aéb" with 2 gives 3.
Integer CharToElementLen(const String& s, Integer max_chars) {
  size_t i = 0;
  for (Integer n = 0; n < max_chars && i < s.size(); ++n) i += Utf8SequenceLength(s, i);
  return Integer(i);
}

// In "aéb" the third character starts at byte 4. A character number outside the text gives 0, not
// the end position.
Integer CharToElementIndex(const String& s, Integer char_index) {
  if (char_index < 1) return 0;
  size_t i = 0;
  for (Integer n = 1; n < char_index && i < s.size(); ++n) i += Utf8SequenceLength(s, i);
  return i < s.size() ? Integer(i + 1) : 0;
}

// Both arguments count characters, so no sequence is cut: CopyChars("aéb", 2, 1) gives "é". A
// start past the end leaves i at the size and yields an empty text.
String CopyChars(const String& s, Integer char_index, Integer count) {
  if (char_index < 1) char_index = 1;
  if (count <= 0) return "";
  size_t i = 0;
  for (Integer n = 1; n < char_index && i < s.size(); ++n) i += Utf8SequenceLength(s, i);
  size_t j = i;
  for (Integer n = 0; n < count && j < s.size(); ++n) j += Utf8SequenceLength(s, j);
  return s.substr(i, j - i);
}

// ---------------------------------------------------------------------------------------------
// Quoting, lists and identifiers

String QuotedStr(const String& s) { return AnsiQuotedStr(s, '\''); }

// Quotes inside the text are doubled, so it's becomes 'it''s', and AnsiExtractQuotedStr can tell
// them from the closing one.
String AnsiQuotedStr(const String& s, char quote) {
  String r(1, quote);
  for (char c : s) {
    r += c;
    if (c == quote) r += quote;
  }
  r += quote;
  return r;
}

// Reads a zero-terminated text and leaves p just after the closing quote, ready for the next
// token. If p is not at a quote it stays put, which is how a caller tells that case from an empty
// quoted text.
String AnsiExtractQuotedStr(const char*& p, char quote) {
  if (p == nullptr || *p != quote) return "";
  const char* q = p + 1;
  String r;
  while (*q) {
    if (*q == quote) {
      if (q[1] == quote) {
        r += quote;
        q += 2;
        continue;
      }
      ++q;  // past the closing quote
      p = q;
      return r;
    }
    r += *q++;
  }
  p = q;  // no closing quote: everything to the end
  return r;
}

String AnsiDequotedStr(const String& s, char quote) {
  const char* p = s.c_str();
  if (*p != quote) return s;
  String r = AnsiExtractQuotedStr(p, quote);
  // Only a string that is quoted as a whole is unquoted; anything else is kept as it is.
  bool closed = p > s.c_str() + 1 && p[-1] == quote && size_t(p - s.c_str()) == s.size();
  // For 'ab' c the extraction stops before the end, so the whole text comes back with its quotes.
  if (!closed || s.size() < 2) return s;
  return r;
}

// Items are trimmed and blank ones dropped, so "a; ;b" split at ";" gives two items, and positions
// in the result need not match those in the text.
std::vector<String> SplitString(const String& s, char separator) {
  std::vector<String> items;
  size_t from = 0;
  while (from <= s.size()) {
    size_t p = s.find(separator, from);
    if (p == String::npos) p = s.size();
    String item = Trim(s.substr(from, p - from));
    if (!item.empty()) items.push_back(item);
    from = p + 1;
  }
  return items;
}

String JoinStrings(const std::vector<String>& items, const String& separator) {
  String r;
  for (size_t i = 0; i < items.size(); ++i) {
    if (i) r += separator;
    r += items[i];
  }
  return r;
}

std::size_t IdentifierCharsAt(std::string_view s, std::size_t from) {
  // 64 bytes a step as four vectors (the compilers' vector extension: SSE2 or NEON): a byte
  // is a letter when it is one with bit 5 set (lower case), a digit, or "_"; differences are
  // unsigned, so bytes above 0x7F fall outside every range.
  using TBytes = uint8_t __attribute__((vector_size(16)));
  // Reads 16 bytes from the given place; the loop condition below guarantees that all four reads
  // stay inside the text. Each byte of the result is all ones for an identifier character and zero
  // otherwise.
  auto in = [&s](std::size_t at) {
    TBytes b;
    std::memcpy(&b, s.data() + at, 16);
    const TBytes folded = b | 0x20;
    return (TBytes(folded - 'a') < 26) | (TBytes(b - '0') < 10) | (b == '_');
  };
  std::size_t i = from;
  for (; i + 64 <= s.size(); i += 64) {
    const auto all = in(i) & in(i + 16) & in(i + 32) & in(i + 48);
    uint64_t half[2];
    std::memcpy(half, &all, 16);
    // One bad byte anywhere in the 64 leaves a zero bit here. The loop below then goes over this
    // block again byte by byte to find the exact place, and also handles the last bytes of the
    // text.
    if ((half[0] & half[1]) != ~uint64_t(0)) break;
  }
  while (i < s.size()) {
    char c = s[i];
    if (!((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_')) break;
    ++i;
  }
  return i - from;
}

bool IsValidIdent(const String& s, bool allow_dots) {
  auto alpha = [](char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_'; };
  auto alnum = [&](char c) { return alpha(c) || (c >= '0' && c <= '9'); };
  if (s.empty()) return false;
  if (!allow_dots) return alpha(s[0]) && IdentifierCharsAt(s, 0) == s.size();
  bool at_start = true;
  for (char c : s) {
    if (at_start) {
      if (!alpha(c)) return false;
      at_start = false;
    } else if (c == '.' && allow_dots) {
      at_start = true;
    } else if (!alnum(c)) {
      return false;
    }
  }
  // Still expecting a start means that the text ended with a dot. "Form1.Edit1" passes; "a." fails
  // here, and "a..b" fails earlier at its second dot.
  return !at_start;
}

// ---------------------------------------------------------------------------------------------
// Integers

String IntToStr(Int64 value) { return std::to_string(value); }

String IntToHexBits(UInt64 bits, Integer digits) {
  static const char kHex[] = "0123456789ABCDEF";
  String r;
  // The body runs at least once, so zero gives "0" rather than an empty text.
  do {
    r.insert(r.begin(), kHex[bits & 15]);
    bits >>= 4;
  } while (bits);
  // digits is a minimum width, capped at the 16 digits a 64-bit value can have. Longer values are
  // not cut: 10 with 4 digits gives "000A", 0x1234 with 2 gives "1234".
  if (digits > 16) digits = 16;
  if (Integer(r.size()) < digits) r.insert(0, size_t(digits) - r.size(), '0');
  return r;
}

namespace {
// Parses an integer text into the range min..max; hexadecimal texts may use the unsigned
// range of the type's width (`bits`) and are taken as two's complement.
bool ParseInteger(const String& s, Int64 min, Int64 max, int bits, Int64& out) {
  // Blanks and tabs are allowed in front only; one after the digits is not a digit and makes the
  // parse fail.
  size_t i = 0, n = s.size();
  while (i < n && (s[i] == ' ' || s[i] == '\t')) ++i;
  bool neg = false;
  if (i < n && (s[i] == '+' || s[i] == '-')) neg = s[i++] == '-';
  bool hex = false;
  if (i < n && s[i] == '$') {
    hex = true;
    ++i;
  } else if (i + 1 < n && s[i] == '0' && (s[i + 1] == 'x' || s[i + 1] == 'X')) {
    hex = true;
    i += 2;
  }
  // A sign or a hexadecimal prefix with nothing after it is not a number.
  if (i >= n) return false;
  UInt64 v = 0;
  // The largest magnitude accepted. Negating min directly could overflow, so it is raised by one
  // first and the one added back unsigned: for 32 bits, 2147483647 + 1.
  UInt64 limit = hex ? (bits == 64 ? ~UInt64(0) : ((UInt64(1) << bits) - 1))
                     : (neg ? UInt64(-(min + 1)) + 1 : UInt64(max));
  for (; i < n; ++i) {
    char c = s[i];
    unsigned d;
    if (c >= '0' && c <= '9') d = unsigned(c - '0');
    else if (hex && c >= 'a' && c <= 'f') d = unsigned(c - 'a' + 10);
    else if (hex && c >= 'A' && c <= 'F') d = unsigned(c - 'A' + 10);
    else return false;
    unsigned base = hex ? 16 : 10;
    // Tested before multiplying, so v never overflows. With the limit 2147483647 and v at
    // 214748364, a final 7 passes, but with 8 the quotient is 214748363 and the text is refused.
    if (v > (limit - d) / base) return false;
    v = v * base + d;
  }
  Int64 r;
  if (hex) {
    // Two's complement in the type's width.
    if (bits < 64 && v >= (UInt64(1) << (bits - 1))) r = Int64(v) - (Int64(1) << bits);
    else r = Int64(v);
    if (neg) {
      // The smallest value has no positive counterpart in the type, so "-$80000000" is refused for
      // 32 bits.
      if (r == min) return false;
      r = -r;
    }
  } else {
    r = neg ? (v == UInt64(-(min + 1)) + 1 ? min : -Int64(v)) : Int64(v);
  }
  // Written only on success, so a failed parse leaves the caller's variable as it was.
  out = r;
  return true;
}

[[noreturn]] void InvalidInteger(const String& s) {
  throw EConvertError("'" + s + "' is not a valid integer value");
}
}  // namespace

bool TryStrToInt(const String& s, Integer& value) {
  Int64 v;
  if (!ParseInteger(s, INT32_MIN, INT32_MAX, 32, v)) return false;
  value = Integer(v);
  return true;
}

bool TryStrToInt64(const String& s, Int64& value) { return ParseInteger(s, INT64_MIN, INT64_MAX, 64, value); }

Integer StrToInt(const String& s) {
  Integer v;
  if (!TryStrToInt(s, v)) InvalidInteger(s);
  return v;
}

Int64 StrToInt64(const String& s) {
  Int64 v;
  if (!TryStrToInt64(s, v)) InvalidInteger(s);
  return v;
}

Integer StrToIntDef(const String& s, Integer def) {
  Integer v;
  return TryStrToInt(s, v) ? v : def;
}

Int64 StrToInt64Def(const String& s, Int64 def) {
  Int64 v;
  return TryStrToInt64(s, v) ? v : def;
}

// ---------------------------------------------------------------------------------------------
// File names

namespace {
// The offset just after the last delimiter, 0 when there is none. ExtractFilePath and
// ExtractFileName both cut here, so their results joined give the path back.
size_t NameStart(const String& path) {
  size_t p = path.rfind(PathDelim);
  return p == String::npos ? 0 : p + 1;
}
// The offset of the extension's dot in the name part, or npos. A name that starts with its
// only dot (".profile") has no extension.
size_t ExtDot(const String& path) {
  size_t start = NameStart(path);
  size_t p = path.rfind('.');
  // A dot before the name belongs to a directory: in "v1.2/readme" the name starts at 5 and the
  // dot is at 2, so there is no extension.
  if (p == String::npos || p <= start) return String::npos;
  return p;
}
}  // namespace

String ExtractFileName(const String& path) { return path.substr(NameStart(path)); }
String ExtractFilePath(const String& path) { return path.substr(0, NameStart(path)); }

// Drops the delimiter that ExtractFilePath keeps: "/usr/lib" gives "/usr".
String ExtractFileDir(const String& path) {
  size_t start = NameStart(path);
  if (start == 0) return "";
  if (start == 1) return "/";  // the root keeps its delimiter
  return path.substr(0, start - 1);
}

String ExtractFileExt(const String& path) {
  size_t p = ExtDot(path);
  return p == String::npos ? "" : path.substr(p);
}

// The extension must bring its own dot: "a.txt" with ".csv" gives "a.csv". An empty one removes
// the extension, and a path without one has it appended.
String ChangeFileExt(const String& path, const String& extension) {
  size_t p = ExtDot(path);
  return (p == String::npos ? path : path.substr(0, p)) + extension;
}

String IncludeTrailingPathDelimiter(const String& path) {
  if (!path.empty() && path.back() == PathDelim) return path;
  return path + PathDelim;
}

String ExcludeTrailingPathDelimiter(const String& path) {
  // Removes one delimiter at most, and never from a path of a single character, so the root stays
  // the root.
  if (path.size() > 1 && path.back() == PathDelim) return path.substr(0, path.size() - 1);
  return path;
}

// stat follows symbolic links, so a link to a regular file counts. False also covers a path that
// cannot be examined, for instance for lack of permission.
bool FileExists(const String& path) {
  struct stat st;
  return !path.empty() && stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

bool DirectoryExists(const String& path) {
  struct stat st;
  return !path.empty() && stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// Creates one level only: the parent must exist, and a directory that is already there gives
// false. The process's umask narrows the mode.
bool CreateDir(const String& dir) { return !dir.empty() && mkdir(dir.c_str(), 0777) == 0; }

}  // namespace korvan
