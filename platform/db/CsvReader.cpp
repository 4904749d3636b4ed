#include "db/CsvReader.h"

#include <unicode/ucnv.h>

#include "db/CsvReaderInternal.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cerrno>
#include <charconv>
#include <chrono>
#include <climits>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <deque>
#include <iterator>
#include <memory>
#include <fcntl.h>
#include <functional>
#include <sys/stat.h>
#include <unistd.h>
#include <unordered_set>
#if defined(__x86_64__)
#include <immintrin.h>
#endif

#include "rtl/SysUtils.h"

namespace korvan {

namespace {

String Quoted(const String& file_name) { return "'" + file_name + "'"; }

// The error of a file that another program changed while it was read.
ECsvError ChangedWhileRead(const String& file_name) {
  return ECsvError("The file " + Quoted(file_name) + " changed while it was read");
}

// The error of a file that holds a NUL character.
ECsvError NotATextFile(const String& file_name) {
  return ECsvError("The file " + Quoted(file_name) + " is not a text file");
}

// ---------------------------------------------------------------------------------------------
// Encodings

// The length of the valid UTF-8 sequence at p (0: invalid; -1: cut by the end).
int Utf8SequenceAt(const unsigned char* p, const unsigned char* end) {
  unsigned c = *p;
  if (c < 0x80) return 1;
  int n;
  uint32_t cp;
  if (c >= 0xC2 && c <= 0xDF) { n = 1; cp = c & 0x1F; }
  else if (c >= 0xE0 && c <= 0xEF) { n = 2; cp = c & 0x0F; }
  else if (c >= 0xF0 && c <= 0xF4) { n = 3; cp = c & 0x07; }
  else return 0;
  for (int i = 1; i <= n; ++i) {
    if (p + i >= end) return -1;
    if ((p[i] & 0xC0) != 0x80) return 0;
    cp = (cp << 6) | (p[i] & 0x3F);
  }
  if ((n == 2 && cp < 0x800) || (n == 3 && (cp < 0x10000 || cp > 0x10FFFF)) || (cp >= 0xD800 && cp <= 0xDFFF))
    return 0;
  return n + 1;
}

// Skips ASCII other than NUL, 64 bytes a step as four vectors (the compilers' vector
// extension) and then 8 bytes at a time; stops at most a step before the first byte that is
// not.
const unsigned char* SkipAscii(const unsigned char* p, const unsigned char* end) {
  using TBytes = uint8_t __attribute__((vector_size(16)));
  auto other = [](const unsigned char* at) {
    TBytes b;
    std::memcpy(&b, at, 16);
    return TBytes(b - 1) >= 0x7F;  // zero wraps to 0xFF
  };
  while (end - p >= 64) {
    const auto any = other(p) | other(p + 16) | other(p + 32) | other(p + 48);
    uint64_t half[2];
    std::memcpy(half, &any, 16);
    if ((half[0] | half[1]) != 0) break;
    p += 64;
  }
  constexpr uint64_t kOnes = 0x0101010101010101ull, kHigh = 0x8080808080808080ull;
  while (end - p >= 8) {
    uint64_t w;
    std::memcpy(&w, p, 8);
    if ((w | ((w - kOnes) & ~w)) & kHigh) break;  // a high bit for a high or a zero byte
    p += 8;
  }
  return p;
}

// One pass over text that should be UTF-8: whether it holds a NUL byte and whether it is valid.
// A sequence cut by the end of a text that is not `whole` (a slice of a file) is neither; the
// answer is then where the checked bytes end (else the text's size).
std::size_t ScanText(std::string_view s, bool& nul, bool& valid, bool whole = true) {
  nul = false;
  valid = true;
  const auto* begin = reinterpret_cast<const unsigned char*>(s.data());
  const auto* p = begin;
  const auto* end = p + s.size();
  while (p < end) {
    p = SkipAscii(p, end);
    if (p >= end) break;
    if (*p < 0x80) {
      if (*p == 0) {
        nul = true;
        return std::size_t(p - begin);
      }
      ++p;
      continue;
    }
    int n = Utf8SequenceAt(p, end);
    if (n < 0 && !whole) return std::size_t(p - begin);
    if (n <= 0) {
      valid = false;
      nul = std::memchr(p, 0, std::size_t(end - p)) != nullptr;
      return std::size_t(p - begin);
    }
    p += n;
  }
  return s.size();
}

// Converts through ICU, stopping at the first byte sequence the encoding does not define;
// without `out`, only tells whether the bytes are text of the encoding.
bool ConvertToUtf8(const char* encoding, std::string_view bytes, String* out) {
  UErrorCode err = U_ZERO_ERROR;
  std::unique_ptr<UConverter, void (*)(UConverter*)> conv(ucnv_open(encoding, &err), ucnv_close);
  if (U_FAILURE(err)) return false;
  err = U_ZERO_ERROR;  // an alias warning is no failure
  ucnv_setToUCallBack(conv.get(), UCNV_TO_U_CALLBACK_STOP, nullptr, nullptr, nullptr, &err);
  if (U_FAILURE(err)) return false;
  // Through a small buffer of UTF-16 units, so that the file is never held twice over (and a
  // short text takes no more than it needs); a first pass measures the text so that it is
  // allocated once.
  std::vector<UChar> buffer(std::min(std::size_t(1) << 15, bytes.size() + 2));
  auto convert = [&](auto&& put) {
    ucnv_resetToUnicode(conv.get());
    const char* src = bytes.data();
    const char* end = src + bytes.size();
    uint32_t high = 0;  // a high surrogate waiting for its pair
    for (;;) {
      UChar* target = buffer.data();
      err = U_ZERO_ERROR;
      ucnv_toUnicode(conv.get(), &target, buffer.data() + buffer.size(), &src, end, nullptr, true, &err);
      for (const UChar* u = buffer.data(); u < target; ++u) {
        uint32_t cp = *u;
        if (high != 0) {
          if (cp < 0xDC00 || cp > 0xDFFF) return false;  // an unpaired surrogate
          put(0x10000 + ((high - 0xD800) << 10) + (cp - 0xDC00));
          high = 0;
        } else if (cp >= 0xD800 && cp <= 0xDBFF) {
          high = cp;
        } else if (cp >= 0xDC00 && cp <= 0xDFFF) {
          return false;
        } else {
          put(cp);
        }
      }
      if (err == U_BUFFER_OVERFLOW_ERROR) continue;
      if (U_FAILURE(err)) return false;
      return high == 0;
    }
  };
  std::size_t length = 0;
  if (!convert([&](uint32_t cp) { length += cp < 0x80 ? 1 : cp < 0x800 ? 2 : cp < 0x10000 ? 3 : 4; })) return false;
  if (!out) return true;
  out->clear();
  out->reserve(length);
  return convert([&](uint32_t cp) { AppendUtf8(*out, char32_t(cp)); });
}

// The length of the beginning of `s` that holds whole Shift-JIS characters: a double-byte
// character cut by the end is left out. No second byte of one is below 0x40, so a character
// starts after such a byte; the walk over first and second bytes goes from the last of them.
std::size_t WholeShiftJis(std::string_view s) {
  const auto* b = reinterpret_cast<const unsigned char*>(s.data());
  auto lead = [](unsigned c) { return (c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xFC); };
  std::size_t i = s.size();
  while (i > 0 && b[i - 1] >= 0x40) --i;
  while (i + 1 < s.size()) i += lead(b[i]) ? 2 : 1;
  return i + 1 == s.size() && lead(b[i]) ? i : s.size();
}

// Counts the valid multi-byte sequences and the bytes that start no valid sequence; a
// sequence cut by the end of a sample that is not the whole file counts as neither.
void CountUtf8(std::string_view s, bool whole, std::size_t& multi, std::size_t& invalid) {
  multi = invalid = 0;
  const auto* p = reinterpret_cast<const unsigned char*>(s.data());
  const auto* end = p + s.size();
  while (p < end) {
    if (*p < 0x80) {
      p = SkipAscii(p + 1, end);
      continue;
    }
    int n = Utf8SequenceAt(p, end);
    if (n < 0 && !whole) break;
    if (n <= 0) {
      ++invalid;
      ++p;
    } else {
      ++multi;
      p += n;
    }
  }
}

// UTF-8 text with every byte that starts no valid sequence replaced by U+FFFD.
String RepairUtf8(std::string_view s) {
  String out;
  out.reserve(s.size() + s.size() / 16);
  const auto* p = reinterpret_cast<const unsigned char*>(s.data());
  const auto* end = p + s.size();
  while (p < end) {
    const unsigned char* run = p;
    while (p < end && *p < 0x80) ++p;
    out.append(reinterpret_cast<const char*>(run), std::size_t(p - run));
    if (p >= end) break;
    int n = Utf8SequenceAt(p, end);
    if (n <= 0) {
      out += "\xEF\xBF\xBD";
      ++p;
    } else {
      out.append(reinterpret_cast<const char*>(p), std::size_t(n));
      p += n;
    }
  }
  return out;
}

// The first bytes of a file decide its encoding, whatever part of it is read later.
constexpr std::size_t kEncodingSample = std::size_t(1) << 20;

// Bytes that start with UTF-16's byte-order mark, of either order.
bool StartsAsUtf16(std::string_view bytes) {
  return bytes.substr(0, 2) == "\xFF\xFE" || bytes.substr(0, 2) == "\xFE\xFF";
}
// The size of UTF-8's byte-order mark at the start of the bytes (0 without one).
std::size_t Utf8MarkSize(std::string_view bytes) { return bytes.substr(0, 3) == "\xEF\xBB\xBF" ? 3 : 0; }

// Decodes into `storage` unless the bytes can be used as they stand; returns the UTF-8 view.
// The bytes are all that is read: a record limit's records, never what follows them, so a read
// of them decodes as a read of a file that ends after them would. UTF-16 by its byte-order
// mark; otherwise the first kEncodingSample bytes decide, or all of them when those are plain
// ASCII: UTF-8 when no sequence is invalid; else Shift-JIS when that reads the sample and its
// invalid bytes outnumber its valid multi-byte sequences; else UTF-8 when it had valid
// sequences. Invalid bytes past a sample that so decided for UTF-8 let all the bytes decide
// again by the same rule, between Shift-JIS and UTF-8 whose invalid bytes read as U+FFFD.
std::string_view Decode(std::string_view bytes, const String& file_name, String& storage, String& encoding) {
  if (StartsAsUtf16(bytes)) {
    bool little = bytes[0] == '\xFF';
    encoding = little ? "UTF-16LE" : "UTF-16BE";
    std::string_view body = bytes.substr(2);
    if (body.size() % 2 != 0 || !ConvertToUtf8(encoding.c_str(), body, &storage))
      throw ECsvError("The file " + Quoted(file_name) + " is not valid " + encoding + " text");
    if (storage.find('\0') != String::npos)
      throw NotATextFile(file_name);
    return storage;
  }
  const bool bom = Utf8MarkSize(bytes) != 0;
  std::string_view body = bytes.substr(Utf8MarkSize(bytes));
  bool nul = false, valid = true;
  ScanText(body, nul, valid);
  if (nul) throw NotATextFile(file_name);
  if (bom) {
    if (!valid) throw ECsvError("The file " + Quoted(file_name) + " is not valid UTF-8 text");
    encoding = "UTF-8";
    return body;
  }
  // Valid UTF-8 holds no invalid byte, which decides for UTF-8 without counting.
  if (valid) {
    encoding = "UTF-8";
    return body;
  }
  std::size_t multi = 0, invalid = 0;
  std::string_view sample = bytes.substr(0, kEncodingSample);
  bool sample_whole = bytes.size() <= kEncodingSample;
  CountUtf8(sample, sample_whole, multi, invalid);
  if (multi == 0 && invalid == 0) {
    // A plain ASCII beginning tells nothing: the bytes read decide.
    sample = body;
    sample_whole = true;
    CountUtf8(sample, true, multi, invalid);
  }
  // Shift-JIS text reads as UTF-8 mostly as invalid bytes, its kanji always; UTF-8 text with a
  // stray byte of another encoding has valid sequences (its accented letters) at least as many.
  auto shift_jis_outweighs = [](std::size_t valid_sequences, std::size_t invalid_bytes) {
    return invalid_bytes > valid_sequences;
  };
  if (shift_jis_outweighs(multi, invalid)) {
    // A sample that is not the whole text ends on a character of the encoding tried: one cut
    // by its end is no error (CountUtf8 leaves out a UTF-8 sequence cut so).
    std::string_view sj = sample_whole ? sample : sample.substr(0, WholeShiftJis(sample));
    if (ConvertToUtf8("Shift_JIS", sj, nullptr)) {
      if (!ConvertToUtf8("Shift_JIS", body, &storage))
        throw ECsvError("The file " + Quoted(file_name) + " is neither UTF-8 nor Shift-JIS text");
      encoding = "Shift-JIS";
      return storage;
    }
    if (multi == 0) throw ECsvError("The file " + Quoted(file_name) + " is neither UTF-8 nor Shift-JIS text");
  } else if (!sample_whole) {
    // Invalid bytes past a sample that looked like UTF-8: all the bytes decide between
    // Shift-JIS and UTF-8 with replacement characters.
    CountUtf8(body, true, multi, invalid);
    if (shift_jis_outweighs(multi, invalid) && ConvertToUtf8("Shift_JIS", body, &storage)) {
      encoding = "Shift-JIS";
      return storage;
    }
  }
  encoding = "UTF-8";
  storage = RepairUtf8(body);
  return storage;
}

// ---------------------------------------------------------------------------------------------
// Values

[[gnu::always_inline]] inline std::string_view TrimBlanks(std::string_view s) {
  if (s.empty() || (s.front() != ' ' && s.front() != '\t' && s.back() != ' ' && s.back() != '\t')) return s;
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
  return s;
}

inline bool IsDigit(char c) { return c >= '0' && c <= '9'; }

inline bool TryParseInt32(std::string_view s, int64_t& v) {
  const char* p = s.data();
  const char* end = p + s.size();
  bool neg = false;
  if (p < end && (*p == '+' || *p == '-')) neg = *p++ == '-';
  if (p == end || end - p > 11) return false;
  int64_t r = 0;
  for (; p < end; ++p) {
    unsigned d = unsigned(static_cast<unsigned char>(*p)) - '0';
    if (d > 9) return false;
    r = r * 10 + d;
  }
  if (neg) r = -r;
  if (r < INT32_MIN || r > INT32_MAX) return false;
  v = r;
  return true;
}

// Plain decimals of at most 15 digits ("-1234.56"): the digits as an integer and the power of
// ten to divide by are both exact doubles, so the one division rounds correctly and gives what
// the general conversion gives. False for anything else (exponents, more digits, "5.", ".5").
inline bool TryParseShortDecimal(std::string_view s, double& v) {
  static constexpr double kPow10[] = {1e0, 1e1, 1e2, 1e3, 1e4, 1e5, 1e6, 1e7, 1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15};
  std::size_t i = 0, n = s.size();
  bool neg = false;
  if (i < n && (s[i] == '+' || s[i] == '-')) neg = s[i++] == '-';
  if (n - i > 16) return false;
  uint64_t m = 0;
  std::size_t digits = 0, point = 0;
  for (; i < n; ++i) {
    unsigned d = unsigned(static_cast<unsigned char>(s[i])) - '0';
    if (d <= 9) {
      m = m * 10 + d;
      ++digits;
    } else if (s[i] == '.' && point == 0 && digits > 0 && i + 1 < n) {
      point = digits;
    } else {
      return false;
    }
  }
  if (digits == 0 || digits > 15) return false;
  double d = double(m);
  if (point > 0) d /= kPow10[digits - point];
  v = neg ? -d : d;
  return true;
}

// Digits with at most one decimal point and an optional exponent; a sign in front.
bool TryParseFloat(std::string_view s, double& v) {
  if (TryParseShortDecimal(s, v)) return true;
  std::size_t i = 0, n = s.size();
  if (i < n && (s[i] == '+' || s[i] == '-')) ++i;
  std::size_t start_digits = i;
  std::size_t digits = 0;
  while (i < n && IsDigit(s[i])) { ++i; ++digits; }
  if (i < n && s[i] == '.') {
    ++i;
    while (i < n && IsDigit(s[i])) { ++i; ++digits; }
  }
  if (digits == 0) return false;
  if (i < n && (s[i] == 'e' || s[i] == 'E')) {
    ++i;
    if (i < n && (s[i] == '+' || s[i] == '-')) ++i;
    std::size_t exp_digits = 0;
    while (i < n && IsDigit(s[i])) { ++i; ++exp_digits; }
    if (exp_digits == 0) return false;
  }
  if (i != n) return false;
  const char* first = s.data() + start_digits;
  // from_chars takes no '+' and a '-' only when it is the first character.
  if (start_digits == 1 && s[0] == '-') first = s.data();
  auto res = std::from_chars(first, s.data() + n, v);
  if (res.ec != std::errc() || res.ptr != s.data() + n) return false;
  return v == v && v - v == 0;  // finite only
}

constexpr int64_t DaysFromCivil(int64_t y, unsigned m, unsigned d) {
  y -= m <= 2;
  const int64_t era = (y >= 0 ? y : y - 399) / 400;
  const unsigned yoe = unsigned(y - era * 400);
  const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + int64_t(doe) - 719468;
}

inline bool IsLeap(int y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }

inline bool ValidDate(int y, int m, int d) {
  static const int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  if (y < 1 || y > 9999 || m < 1 || m > 12 || d < 1) return false;
  int md = days[m - 1] + (m == 2 && IsLeap(y) ? 1 : 0);
  return d <= md;
}

int ClockYear() {
  std::time_t t = std::time(nullptr);
  std::tm tm{};
  localtime_r(&t, &tm);
  return tm.tm_year + 1900;
}

// Reads 1 to `max_digits` digits.
bool ReadNumber(std::string_view s, std::size_t& i, int max_digits, int& value, int& count) {
  value = 0;
  count = 0;
  while (i < s.size() && IsDigit(s[i]) && count < max_digits) {
    value = value * 10 + (s[i] - '0');
    ++i;
    ++count;
  }
  return count > 0 && !(i < s.size() && IsDigit(s[i]));
}

// hh:nn, hh:nn:ss or hh:nn:ss.zzz from position i to the end.
bool ReadTime(std::string_view s, std::size_t i, double& fraction) {
  int h, n, sec = 0, ms = 0, c;
  if (!ReadNumber(s, i, 2, h, c)) return false;
  if (i >= s.size() || s[i] != ':') return false;
  ++i;
  if (!ReadNumber(s, i, 2, n, c) || c != 2) return false;
  if (i < s.size() && s[i] == ':') {
    ++i;
    if (!ReadNumber(s, i, 2, sec, c) || c != 2) return false;
    if (i < s.size() && s[i] == '.') {
      ++i;
      if (!ReadNumber(s, i, 3, ms, c)) return false;
      for (; c < 3; ++c) ms *= 10;
    }
  }
  if (i != s.size() || h > 23 || n > 59 || sec > 59) return false;
  fraction = (h * 3600000.0 + n * 60000.0 + sec * 1000.0 + ms) / 86400000.0;
  return true;
}

double Compose(int y, int m, int d, double time) {
  constexpr int64_t kDayZero = DaysFromCivil(1899, 12, 30);
  double days = double(DaysFromCivil(y, unsigned(m), unsigned(d)) - kDayZero);
  return days < 0 ? days - time : days + time;
}

// A date part in the order y, m, d given by `order` ("ymd", "mdy", "dmy"), with one separator.
bool ReadDate(std::string_view s, std::size_t& i, const char* order, const char* seps,
              const TCsvLocale& locale, int& y, int& m, int& d) {
  char sep = 0;
  int parts[3];
  int counts[3];
  for (int k = 0; k < 3; ++k) {
    int max_digits = order[k] == 'y' ? 4 : 2;
    if (!ReadNumber(s, i, max_digits, parts[k], counts[k])) return false;
    if (k < 2) {
      if (i >= s.size()) return false;
      char c = s[i];
      bool is_sep = false;
      for (const char* q = seps; *q != '\0'; ++q) is_sep |= *q == c;
      if (!is_sep) return false;
      if (sep == 0) sep = c;
      else if (c != sep) return false;
      ++i;
    }
  }
  for (int k = 0; k < 3; ++k) {
    if (order[k] == 'y') {
      y = parts[k];
      if (counts[k] <= 2) {
        if (order[0] == 'y') return false;  // year-first forms take four digits
        int window = locale.TwoDigitYearCenturyWindow;
        int current = locale.CurrentYear > 0 ? locale.CurrentYear : ClockYear();
        if (window > 0) {
          int threshold = current - window;
          y += threshold / 100 * 100;
          if (y < threshold) y += 100;
        } else {
          y += current / 100 * 100;
        }
      } else if (counts[k] == 3) {
        return false;
      }
      if (counts[k] == 1) return false;
    } else if (order[k] == 'm') {
      m = parts[k];
    } else {
      d = parts[k];
    }
  }
  return ValidDate(y, m, d);
}

// The order of day, month and year in a short date format such as "M/d/yyyy" or "yyyy/MM/dd".
String DateOrder(const String& format) {
  String order;
  for (char c : format) {
    char l = char(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
    if ((l == 'd' || l == 'm' || l == 'y') && order.find(l) == String::npos) order += l;
  }
  if (order.size() != 3) order = "mdy";
  return order;
}

// The usual form first: a year-first date without a time ("2024-03-31", "2024/3/5"), read as
// the general rules below read it.
inline bool TryYearFirstDate(std::string_view s, double& value) {
  std::size_t n = s.size();
  if (n < 8 || n > 10 || !IsDigit(s[0]) || !IsDigit(s[1]) || !IsDigit(s[2]) || !IsDigit(s[3])) return false;
  char sep = s[4];
  if (sep != '-' && sep != '/' && sep != '.') return false;
  auto number = [&](std::size_t& j, int& v) {
    if (j >= n || !IsDigit(s[j])) return false;
    v = s[j++] - '0';
    if (j < n && IsDigit(s[j])) v = v * 10 + (s[j++] - '0');
    return true;
  };
  int y = (s[0] - '0') * 1000 + (s[1] - '0') * 100 + (s[2] - '0') * 10 + (s[3] - '0'), m, d;
  std::size_t j = 5;
  if (!number(j, m) || j >= n || s[j] != sep) return false;
  ++j;
  if (!number(j, d) || j != n || !ValidDate(y, m, d)) return false;
  value = Compose(y, m, d, 0);
  return true;
}

bool TryDateTime(std::string_view s, const TCsvLocale& locale, const String& order, const char* locale_seps,
                 double& value) {
  if (s.empty() || !IsDigit(s[0])) return false;
  if (TryYearFirstDate(s, value)) return true;
  // A time alone.
  double fraction = 0;
  if (s.size() >= 4 && (s[1] == ':' || s[2] == ':') && ReadTime(s, 0, fraction)) {
    value = fraction;
    return true;
  }
  auto finish = [&](std::size_t i, int y, int m, int d) {
    double t = 0;
    if (i < s.size()) {
      if (s[i] != ' ' && s[i] != 'T') return false;
      std::size_t j = i + 1;
      while (s[i] == ' ' && j < s.size() && s[j] == ' ') ++j;
      if (!ReadTime(s, j, t)) return false;
    }
    value = Compose(y, m, d, t);
    return true;
  };
  int y = 0, m = 0, d = 0;
  std::size_t i = 0;
  if (ReadDate(s, i, "ymd", "-/.", locale, y, m, d) && finish(i, y, m, d)) return true;
  i = 0;
  if (order != "ymd" && ReadDate(s, i, order.c_str(), locale_seps, locale, y, m, d) && finish(i, y, m, d))
    return true;
  return false;
}

// ---------------------------------------------------------------------------------------------
// Column building. A column keeps its narrowest type so far and its values converted to it;
// texts are kept only once the column is text. When a column turns to text after some
// records, the texts of those records are read again from the file text at the end, in one
// pass for all such columns.

enum class TGuess : uint8_t { Unknown, Int, Float, Date, Text };

struct TColumnBuilder {
  TGuess guess = TGuess::Unknown;
  std::size_t rows = 0;           // values added so far
  bool any_value = false;         // a non-null value was seen
  bool any_null = false;          // a null was seen: `nulls` holds a bit for every row
  TMemBits nulls;                 // while not text, once a null was seen
  std::vector<int32_t> ints;
  std::vector<double> floats;     // floats or dates
  TMemColumn text{TMemColumnKind::Text};  // once text: the values from row text_from on
  std::size_t text_from = 0;
  std::size_t max_chars = 0;
};

std::size_t CharCount(std::string_view s) {
  std::size_t n = 0;
  for (unsigned char c : s)
    if ((c & 0xC0) != 0x80) ++n;
  return n;
}

void NoteLength(TColumnBuilder& col, std::string_view value) {
  if (value.size() > col.max_chars) {
    std::size_t chars = value.size() <= MaxCsvStringSize ? value.size() : CharCount(value);
    if (chars > col.max_chars) col.max_chars = chars;
  }
}

struct TGuessContext {
  const TCsvLocale* locale;
  String order;
  String locale_seps;
};

void ToText(TColumnBuilder& col) {
  col.guess = TGuess::Text;
  if (!col.any_value) {
    // Only nulls so far: nothing to read again.
    col.text = TMemColumn::NullTexts(col.rows);
    col.text_from = 0;
  } else {
    col.text_from = col.rows;
  }
  col.nulls = TMemBits();
  std::vector<int32_t>().swap(col.ints);
  std::vector<double>().swap(col.floats);
}

void AddValue(TColumnBuilder& col, std::string_view value, const TGuessContext& ctx) {
  if (col.guess == TGuess::Text) {
    col.text.AppendText(value);
    NoteLength(col, value);
    ++col.rows;
    return;
  }
  std::string_view v = TrimBlanks(value);
  int64_t iv;
  double dv;
  bool ok = true;
  switch (col.guess) {
    case TGuess::Unknown:
      if (TryParseInt32(v, iv)) {
        col.guess = TGuess::Int;
        col.ints.resize(col.rows, 0);
        col.ints.push_back(int32_t(iv));
      } else if (TryParseFloat(v, dv)) {
        col.guess = TGuess::Float;
        col.floats.resize(col.rows, 0);
        col.floats.push_back(dv);
      } else if (TryDateTime(v, *ctx.locale, ctx.order, ctx.locale_seps.c_str(), dv)) {
        col.guess = TGuess::Date;
        col.floats.resize(col.rows, 0);
        col.floats.push_back(dv);
      } else {
        ok = false;
      }
      break;
    case TGuess::Int:
      if (TryParseInt32(v, iv)) {
        col.ints.push_back(int32_t(iv));
      } else if (TryParseFloat(v, dv)) {
        col.guess = TGuess::Float;
        col.floats.reserve(col.ints.capacity());
        for (int32_t x : col.ints) col.floats.push_back(double(x));
        std::vector<int32_t>().swap(col.ints);
        col.floats.push_back(dv);
      } else {
        ok = false;
      }
      break;
    case TGuess::Float:
      if (TryParseFloat(v, dv)) col.floats.push_back(dv);
      else ok = false;
      break;
    case TGuess::Date:
      if (TryDateTime(v, *ctx.locale, ctx.order, ctx.locale_seps.c_str(), dv)) col.floats.push_back(dv);
      else ok = false;
      break;
    case TGuess::Text:
      break;
  }
  if (ok) {
    if (col.any_null) col.nulls.push_back(false);
    NoteLength(col, value);
    col.any_value = true;
    ++col.rows;
    return;
  }
  ToText(col);
  col.text.AppendText(value);
  NoteLength(col, value);
  col.any_value = true;
  ++col.rows;
}

// The usual value, inline in the record loop: one the column's type reads as it stands (a text
// for a text column, a plain integer, a plain decimal, a year-first date). False leaves it to
// AddValue, which reads it by the general rules and changes the column's type when it must.
[[gnu::always_inline]] inline bool AddUsualValue(TColumnBuilder& col, std::string_view value) {
  int64_t iv;
  double dv;
  switch (col.guess) {
    case TGuess::Text:
      col.text.AppendText(value);
      NoteLength(col, value);
      ++col.rows;
      return true;
    case TGuess::Int:
      if (!TryParseInt32(TrimBlanks(value), iv)) return false;
      col.ints.push_back(int32_t(iv));
      break;
    case TGuess::Float:
      if (!TryParseShortDecimal(TrimBlanks(value), dv)) return false;
      col.floats.push_back(dv);
      break;
    case TGuess::Date:
      if (!TryYearFirstDate(TrimBlanks(value), dv)) return false;
      col.floats.push_back(dv);
      break;
    case TGuess::Unknown:
      return false;
  }
  if (col.any_null) col.nulls.push_back(false);
  NoteLength(col, value);
  ++col.rows;
  return true;
}

void AddNull(TColumnBuilder& col) {
  if (col.guess == TGuess::Text) {
    col.text.AppendNull();
  } else {
    if (!col.any_null) {
      // The first null: the bits of the rows before, all clear, with room for the rows to come.
      col.nulls.reserve(std::max(col.ints.capacity(), col.floats.capacity()));
      col.nulls.assign(col.rows, false);
      col.any_null = true;
    }
    col.nulls.push_back(true);
    if (col.guess == TGuess::Int) col.ints.push_back(0);
    else if (col.guess == TGuess::Float || col.guess == TGuess::Date) col.floats.push_back(0);
  }
  ++col.rows;
}

// ---------------------------------------------------------------------------------------------
// Splitting the text into records and values.

// A quoted value that runs to the end of the text; `offset` is where its quote stands.
struct TUnterminatedQuote {
  std::size_t offset;
};

class TSplitter {
 public:
  explicit TSplitter(std::string_view text) : begin_(text.data()), p_(text.data()), end_(text.data() + text.size()) {}

  bool AtEnd() const { return p_ >= end_; }

  // Skips lines that hold nothing at all.
  void SkipEmptyLines() {
    while (p_ < end_ && (*p_ == '\r' || *p_ == '\n')) ++p_;
  }

  // One value of a record: a view into the text, or, quoted, into the record's scratch text.
  struct TValue {
    std::size_t at = 0, size = 0;
    bool quoted = false;
  };
  // The values of a record. Their room only grows, so that the record loop adds a value in
  // place without a call (a vector's emplace_back, which the compiler may leave a call as the
  // unit grows, cost the loop 5%).
  class TValues {
   public:
    TValues() = default;
    TValues(const TValues&) = delete;
    TValues& operator=(const TValues&) = delete;
    const TValue* begin() const { return room_.data(); }
    const TValue* end() const { return end_; }
    void Clear() { end_ = room_.data(); }
    [[gnu::always_inline]] TValue& Add() {
      if (end_ == limit_) Grow();
      *end_ = TValue{};
      return *end_++;
    }

   private:
    void Grow() {
      const std::size_t count = std::size_t(end_ - room_.data());
      room_.resize(room_.size() * 2 + 16);
      end_ = room_.data() + count;
      limit_ = room_.data() + room_.size();
    }
    std::vector<TValue> room_;
    TValue* end_ = nullptr;
    TValue* limit_ = nullptr;
  };

  // Reads the values of the record at the reader's place into `values`, a quoted value into
  // the record's scratch text (without its quotes, "" as "), the reader then standing past the
  // record's line break. A record cut by the end of the text (when the text is a slice of a
  // file and the next slice goes on: `whole` false) answers false and leaves the reader where
  // the record starts: its last value runs into the end, or a quoted value finds no closing
  // quote. With `whole` the end of the text ends the record, and a quoted value without its
  // closing quote raises TUnterminatedQuote. Inlined into the record loops: it runs for every
  // record of the file.
  [[gnu::always_inline]] bool ReadRecord(TValues& values, bool whole) {
    const char* const start = p_;
    values.Clear();
    scratch_.clear();
    for (;;) {
      // Written in its place (a value built aside and copied in would be read back before its
      // parts are stored).
      TValue& v = values.Add();
      const char* p = p_;
      if (p < end_ && *p == '"') {
        v.quoted = true;
        v.at = scratch_.size();
        p = ReadQuoted(whole);
        v.size = scratch_.size() - v.at;
      } else {
        p = EndOfValue(p);
        v.at = std::size_t(p_ - begin_);
        v.size = std::size_t(p - p_);
      }
      if (p == nullptr || (p >= end_ && !whole)) {
        p_ = start;
        return false;
      }
      if (p < end_ && *p == ',') {
        p_ = p + 1;
        continue;
      }
      if (p < end_) {
        if (*p == '\r' && p + 1 < end_ && p[1] == '\n') ++p;
        ++p;
      }
      p_ = p;
      return true;
    }
  }
  std::string_view Text(const TValue& v) const {
    return v.quoted ? std::string_view(scratch_).substr(v.at, v.size) : std::string_view(begin_ + v.at, v.size);
  }
  // Where the reader stands, from the text's start.
  std::size_t Position() const { return std::size_t(p_ - begin_); }

 private:
  // Where the unquoted value at `p` ends (at a comma, a line break or the end of the text),
  // eight bytes at a time: a byte below 14 (the line breaks among them) or a comma marks a
  // word, and the lowest mark is a true one (a mark above a true match may be false, never
  // one below it; little-endian words). A control character other than a line break only
  // makes the search go on past it.
  [[gnu::always_inline]] const char* EndOfValue(const char* p) const {
    static_assert(std::endian::native == std::endian::little);
    constexpr uint64_t kOnes = 0x0101010101010101ull, kHighs = 0x8080808080808080ull;
    constexpr uint64_t kComma = kOnes * ',', kBelow14 = kOnes * 14;
    for (;;) {
      if (end_ - p < 8) {
        while (p < end_ && *p != ',' && *p != '\r' && *p != '\n') ++p;
        return p;
      }
      uint64_t w;
      std::memcpy(&w, p, 8);
      uint64_t x = w ^ kComma;
      uint64_t m = (((x - kOnes) & ~x) | ((w - kBelow14) & ~w)) & kHighs;
      if (m == 0) {
        p += 8;
        continue;
      }
      const char* q = p + (std::countr_zero(m) >> 3);
      if (*q == ',' || *q == '\r' || *q == '\n') return q;
      p = q + 1;
    }
  }

  // Appends the quoted value at the reader's place to the scratch text; answers where it
  // ends (nullptr: no closing quote in a text that is not `whole`).
  const char* ReadQuoted(bool whole) {
    const char* p = p_ + 1;
    for (;;) {
      const char* q = static_cast<const char*>(std::memchr(p, '"', std::size_t(end_ - p)));
      if (q == nullptr) {
        if (!whole) return nullptr;
        throw TUnterminatedQuote{std::size_t(p_ - begin_)};
      }
      scratch_.append(p, std::size_t(q - p));
      p = q + 1;
      if (p < end_ && *p == '"') {
        scratch_ += '"';
        ++p;
        continue;
      }
      break;
    }
    // Characters between the closing quote and the next separator are kept.
    const char* s = p;
    while (p < end_ && *p != ',' && *p != '\r' && *p != '\n') ++p;
    scratch_.append(s, std::size_t(p - s));
    return p;
  }

  const char* begin_;
  const char* p_;
  const char* end_;
  String scratch_;
};

// The line (from 1) on which the byte at `offset` stands; CR LF, CR and LF each end a line.
std::size_t LineAt(std::string_view text, std::size_t offset) {
  std::size_t line = 1;
  for (std::size_t i = 0; i < offset && i < text.size(); ++i)
    if (text[i] == '\n' || (text[i] == '\r' && (i + 1 >= text.size() || text[i + 1] != '\n'))) ++line;
  return line;
}

TCsvColumnType FinishColumn(TColumnBuilder& b, TMemColumn& out) {
  if (!b.any_null && b.guess != TGuess::Text) b.nulls.assign(b.rows, false);
  switch (b.guess) {
    case TGuess::Int:
      out = TMemColumn::FromInts(std::move(b.nulls), std::move(b.ints));
      return TCsvColumnType::Integer;
    case TGuess::Float:
    case TGuess::Date: {
      bool date = b.guess == TGuess::Date;
      out = TMemColumn::FromFloats(std::move(b.nulls), std::move(b.floats));
      return date ? TCsvColumnType::DateTime : TCsvColumnType::Float;
    }
    case TGuess::Unknown:
      out = TMemColumn::NullTexts(b.rows);
      b.nulls = TMemBits();
      return TCsvColumnType::String;
    case TGuess::Text:
      break;
  }
  out = std::move(b.text);
  return b.max_chars > std::size_t(MaxCsvStringSize) ? TCsvColumnType::Memo : TCsvColumnType::String;
}

// The columns' names, each unique with ASCII letters in any case: blanks around a name are
// trimmed, a blank name becomes "F" and the column's ordinal, and a name already taken gets
// the first number that makes it free. Each name is a shared text whose hash under SameText
// is worked out here once and travels with it (to the field definitions, the fields and every
// data controller's index of names); the index holds views of the names, which the deque
// never moves (a name may be megabytes long: it is neither copied nor read again).
class TUniqueNames {
 public:
  void Add(String name) {
    std::string_view trimmed = TrimBlanks(name);
    if (trimmed.size() != name.size()) {
      name.erase(std::size_t(trimmed.data() + trimmed.size() - name.data()));
      name.erase(0, std::size_t(trimmed.data() - name.data()));
    }
    if (name.empty()) name = "F" + std::to_string(names_.size() + 1);
    TSharedString shared(std::move(name));
    if (used_.count(shared.SameTextKey()) != 0) {
      String candidate;
      for (int k = 1;; ++k) {
        candidate = shared.Get() + std::to_string(k);
        if (used_.count(TSameTextKey(candidate)) == 0) break;
      }
      shared = TSharedString(std::move(candidate));
    }
    names_.push_back(std::move(shared));
    used_.insert(names_.back().SameTextKey());
  }
  std::size_t Count() const { return names_.size(); }
  std::vector<TSharedString> Take() {
    std::vector<TSharedString> r(std::make_move_iterator(names_.begin()), std::make_move_iterator(names_.end()));
    used_.clear();
    names_.clear();
    return r;
  }

 private:
  std::deque<TSharedString> names_;
  std::unordered_set<TSameTextKey, TSameTextKeyHash> used_;
};

// The first read of a file whose records are limited.
constexpr std::size_t kFirstRead = std::size_t(1) << 20;

// Where the first `lines` non-empty lines (records, quoted line breaks included) of `n` code
// units end, as a unit index, when they end before the units do; npos otherwise. `unit(i)`
// gives the i-th code unit. Values are split as TSplitter splits them.
template <class Unit>
std::size_t ScanRecords(std::size_t n, const Unit& unit, uint64_t lines, uint64_t& seen) {
  seen = 0;
  std::size_t i = 0;
  auto is_break = [&](std::size_t k) { return unit(k) == '\r' || unit(k) == '\n'; };
  for (uint64_t r = 0; r < lines; ++r) {
    while (i < n && is_break(i)) ++i;
    if (i >= n) return String::npos;
    for (;;) {
      if (i < n && unit(i) == '"') {
        for (++i;;) {
          while (i < n && unit(i) != '"') ++i;
          if (i >= n) return String::npos;  // the quote may close in the rest of the file
          ++i;
          if (i < n && unit(i) == '"') {
            ++i;
            continue;
          }
          break;
        }
      }
      while (i < n && unit(i) != ',' && !is_break(i)) ++i;
      if (i >= n) return String::npos;  // a record that runs into the end may go on
      if (unit(i) == ',') {
        ++i;
        continue;
      }
      if (unit(i) == '\r' && i + 1 < n && unit(i + 1) == '\n') ++i;
      ++i;
      break;
    }
    seen = r + 1;
  }
  return i < n ? i : String::npos;
}

// The same for the bytes of a file's beginning, as a byte count: UTF-8 (or Shift-JIS, whose
// second bytes are never quotes, commas or line breaks) and UTF-16 after its byte-order mark.
std::size_t EndOfRecords(std::string_view bytes, uint64_t lines, uint64_t& seen) {
  const auto* b = reinterpret_cast<const unsigned char*>(bytes.data());
  if (StartsAsUtf16(bytes)) {
    bool little = b[0] == 0xFF;
    std::size_t units = (bytes.size() - 2) / 2;
    auto unit = [&](std::size_t k) {
      const unsigned char* u = b + 2 + 2 * k;
      return little ? unsigned(u[0] | (u[1] << 8)) : unsigned((u[0] << 8) | u[1]);
    };
    std::size_t end = ScanRecords(units, unit, lines, seen);
    return end == String::npos ? end : 2 + 2 * end;
  }
  auto unit = [&](std::size_t k) { return unsigned(b[k]); };
  return ScanRecords(bytes.size(), unit, lines, seen);
}

TCsvTable ReadCsvText(std::string_view bytes, const TCsvOptions& options, const String& file_name);

// The beginning of `bytes` that holds the records a limit keeps (the header and
// options.MaxRecords records): all that is decoded, as the bytes of a file that ends after
// them, so what follows the records changes nothing of them.
std::string_view KeptRecords(std::string_view bytes, const TCsvOptions& options) {
  if (options.MaxRecords < 0) return bytes;
  uint64_t seen = 0;
  std::size_t cut = EndOfRecords(bytes, uint64_t(options.MaxRecords) + 1, seen);
  return cut == String::npos ? bytes : bytes.substr(0, cut);
}

}  // namespace

bool TryParseCsvDateTime(std::string_view text, const TCsvLocale& locale, double& value) {
  String seps;
  seps += locale.DateSeparator;
  seps += "/-";
  return TryDateTime(TrimBlanks(text), locale, DateOrder(locale.ShortDateFormat), seps.c_str(), value);
}

String DecodeCsvBytes(std::string_view bytes, const String& file_name, String* encoding) {
  String storage, enc;
  std::string_view text = Decode(bytes, file_name, storage, enc);
  if (encoding) *encoding = enc;
  return storage.empty() ? String(text) : storage;
}

TCsvTable ReadCsvBytes(std::string_view bytes, const TCsvOptions& options, const String& file_name) {
  return ReadCsvText(KeptRecords(bytes, options), options, file_name);
}

namespace {

// The records of a CSV text, read from the whole text at once or slice by slice (a slice of a
// file ends anywhere: the record it cuts is read again whole from the next slice). The first
// record names the columns; each column keeps its narrowest type so far (see TColumnBuilder).
// Columns that turned to text late need the texts of their earlier records: those records are
// read again from where the data records start, in one pass for all such columns.
class TRecordReader {
 public:
  // `total`: the text's size, for the room the columns take early.
  TRecordReader(const TCsvOptions& options, const String& file_name, uint64_t total)
      : file_name_(file_name), total_(total),
        limit_(options.MaxRecords < 0 ? UINT64_MAX : uint64_t(options.MaxRecords)) {
    ctx_.locale = &options.Locale;
    ctx_.order = DateOrder(options.Locale.ShortDateFormat);
    ctx_.locale_seps = String(1, options.Locale.DateSeparator) + "/-";
  }

  // Reads the whole records of `text`, which starts at byte `offset` of the CSV text (all of
  // it when `last`: the text ends there); answers how many bytes it took. The rest is a record
  // cut by the slice's end, to be given again at the start of the next slice. Stops at the
  // record limit (see Done).
  std::size_t Read(std::string_view text, uint64_t offset, bool last) {
    TSplitter split(text);
    if (!header_) {
      split.SkipEmptyLines();
      if (split.AtEnd()) return text.size();  // blank so far (an empty file: no columns)
      std::size_t at = split.Position();
      if (!split.ReadRecord(values_, last)) return at;
      for (const TSplitter::TValue& v : values_) {
        names_.Add(String(split.Text(v)));
        if (names_.Count() > std::size_t(MaxCsvColumns))
          throw ECsvError("The file " + Quoted(file_name_) + " has more than " + std::to_string(MaxCsvColumns) +
                          " columns");
      }
      cols_.resize(names_.Count());
      header_ = true;
      data_start_ = offset + split.Position();
    }
    for (;;) {
      split.SkipEmptyLines();
      std::size_t at = split.Position();
      if (split.AtEnd() || Done()) return at;
      if (!split.ReadRecord(values_, last)) return at;
      std::size_t c = 0;
      for (const TSplitter::TValue& v : values_) {
        if (c >= cols_.size()) AddColumn();
        std::string_view value = split.Text(v);
        if (value.empty() && !v.quoted) AddNull(cols_[c]);
        else if (!AddUsualValue(cols_[c], value)) AddValue(cols_[c], value, ctx_);
        ++c;
      }
      for (; c < cols_.size(); ++c) AddNull(cols_[c]);  // a short line: the missing values are null
      ++records_;
      if (records_ == 1024) ReserveRows(offset + split.Position());
    }
  }
  // The header is read and the record limit reached.
  bool Done() const { return header_ && records_ >= limit_; }

  // Where the data records start in the CSV text, and whether records must be read again.
  uint64_t DataStart() const { return data_start_; }
  bool ReadsAgain() {
    if (!late_.empty()) return again_ < again_records_;
    late_.assign(cols_.size(), -1);
    for (std::size_t c = 0; c < cols_.size(); ++c) {
      if (cols_[c].guess == TGuess::Text && cols_[c].text_from > 0) {
        late_[c] = int(early_.size());
        early_.emplace_back(TMemColumnKind::Text);
        early_.back().Reserve(cols_[c].text_from);
        again_records_ = std::max(again_records_, cols_[c].text_from);
      }
    }
    return again_records_ > 0;
  }
  // Reads the data records again from their start, as Read reads them, into the columns that
  // turned to text late, until each has its earlier texts.
  std::size_t ReadAgain(std::string_view text, bool last) {
    TSplitter split(text);
    const std::size_t ncols = cols_.size();
    for (; again_ < again_records_; ++again_) {
      split.SkipEmptyLines();
      std::size_t at = split.Position();
      if (split.AtEnd() || !split.ReadRecord(values_, last)) return at;
      std::size_t c = 0;
      for (const TSplitter::TValue& v : values_) {
        if (c < ncols && late_[c] >= 0 && again_ < cols_[c].text_from) {
          TMemColumn& e = early_[std::size_t(late_[c])];
          std::string_view value = split.Text(v);
          if (value.empty() && !v.quoted) {
            e.AppendNull();
          } else {
            e.AppendText(value);
            NoteLength(cols_[c], value);
          }
        }
        ++c;
      }
      for (; c < ncols; ++c)
        if (late_[c] >= 0 && again_ < cols_[c].text_from) early_[std::size_t(late_[c])].AppendNull();
    }
    return split.Position();
  }

  void Finish(TCsvTable& table) {
    const std::size_t ncols = cols_.size();
    if (ReadsAgain()) throw ChangedWhileRead(file_name_);
    for (std::size_t c = 0; c < late_.size(); ++c) {
      if (late_[c] < 0) continue;
      TMemColumn& e = early_[std::size_t(late_[c])];
      TMemColumn& rest = cols_[c].text;
      e.Reserve(e.Count() + rest.Count());
      e.ReserveText(e.TextBytes() + rest.TextBytes());
      for (std::size_t i = 0; i < rest.Count(); ++i) {
        if (rest.IsNull(i)) e.AppendNull();
        else e.AppendText(rest.Text(i));
      }
      rest = std::move(e);
      cols_[c].text_from = 0;
    }
    table.Names = names_.Take();
    table.RecordCount = records_;
    table.Columns.resize(ncols);
    table.Types.resize(ncols);
    table.Sizes.resize(ncols);
    for (std::size_t c = 0; c < ncols; ++c) {
      table.Sizes[c] = int(std::max<std::size_t>(1, cols_[c].max_chars));
      table.Types[c] = FinishColumn(cols_[c], table.Columns[c]);
    }
  }

 private:
  // Values beyond the header's columns go to columns added for them, named as blank header
  // names are ("F" and the ordinal), null in the records before.
  void AddColumn() {
    if (cols_.size() >= std::size_t(MaxCsvColumns))
      throw ECsvError("The file " + Quoted(file_name_) + " has more than " + std::to_string(MaxCsvColumns) + " columns");
    names_.Add(String());
    TColumnBuilder& b = cols_.emplace_back();
    b.nulls.assign(records_, true);
    b.any_null = true;
    b.rows = records_;
  }
  // Room for the records to come, estimated from the first ones and the bytes they took, so
  // that the columns grow without being copied again and again.
  void ReserveRows(uint64_t consumed) {
    if (consumed >= total_) return;
    double factor = double(total_) / double(consumed) * 1.1;
    std::size_t rows = std::size_t(double(records_) * factor) + 16;
    if (rows > limit_) rows = std::size_t(limit_);
    for (TColumnBuilder& col : cols_) {
      if (col.guess == TGuess::Text) {
        col.text.Reserve(rows);
        col.text.ReserveText(std::size_t(double(col.text.TextBytes()) * factor) + 64);
      } else if (col.any_null) {
        col.nulls.reserve(rows);
      }
      if (col.guess == TGuess::Int) col.ints.reserve(rows);
      if (col.guess == TGuess::Float || col.guess == TGuess::Date) col.floats.reserve(rows);
    }
  }

  const String& file_name_;
  const uint64_t total_;
  const uint64_t limit_;
  TGuessContext ctx_;
  bool header_ = false;
  TUniqueNames names_;
  std::vector<TColumnBuilder> cols_;
  TSplitter::TValues values_;
  std::size_t records_ = 0;
  uint64_t data_start_ = 0;
  // The columns that turned to text late: each one's place in early_ (-1: none), their earlier
  // texts, how many records they need again and how many were read again.
  std::vector<int> late_;
  std::vector<TMemColumn> early_;
  std::size_t again_records_ = 0, again_ = 0;
};

// `bytes`: what is read of the file, no more than a record limit keeps (KeptRecords).
TCsvTable ReadCsvText(std::string_view bytes, const TCsvOptions& options, const String& file_name) {
  TCsvTable table;
  String storage;
  std::string_view text = Decode(bytes, file_name, storage, table.Encoding);
  try {
    TRecordReader reader(options, file_name, text.size());
    reader.Read(text, 0, true);
    if (reader.ReadsAgain()) reader.ReadAgain(text.substr(std::size_t(reader.DataStart())), true);
    reader.Finish(table);
  } catch (const TUnterminatedQuote& u) {
    throw ECsvError("The file " + Quoted(file_name) + " has a quoted value without its closing quote, starting on line " +
                    std::to_string(LineAt(text, u.offset)));
  }
  return table;
}

// A NUL among the bytes a read keeps makes the file no text file whatever follows: a read of a
// file from its start is followed piece by piece and refused at the first NUL, wherever it lies,
// before the rest is read (a file of NUL bytes, a sparse file, an image, records followed by
// zeros). A NUL after the records a limit keeps ends what is kept there instead. UTF-16 text,
// whose characters hold NUL bytes, is left to its decoding.
class TNulWatch {
 public:
  TNulWatch(const TCsvOptions& options, const String& file_name) : options_(options), file_name_(file_name) {}
  // `bytes`: all that is read from the file's start so far. Answers where the records kept end
  // when a NUL follows them (npos: no NUL yet); raises the error for a NUL among them.
  std::size_t Take(std::string_view bytes) {
    if (!decided_) {
      // The byte-order mark of UTF-16 takes two bytes; a first byte that starts none decides alone.
      const bool maybeUtf16 = !bytes.empty() && (bytes[0] == '\xFF' || bytes[0] == '\xFE');
      if (bytes.empty() || (maybeUtf16 && bytes.size() < 2)) return String::npos;
      decided_ = true;
      utf16_ = StartsAsUtf16(bytes);
    }
    if (utf16_ || checked_ >= bytes.size()) return String::npos;
    const void* nul = std::memchr(bytes.data() + checked_, 0, bytes.size() - checked_);
    checked_ = bytes.size();
    if (!nul) return String::npos;
    const std::size_t at = std::size_t(static_cast<const char*>(nul) - bytes.data());
    if (options_.MaxRecords >= 0) {
      // The NUL itself ends no record: records that end right before it are found with it.
      uint64_t seen = 0;
      const std::size_t cut = EndOfRecords(bytes.substr(0, at + 1), uint64_t(options_.MaxRecords) + 1, seen);
      if (cut != String::npos) return cut;
    }
    throw NotATextFile(file_name_);
  }

 private:
  const TCsvOptions& options_;
  const String& file_name_;
  bool decided_ = false, utf16_ = false;
  std::size_t checked_ = 0;
};

// The error of a file whose reads find no end (a stream that the system shows as a file).
ECsvError DoesNotEnd(const String& file_name, const String& why) {
  return ECsvError("The file " + Quoted(file_name) + " does not end: its reads " + why);
}

// The lane hash of bytes read (HashRead): 64-byte stripes into eight 64-bit lanes, each word
// of a stripe added to its neighbour lane and, keyed by the stripe's place in its block of 16,
// its two halves multiplied into its own lane; the lanes are scrambled after each block, so
// that the order of stripes and blocks counts. No lane waits for another: with the processor's
// vector instructions it goes at the speed of memory.
constexpr std::array<uint64_t, 24> kLaneKeys = [] {
  std::array<uint64_t, 24> keys{};
  uint64_t x = 0x243F6A8885A308D3ull;
  for (uint64_t& key : keys) {
    x += 0x9E3779B97F4A7C15ull;
    uint64_t z = (x ^ (x >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    key = z ^ (z >> 31);
  }
  return keys;
}();
constexpr std::size_t kLaneStripe = 64, kLaneBlock = 16;
constexpr uint64_t kLaneScramble = 0x9E3779B1u;  // below 2^32: a vector multiply of halves

// Adds `stripes` stripes from `p` to the lanes, word by word (the lanes in variables of their
// own, so that they stay in registers).
void AddStripesPlain(uint64_t* lanes, const char* p, std::size_t stripes) {
  uint64_t acc[8];
  std::memcpy(acc, lanes, sizeof acc);
  for (std::size_t s = 0; s < stripes; ++s, p += kLaneStripe) {
    const uint64_t* key = kLaneKeys.data() + s % kLaneBlock;
#pragma GCC unroll 8
    for (std::size_t i = 0; i < 8; ++i) {
      uint64_t word;
      std::memcpy(&word, p + 8 * i, 8);
      const uint64_t keyed = word ^ key[i];
      acc[i ^ 1] += word;
      acc[i] += (keyed & 0xFFFFFFFFu) * (keyed >> 32);
    }
    if (s % kLaneBlock == kLaneBlock - 1)
      for (std::size_t i = 0; i < 8; ++i) acc[i] = (acc[i] ^ (acc[i] >> 47) ^ kLaneKeys[16 + i]) * kLaneScramble;
  }
  std::memcpy(lanes, acc, sizeof acc);
}

#if defined(__x86_64__)
// The same with AVX2, four lanes a register.
[[gnu::target("avx2")]] void AddStripesAvx2(uint64_t* lanes, const char* p, std::size_t stripes) {
  __m256i acc[2] = {_mm256_loadu_si256(reinterpret_cast<const __m256i*>(lanes)),
                    _mm256_loadu_si256(reinterpret_cast<const __m256i*>(lanes + 4))};
  const __m256i scramble = _mm256_set1_epi64x(int64_t(kLaneScramble));
  for (std::size_t s = 0; s < stripes; ++s, p += kLaneStripe) {
    const uint64_t* key = kLaneKeys.data() + s % kLaneBlock;
    for (std::size_t h = 0; h < 2; ++h) {
      const __m256i words = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p + 32 * h));
      const __m256i keyed = _mm256_xor_si256(words, _mm256_loadu_si256(reinterpret_cast<const __m256i*>(key + 4 * h)));
      const __m256i product = _mm256_mul_epu32(keyed, _mm256_srli_epi64(keyed, 32));
      acc[h] = _mm256_add_epi64(acc[h], _mm256_add_epi64(_mm256_shuffle_epi32(words, 0x4E), product));
    }
    if (s % kLaneBlock == kLaneBlock - 1) {
      for (std::size_t h = 0; h < 2; ++h) {
        __m256i a = _mm256_xor_si256(acc[h], _mm256_srli_epi64(acc[h], 47));
        a = _mm256_xor_si256(a, _mm256_loadu_si256(reinterpret_cast<const __m256i*>(kLaneKeys.data() + 16 + 4 * h)));
        const __m256i low = _mm256_mul_epu32(a, scramble), high = _mm256_mul_epu32(_mm256_srli_epi64(a, 32), scramble);
        acc[h] = _mm256_add_epi64(low, _mm256_slli_epi64(high, 32));
      }
    }
  }
  _mm256_storeu_si256(reinterpret_cast<__m256i*>(lanes), acc[0]);
  _mm256_storeu_si256(reinterpret_cast<__m256i*>(lanes + 4), acc[1]);
}
#endif

void RunReadHook(const String& path, const TCsvReadPoint& at);

// Raised by a read of a file whose size the system gives wrongly (a file of /proc tells 0, one
// of /sys 4096 whatever it holds): a read found bytes past that size, or the end before it,
// while the file tells of no change. The file is then read again to the end its reads find.
struct TSizedWrongly {};

bool SameTime(const timespec& a, const timespec& b) { return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec; }

// A regular file open for reading, read as it was when it was opened: reads end at the size it
// had then, and the end is where a read finds it. A read that finds the end elsewhere, or a
// size or modification time that differs after the last read (CheckUnchanged), tells that
// another program cut, grew or saved the file anew meanwhile: the read is refused rather than
// give records that the file never held (the beginning of a record that a cut ended, a record
// begun in the old text and ended in the new). A change time that moved tells a change of the
// bytes or of the links alone (a rename, a link made or removed): the bytes read are then read
// again and must be the file's. A file whose reads end elsewhere than its size while it tells of
// no change is sized wrongly by the system (TSizedWrongly). A file renamed over this one's name
// changes nothing of the file open.
class TFileAsOpened {
 public:
  TFileAsOpened(int fd, const struct stat& opened, const String& path, const String& file_name)
      : fd_(fd), opened_(opened), changed_(opened.st_ctim), path_(path), file_name_(file_name) {}

  uint64_t Size() const { return uint64_t(opened_.st_size); }
  // Reads on from byte `offset`.
  void Seek(uint64_t offset) {
    if (::lseek(fd_, off_t(offset), SEEK_SET) < 0) throw CannotRead();
    at_ = offset;
  }
  // Reads all of `count` bytes into `to` unless the size the file had comes first; answers the
  // bytes read.
  std::size_t Read(char* to, std::size_t count) {
    count = std::size_t(std::min<uint64_t>(count, Size() - at_));
    if (count == 0) return 0;
    std::size_t got = 0;
    while (got < count) {
      const std::size_t n = ReadSome(to + got, count - got);
      if (n == 0) EndedElsewhere();  // cut short, or sized wrongly
      got += n;
    }
    Remember(at_, to, got);
    at_ += got;
    RunReadHook(path_, TCsvReadPoint{false, at_});
    return got;
  }
  // Every byte the file had is read, and a read finds the end there. The read past the size
  // does not wait: a file whose reads would wait there (a stream the system shows as a file
  // of size 0) has no end to find.
  bool AtEnd() {
    if (at_ != Size()) return false;
    if (!endFound_) {
      char past[64];  // some files of /proc read only in whole units of 8 bytes
      TWaitless waitless(*this);
      if (ReadSome(past, sizeof past) != 0) EndedElsewhere();  // grown, or sized wrongly
      endFound_ = true;
    }
    return true;
  }
  // The whole file from its start to the end its reads find, whatever its size tells, read
  // without waiting: a file whose reads wait for more, or go on past the bounds of
  // CsvReadSystem(), does not end and is refused. `enough` sees the bytes after each read and
  // answers how many of them to keep when they hold all that is wanted (npos: read on).
  String ReadToEnd(const std::function<std::size_t(std::string_view)>& enough) {
    const TCsvReadSystem& system = CsvReadSystem();
    const auto deadline = std::chrono::steady_clock::now() + system.LongestToEnd;
    TWaitless waitless(*this);
    Seek(0);
    read_.clear();  // what was read before is not what the records come from
    String bytes(std::size_t(64) << 10, '\0');
    std::size_t got = 0;
    for (;;) {
      if (got == bytes.size()) bytes.resize(bytes.size() * 2);
      const std::size_t n = ReadSome(bytes.data() + got, bytes.size() - got);
      if (n == 0) break;
      got += n;
      at_ += n;
      RunReadHook(path_, TCsvReadPoint{false, at_});
      const std::size_t kept = enough(std::string_view(bytes.data(), got));
      if (kept != String::npos) {
        got = kept;
        break;
      }
      if (got > system.MostBytesToEnd)
        throw DoesNotEnd(file_name_, "went on past " + std::to_string(system.MostBytesToEnd >> 20) + " MiB");
      if (std::chrono::steady_clock::now() > deadline) {
        char seconds[32];
        std::snprintf(seconds, sizeof seconds, "%g", double(system.LongestToEnd.count()) / 1000);
        throw DoesNotEnd(file_name_, "went on for more than " + String(seconds) + " seconds");
      }
    }
    bytes.resize(got);
    Remember(0, bytes.data(), got);
    return bytes;
  }
  // Raises the error when the file's size or modification time are not those it had, or when
  // the bytes read are not the file's. A change time that moved (as it does with every change,
  // and no program sets it back) tells that the bytes or the links changed: a save in place that
  // put the modification time back, or a rename, a link made or removed. The bytes read are
  // then read again and compared (by their hashes, read after read), while the change time
  // stays: the same, and the file was read as it is (a rename changes no byte); others, and it
  // changed while it was read.
  void CheckUnchanged() {
    struct stat now = Stat();
    for (int attempt = 0;; ++attempt) {
      if (now.st_size != opened_.st_size || !SameTime(now.st_mtim, opened_.st_mtim))
        throw ChangedWhileRead(file_name_);
      if (SameTime(now.st_ctim, changed_)) return;
      // A file whose links keep changing is given a few tries.
      if (attempt == 3 || !ReadsAsBefore()) throw ChangedWhileRead(file_name_);
      const struct stat after = Stat();
      if (SameTime(after.st_ctim, now.st_ctim)) changed_ = now.st_ctim;
      now = after;
    }
  }

 private:
  // A read of the file: where it began, how many bytes, and their hash.
  struct TRead {
    uint64_t at;
    std::size_t size;
    uint64_t hash;
  };
  // Reads are remembered in pieces of at most this many bytes, so that reading them again takes
  // a buffer of this size.
  static constexpr std::size_t kPiece = std::size_t(1) << 20;

  // The file's reads do not wait while this stands.
  class TWaitless {
   public:
    explicit TWaitless(TFileAsOpened& file) : fd_(file.fd_), flags_(::fcntl(fd_, F_GETFL)) {
      if (flags_ >= 0) ::fcntl(fd_, F_SETFL, flags_ | O_NONBLOCK);
    }
    ~TWaitless() {
      if (flags_ >= 0) ::fcntl(fd_, F_SETFL, flags_);
    }
    TWaitless(const TWaitless&) = delete;
    TWaitless& operator=(const TWaitless&) = delete;

   private:
    const int fd_;
    const int flags_;
  };

  ECsvError CannotRead() const {
    return ECsvError("The file " + Quoted(path_) + " cannot be read: " + std::strerror(errno));
  }
  struct stat Stat() const {
    struct stat now {};
    if (::fstat(fd_, &now) != 0) throw CannotRead();
    return now;
  }
  // One read of at most `count` bytes; 0 at the end. A read that would wait (the file made not
  // to wait) finds no end.
  std::size_t ReadSome(char* to, std::size_t count) {
    const TCsvReadSystem& system = CsvReadSystem();
    for (;;) {
      const ssize_t n = system.Read ? system.Read(fd_, to, count) : ::read(fd_, to, count);
      if (n >= 0) return std::size_t(n);
      if (errno == EAGAIN || errno == EWOULDBLOCK) throw DoesNotEnd(file_name_, "wait for more to come");
      if (errno != EINTR) throw CannotRead();
    }
  }
  // Keeps the hash of `count` bytes read from offset `from`.
  void Remember(uint64_t from, const char* bytes, std::size_t count) {
    for (std::size_t done = 0; done < count;) {
      const std::size_t n = std::min(kPiece, count - done);
      const uint64_t at = from + done;
      read_.push_back(TRead{at, n, HashRead(std::string_view(bytes + done, n))});
      done += n;
    }
  }
  // Whether the bytes read are those the file holds now, read after read.
  bool ReadsAsBefore() const {
    std::unique_ptr<char[]> buffer(new char[kPiece]);
    for (const TRead& read : read_) {
      std::size_t got = 0;
      while (got < read.size) {
        const ssize_t n = ::pread(fd_, buffer.get() + got, read.size - got, off_t(read.at + got));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        got += std::size_t(n);
      }
      if (HashRead(std::string_view(buffer.get(), got)) != read.hash) return false;
    }
    return true;
  }
  // The end found elsewhere than at the size: changed (refused), or sized wrongly. A file that
  // tells of any change meanwhile, its links too, is taken as changed.
  [[noreturn]] void EndedElsewhere() const {
    const struct stat now = Stat();
    if (now.st_size != opened_.st_size || !SameTime(now.st_mtim, opened_.st_mtim) ||
        !SameTime(now.st_ctim, changed_))
      throw ChangedWhileRead(file_name_);
    throw TSizedWrongly{};
  }

  const int fd_;
  const struct stat opened_;
  timespec changed_;  // the change time the file had, or had when its bytes read were found its own
  const String& path_;
  const String& file_name_;
  uint64_t at_ = 0;
  bool endFound_ = false;
  std::vector<TRead> read_;
};

// Gives the text of the file from byte `from` to `take` slice by slice, in one buffer that is
// used again (it grows only while a single record does not fit): `take` answers how much of
// the slice it read and whether to go on; the rest comes again at the start of the next slice.
// Each slice's new bytes are checked as UTF-8 first; false when they are not (or hold a NUL).
// `start` (of `slice` bytes), when given, holds the first `started` bytes from `from`, the
// first `startChecked` of them checked already, and the file is read on from there.
bool StreamSlices(TFileAsOpened& file, uint64_t from, std::size_t slice,
                  const std::function<bool(std::string_view text, bool last, std::size_t& used)>& take,
                  std::unique_ptr<char[]> start = nullptr, std::size_t startCapacity = 0, std::size_t started = 0,
                  std::size_t startChecked = 0) {
  if (!start) file.Seek(from);
  std::size_t capacity = start ? startCapacity : slice;
  std::unique_ptr<char[]> buffer = start ? std::move(start) : std::unique_ptr<char[]>(new char[slice]);
  std::size_t filled = started, checked = std::min(startChecked, started);
  for (;;) {
    filled += file.Read(buffer.get() + filled, capacity - filled);
    const bool last = file.AtEnd();
    bool nul = false, valid = true;
    checked += ScanText(std::string_view(buffer.get() + checked, filled - checked), nul, valid, last);
    if (nul || !valid || (last && checked < filled)) return false;
    std::size_t used = 0;
    // Only the checked bytes go to the reader: a character cut by the slice's end waits.
    bool more = take(std::string_view(buffer.get(), checked), last, used);
    if (last || !more) return true;
    if (used == 0 && filled == capacity) {
      // One record fills the buffer: a larger one.
      std::unique_ptr<char[]> bigger(new char[capacity * 2]);
      std::memcpy(bigger.get(), buffer.get(), filled);
      buffer = std::move(bigger);
      capacity *= 2;
      continue;
    }
    std::memmove(buffer.get(), buffer.get() + used, filled - used);
    filled -= used;
    checked -= used;
  }
}

// Reads a file of UTF-8 text (a plain ASCII beginning too, with or without the byte-order
// mark) without holding it whole: slice by slice into one buffer, so that no buffer of the
// file's size is made (its pages faulted in and cleared) and each slice is read while it is in
// the cache. False when the file needs the whole-file road: a beginning that is not UTF-8 (or
// is UTF-16), bytes that are not valid UTF-8 or hold a NUL (that road decodes them or refuses
// the file), a quoted value without its closing quote (its line is told there).
bool ReadCsvSlices(TFileAsOpened& file, const TCsvOptions& options, const String& file_name, TCsvTable& table) {
  const uint64_t size = file.Size();
  const std::size_t slice = options.ReadSlice > 0 ? options.ReadSlice : kEncodingSample;
  // The beginning decides the encoding as the whole-file road decides it. A file smaller than
  // the sample takes a buffer of its size, not a sample's: many small files read one after the
  // other fault in no sample's pages each.
  const std::size_t headSize = std::size_t(std::min<uint64_t>(kEncodingSample, size));
  std::unique_ptr<char[]> head(new char[headSize]);
  std::size_t got = file.Read(head.get(), headSize);
  std::string_view bytes(head.get(), got);
  if (StartsAsUtf16(bytes)) return false;
  const std::size_t bom = Utf8MarkSize(bytes);
  // Valid UTF-8 without a NUL, as the whole-file road would find the beginning (a sequence cut
  // by its end is not looked at yet).
  bool nul = false, valid = true;
  const std::size_t headChecked =
      ScanText(bytes.substr(bom), nul, valid, size <= kEncodingSample);
  if (nul) TNulWatch(options, file_name).Take(bytes);
  if (nul || !valid) return false;
  // The beginning read is the first slice when slices are of its size (a few records asked for
  // read no more of the file), and what was checked of it is not checked again; otherwise the
  // slices read it again.
  std::size_t started = 0;
  if (slice == kEncodingSample) {
    std::memmove(head.get(), head.get() + bom, got - bom);
    started = got - bom;
  } else {
    head.reset();
  }

  TRecordReader reader(options, file_name, size - bom);
  uint64_t offset = 0;
  try {
    bool ok = StreamSlices(
        file, bom, slice,
        [&](std::string_view text, bool last, std::size_t& used) {
          used = reader.Read(text, offset, last);
          offset += used;
          return !reader.Done();
        },
        std::move(head), headSize, started, headChecked);
    if (!ok) return false;
    if (reader.ReadsAgain()) {
      ok = StreamSlices(file, bom + reader.DataStart(), slice, [&](std::string_view text, bool last, std::size_t& used) {
        used = reader.ReadAgain(text, last);
        return reader.ReadsAgain();
      });
      if (!ok) return false;
    }
  } catch (const TUnterminatedQuote&) {
    return false;
  }
  reader.Finish(table);
  table.Encoding = "UTF-8";
  return true;
}

// Reads the file into one buffer (not cleared first; the file fills it) and decodes it whole.
// With a record limit only the beginning that holds those records is read (a few records of a
// huge file need not fill the memory). The buffer fills a MiB at a time, so that a NUL stops the
// read where it lies (TNulWatch).
TCsvTable ReadCsvWhole(TFileAsOpened& file, const TCsvOptions& options, const String& file_name) {
  const bool limited = options.MaxRecords >= 0;
  const std::size_t fileSize = std::size_t(file.Size());
  file.Seek(0);
  std::size_t capacity = limited ? std::min(fileSize, kFirstRead) : fileSize;
  std::unique_ptr<char[]> buffer(new char[capacity]);
  std::size_t size = 0;
  bool at_end = false;
  bool scan = true;
  TNulWatch nul(options, file_name);
  for (;;) {
    std::size_t beforeNul = String::npos;
    while (size < capacity && beforeNul == String::npos) {
      const std::size_t n = file.Read(buffer.get() + size, std::min(capacity - size, kFirstRead));
      if (n == 0) break;  // the size the file had
      size += n;
      beforeNul = nul.Take(std::string_view(buffer.get(), size));
    }
    if (beforeNul != String::npos) {
      // The records a limit keeps end before a NUL: they are all that is read.
      size = beforeNul;
      break;
    }
    if (file.AtEnd()) {
      at_end = true;
      break;
    }
    std::size_t wanted = capacity * 4;
    if (limited && scan) {
      uint64_t lines = uint64_t(options.MaxRecords) + 1, seen = 0;
      std::size_t cut = EndOfRecords(std::string_view(buffer.get(), size), lines, seen);
      if (cut != String::npos) {
        size = cut;
        break;
      }
      // The bytes the records will take, from the lines seen so far; when that is most of the
      // file, the rest is read without looking for the end again.
      double estimate = double(size) / double(std::max<uint64_t>(seen, 1)) * double(lines) * 1.25;
      if (estimate >= double(fileSize)) {
        wanted = std::max(wanted, fileSize);
        scan = false;
      } else {
        wanted = std::max(wanted, std::size_t(estimate));
      }
    }
    std::unique_ptr<char[]> bigger(new char[wanted]);
    std::memcpy(bigger.get(), buffer.get(), size);
    buffer = std::move(bigger);
    capacity = wanted;
  }
  // A file that ended before the limit was found (or was read on without looking) holds more.
  std::string_view bytes(buffer.get(), size);
  return ReadCsvText(at_end ? KeptRecords(bytes, options) : bytes, options, file_name);
}

std::function<void(const String&, const TCsvReadPoint&)>& CsvReadHook() {
  static std::function<void(const String&, const TCsvReadPoint&)> hook;
  return hook;
}

void RunReadHook(const String& path, const TCsvReadPoint& at) {
  if (CsvReadHook()) CsvReadHook()(path, at);
}

}  // namespace

uint64_t HashRead(std::string_view bytes, bool vector) {
#if defined(__x86_64__)
  static const bool avx2 = __builtin_cpu_supports("avx2");
  void (*const addStripes)(uint64_t*, const char*, std::size_t) = vector && avx2 ? AddStripesAvx2 : AddStripesPlain;
#else
  (void)vector;
  void (*const addStripes)(uint64_t*, const char*, std::size_t) = AddStripesPlain;
#endif
  uint64_t lanes[8];
  for (std::size_t i = 0; i < 8; ++i) lanes[i] = kLaneKeys[23 - i];
  const std::size_t whole = bytes.size() / kLaneStripe;
  addStripes(lanes, bytes.data(), whole);
  // The last bytes, fewer than a stripe, as one filled up with zeros (the size tells them apart).
  if (const std::size_t rest = bytes.size() % kLaneStripe; rest > 0) {
    char last[kLaneStripe] = {};
    std::memcpy(last, bytes.data() + whole * kLaneStripe, rest);
    AddStripesPlain(lanes, last, 1);
  }
  uint64_t h = uint64_t(bytes.size()) * 0x9E3779B97F4A7C15ull;
  for (std::size_t i = 0; i < 8; i += 2) {
    const unsigned __int128 m = static_cast<unsigned __int128>(lanes[i] ^ kLaneKeys[i]) * (lanes[i + 1] ^ kLaneKeys[i + 9]);
    h += uint64_t(m) ^ uint64_t(m >> 64);
  }
  h ^= h >> 37;
  h *= 0x165667919E3779F9ull;
  return h ^ (h >> 32);
}

TCsvReadSystem& CsvReadSystem() {
  static TCsvReadSystem system;
  return system;
}

void SetCsvReadHook(std::function<void(const String& path, const TCsvReadPoint& at)> hook) {
  CsvReadHook() = std::move(hook);
}

TCsvTable ReadCsvFile(const String& path, const TCsvOptions& options) {
  RunReadHook(path, TCsvReadPoint{});
  String file_name = path;
  std::size_t slash = path.find_last_of('/');
  if (slash != String::npos) file_name = path.substr(slash + 1);

  // Pipes and devices could block or never end. What is tested is the file opened, not the
  // path looked at before: a pipe put in the file's place meanwhile is refused too. Opening
  // does not block (a pipe without a writer would wait for one for ever).
  int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) {
    if (errno == ENOENT || errno == ENOTDIR)
      throw ECsvError("The file " + Quoted(path) + " does not exist");
    throw ECsvError("The file " + Quoted(path) + " cannot be read: " + std::strerror(errno));
  }
  std::unique_ptr<int, void (*)(int*)> closer(&fd, [](int* p) { ::close(*p); });
  struct stat st {};
  if (::fstat(fd, &st) != 0)
    throw ECsvError("The file " + Quoted(path) + " cannot be read: " + std::strerror(errno));
  if (S_ISDIR(st.st_mode)) throw ECsvError(Quoted(path) + " is a folder, not a file");
  if (!S_ISREG(st.st_mode)) throw ECsvError(Quoted(path) + " is not a regular file and cannot be read");
  // A regular file's reads wait for the disk as usual.
  ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  // Read into memory rather than mapped: a file truncated by another program meanwhile must
  // not bring the program down. A file of UTF-8 text is read slice by slice (with a record
  // limit, up to the slice that holds the last record kept); otherwise whole. Either way the
  // file is read as it was when it was opened, or the read is refused (TFileAsOpened); an
  // error that a file changed meanwhile gave (its mixed text malformed) says that it changed.
  TFileAsOpened file(fd, st, path, file_name);
  TCsvTable table;
  try {
    try {
      if (!ReadCsvSlices(file, options, file_name, table)) table = ReadCsvWhole(file, options, file_name);
    } catch (const TSizedWrongly&) {
      // Its size cannot be trusted: what its reads give, to their end, is the file. A NUL stops
      // the read where it lies; a record limit, once the records kept are read (looked for each
      // time the bytes read doubled).
      TNulWatch nul(options, file_name);
      std::size_t looked = 0;
      const String bytes = file.ReadToEnd([&](std::string_view read) {
        const std::size_t beforeNul = nul.Take(read);
        if (beforeNul != String::npos || options.MaxRecords < 0 || read.size() < 2 * looked) return beforeNul;
        looked = read.size();
        uint64_t seen = 0;
        return EndOfRecords(read, uint64_t(options.MaxRecords) + 1, seen);
      });
      table = ReadCsvBytes(bytes, options, file_name);
    }
  } catch (const ECsvError&) {
    file.CheckUnchanged();
    throw;
  }
  file.CheckUnchanged();
  return table;
}

}  // namespace korvan
