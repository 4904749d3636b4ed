// Variant comparison and arithmetic (the rules are tabled in rtl/Variants.h).
#include <cmath>
#include <cstring>

#include "rtl/SysUtils.h"
#include "rtl/Variants.h"
#include "rtl/internal/VariantsImpl.h"

namespace korvan {

using namespace rtl_detail;

namespace {

// What a var type is for comparison and arithmetic.
enum class Kind { Empty, Null, Int, Bool, Float, Curr, Date, Str, Array, Other };

// The array flag is tested first because it is combined with the element type, so an array's type
// would match none of the cases below.
Kind KindOf(TVarType t) {
  if (t & varArray) return Kind::Array;
  switch (t) {
    case varEmpty: return Kind::Empty;
    case varNull: return Kind::Null;
    case varShortInt: case varByte: case varSmallint: case varWord: case varInteger:
    case varLongWord: case varInt64:
      return Kind::Int;
    case varBoolean: return Kind::Bool;
    case varSingle: case varDouble: return Kind::Float;
    case varCurrency: return Kind::Curr;
    case varDate: return Kind::Date;
    case varString: case varOleStr: return Kind::Str;
    default: return Kind::Other;
  }
}

// Needs nothing but operator<, so it serves Int64 and __int128 alike. NaN would come out as 0
// here, which is why doubles go through CompareDoubles.
template <class T>
int Sign3(T a, T b) {
  return a < b ? -1 : (b < a ? 1 : 0);
}

// Doubles in a total order: NaN before every number, equal to itself.
int CompareDoubles(double a, double b) {
  bool na = std::isnan(a), nb = std::isnan(b);
  if (na || nb) return na == nb ? 0 : (na ? -1 : 1);
  return Sign3(a, b);
}

// Ordinal: byte order of the UTF-8 text, which is code-point order.
int CompareStrings(const String& a, const String& b) {
  // compare() promises just a sign, so the result is brought down to -1, 0 or 1.
  int c = a.compare(b);
  return c < 0 ? -1 : (c > 0 ? 1 : 0);
}

// k must be the kind of v's own type, as it picks the storage that is read. Int64 values beyond
// 2^53 may lose low digits here, so the exact paths of Compare3 and NumericOp avoid this function.
// A currency with raw value 12345 gives 1.2345.
double NumberOf(const Variant& v, Kind k) {
  switch (k) {
    case Kind::Int: case Kind::Bool: return double(VariantAccess::Ordinal(v));
    case Kind::Float:
      return v.VarType() == varSingle ? double(VariantAccess::Sgl(v)) : VariantAccess::Dbl(v);
    case Kind::Date: return VariantAccess::Dbl(v);
    case Kind::Curr: return double(VariantAccess::Raw(v)) / 10000.0;
    default: return v.AsDouble();
  }
}

// A string compared with a number: the string is read as a number (an integer exactly when
// both are integers).
int CompareTextWithNumber(const Variant& s, const Variant& n, Kind kn) {
  // The result has the text on the left; Compare3 negates it when the text was the right operand.
  // A text that cannot be read raises a cast error instead of comparing as unequal.
  const String& text = VariantAccess::Str(s);
  if (kn == Kind::Int || kn == Kind::Bool) {
    Int64 i;
    // A text such as "1.5" fails here and goes on to the floating-point comparison below.
    if (TryStrToInt64(text, i)) return Sign3(i, VariantAccess::Ordinal(n));
  }
  double d;
  if (kn == Kind::Date) {
    // Beside a date the text may be a date or a plain number of days, since TextToDate takes both.
    if (!TextToDate(text, d)) CastError(s.VarType(), varDate);
  } else if (!TextToDouble(text, d)) {
    CastError(s.VarType(), varDouble);
  }
  return CompareDoubles(d, NumberOf(n, kn));
}

// -1, 0 or 1; Null orders before everything and equals Null.
int Compare3(const Variant& a, const Variant& b) {
  TVarType ta = a.VarType(), tb = b.VarType();
  // Two shortcuts for the plainest pairs; they give what the general path below would give.
  if (ta == varInteger && tb == varInteger)
    return Sign3(VariantAccess::Ordinal(a), VariantAccess::Ordinal(b));
  if (ta == varDouble && tb == varDouble)
    return CompareDoubles(VariantAccess::Dbl(a), VariantAccess::Dbl(b));
  Kind ka = KindOf(ta), kb = KindOf(tb);
  if (ka == Kind::Str && kb == Kind::Str)
    return CompareStrings(VariantAccess::Str(a), VariantAccess::Str(b));
  // This stands before the Null test, so an array compared with Null raises an error too.
  if (ka == Kind::Array || kb == Kind::Array || ka == Kind::Other || kb == Kind::Other) InvalidOp();
  if (ka == Kind::Null || kb == Kind::Null) return ka == kb ? 0 : (ka == Kind::Null ? -1 : 1);
  if (ka == Kind::Empty || kb == Kind::Empty) {
    if (ka == kb) return 0;
    // Empty stands for the other side's zero: "", False or 0.
    Kind other = ka == Kind::Empty ? kb : ka;
    // The substitute is not Empty, so the recursion goes one level deep. Empty against "abc"
    // becomes "" against "abc" and gives -1; Empty against a date compares 0 with the day number.
    Variant zero = other == Kind::Str ? Variant(String()) : other == Kind::Bool ? Variant(false)
                                                                                  : Variant(0);
    return ka == Kind::Empty ? Compare3(zero, b) : Compare3(a, zero);
  }
  if (ka == Kind::Bool && kb == Kind::Bool)
    return Sign3(int(VariantAccess::Bool(a)), int(VariantAccess::Bool(b)));
  // A Boolean against a string compares as its text, "True" or "False".
  if (ka == Kind::Bool && kb == Kind::Str)
    return CompareStrings(VariantAccess::Bool(a) ? "True" : "False", VariantAccess::Str(b));
  if (ka == Kind::Str && kb == Kind::Bool)
    return CompareStrings(VariantAccess::Str(a), VariantAccess::Bool(b) ? "True" : "False");
  if (ka == Kind::Str) return CompareTextWithNumber(a, b, kb);
  // Swapping the operands reverses the order, hence the minus sign.
  if (kb == Kind::Str) return -CompareTextWithNumber(b, a, ka);
  // Numbers of any kind.
  bool ia = ka == Kind::Int || ka == Kind::Bool, ib = kb == Kind::Int || kb == Kind::Bool;
  // Compared as 64-bit integers, because as doubles 2^53 and 2^53 + 1 would look equal.
  if (ia && ib) return Sign3(VariantAccess::Ordinal(a), VariantAccess::Ordinal(b));
  // Integers are scaled by 10000 to match raw currency values, which keeps the comparison exact.
  // The integer 2 against a currency of 1.9999 becomes 20000 against 19999. The scaling needs 128
  // bits because a large Int64 times 10000 does not fit in 64.
  if ((ia || ka == Kind::Curr) && (ib || kb == Kind::Curr)) {
    __int128 ra = ia ? __int128(VariantAccess::Ordinal(a)) * 10000 : VariantAccess::Raw(a);
    __int128 rb = ib ? __int128(VariantAccess::Ordinal(b)) * 10000 : VariantAccess::Raw(b);
    return Sign3(ra, rb);
  }
  // At least one side is a Float or a Date here, so both are compared as doubles.
  return CompareDoubles(NumberOf(a, ka), NumberOf(b, kb));
}

// ---------------------------------------------------------------------------------------------
// Arithmetic

enum class Op { Add, Sub, Mul, Div, IntDiv, Mod, And, Or, Xor };

// wide says that an operand was Int64, and then even a small result stays Int64. Otherwise the
// value decides: 2147483647 stays Integer, 2147483648 becomes Int64.
Variant IntResult(Int64 v, bool wide) {
  if (!wide && v >= INT32_MIN && v <= INT32_MAX) return Variant(Integer(v));
  return Variant(v);
}

Variant DateResult(double d) { return VarFromDateTime(d); }

// Zero divided by zero is reported as an invalid operation, any other dividend as a division by
// zero.
[[noreturn]] void DivideByZero(bool zeroDividend) {
  if (zeroDividend) throw EInvalidOp("Invalid floating point operation");
  throw EZeroDivide("Floating point division by zero");
}

[[noreturn]] void CurrencyOverflow() {
  throw EVariantOverflowError("Overflow while converting variant of type (Currency) into type (Currency)");
}

// The range is tested while the value still has 128 bits; after the cast an overflow could no
// longer be seen.
Variant CurrResult(__int128 raw) {
  if (raw > INT64_MAX || raw < INT64_MIN) CurrencyOverflow();
  return Variant(Currency::FromRaw(Int64(raw)));
}

// num / den rounded half to even.
__int128 DivRound(__int128 num, __int128 den) {
  // Division truncates toward zero and the remainder takes the sign of num, so the quotient may
  // need one step away from zero. 25 / 10 gives 2 with an exact tie, and 2 is even, so it stays;
  // 35 / 10 gives 3, which is odd, and becomes 4.
  __int128 q = num / den, r = num % den;
  __int128 twice = (r < 0 ? -r : r) * 2, absDen = den < 0 ? -den : den;
  // The sign comes from the operands because q may be 0: for -7 / 10 the quotient is 0, yet the
  // step must go down to -1.
  bool negative = (num < 0) != (den < 0);
  if (twice > absDen || (twice == absDen && (q & 1))) q += negative ? -1 : 1;
  return q;
}

Variant CurrencyFromDouble(long double d) {
  long double scaled = d * 10000.0L;
  // Written as a negated test so that NaN, which fails both comparisons, is reported as an
  // overflow as well.
  if (!(scaled > -9223372036854775808.0L && scaled < 9223372036854775807.0L)) CurrencyOverflow();
  return Variant(Currency::FromRaw(Int64(std::nearbyintl(scaled))));
}

// The default case is division. Binary sends IntDiv, Mod and the logical operations to other
// functions, so they do not arrive here.
double FloatOp(Op op, double x, double y) {
  switch (op) {
    case Op::Add: return x + y;
    case Op::Sub: return x - y;
    case Op::Mul: return x * y;
    default:
      // A zero divisor raises an error, so x / y does not yield an infinity or NaN on that
      // account. Negative zero equals 0 and is caught too.
      if (y == 0) DivideByZero(x == 0);
      return x / y;
  }
}

// Both operands are numbers: Int (Booleans included), Float, Curr or Date.
Variant NumericOp(Op op, const Variant& a, Kind ka, const Variant& b, Kind kb) {
  // Dates are handled before currency, so a date plus a currency is a date.
  if (ka == Kind::Date || kb == Kind::Date) {
    double r = FloatOp(op, NumberOf(a, ka), NumberOf(b, kb));
    bool bothDates = ka == Kind::Date && kb == Kind::Date;
    // Date plus or minus a number is a Date. Date minus Date is a count of days and comes back as
    // a Double, as do products and quotients.
    if (op == Op::Add || (op == Op::Sub && !bothDates)) return DateResult(r);
    return Variant(r);
  }
  if (ka == Kind::Curr || kb == Kind::Curr) {
    if (ka == Kind::Float || kb == Kind::Float) {
      long double x = NumberOf(a, ka), y = NumberOf(b, kb);
      if (op == Op::Add || op == Op::Sub) {
        // A currency operand gives its raw value directly, and the float is first rounded to four
        // decimals. 1 + 0.12346 becomes 10000 + 1235, that is 1.1235.
        __int128 rx = ka == Kind::Curr ? VariantAccess::Raw(a) : CurrencyFromDouble(x).AsCurrency().Raw();
        __int128 ry = kb == Kind::Curr ? VariantAccess::Raw(b) : CurrencyFromDouble(y).AsCurrency().Raw();
        return CurrResult(op == Op::Add ? rx + ry : rx - ry);
      }
      // This branch does not pass through FloatOp, so it has to make the zero test itself.
      if (op == Op::Div && y == 0) DivideByZero(x == 0);
      return CurrencyFromDouble(op == Op::Mul ? x * y : x / y);
    }
    // Exact: currency and integers as scaled integers.
    bool ca = ka == Kind::Curr, cb = kb == Kind::Curr;
    __int128 x = ca ? VariantAccess::Raw(a) : __int128(VariantAccess::Ordinal(a)) * 10000;
    __int128 y = cb ? VariantAccess::Raw(b) : __int128(VariantAccess::Ordinal(b)) * 10000;
    switch (op) {
      case Op::Add: return CurrResult(x + y);
      case Op::Sub: return CurrResult(x - y);
      // Both factors carry the scale 10000, so the product carries it twice and one is divided
      // out. 1.5 * 2 is 15000 * 20000 = 300000000, which gives 30000, or 3.
      case Op::Mul: return CurrResult(DivRound(x * y, 10000));
      default:
        if (y == 0) DivideByZero(x == 0);
        // Dividing cancels the scale, so the dividend is scaled once more beforehand. 1 / 3 is
        // 100000000 / 30000, which rounds to 3333, or 0.3333.
        return CurrResult(DivRound(x * 10000, y));
    }
  }
  // Division of two integers also lands here and gives a Double: 6 / 4 is 1.5.
  if (ka == Kind::Float || kb == Kind::Float || op == Op::Div)
    return Variant(FloatOp(op, NumberOf(a, ka), NumberOf(b, kb)));
  // Integers: 32-bit results stay Integer, larger ones widen to Int64, then to a double.
  Int64 x = VariantAccess::Ordinal(a), y = VariantAccess::Ordinal(b), r;
  bool overflow = op == Op::Add ? __builtin_add_overflow(x, y, &r)
                  : op == Op::Sub ? __builtin_sub_overflow(x, y, &r)
                                  : __builtin_mul_overflow(x, y, &r);
  // On overflow r holds a wrapped value, so the operation is done again on doubles, giving up
  // exactness for range.
  if (overflow) return Variant(FloatOp(op, double(x), double(y)));
  return IntResult(r, a.VarType() == varInt64 || b.VarType() == varInt64);
}

Variant IntegerOp(Op op, const Variant& a, const Variant& b) {
  Int64 x = a.AsInt64(), y = b.AsInt64();
  bool wide = a.VarType() == varInt64 || b.VarType() == varInt64;
  switch (op) {
    case Op::IntDiv:
    case Op::Mod:
      if (y == 0) throw EZeroDivide("Division by zero");
      // The quotient 2^63 does not fit in Int64 and the machine division would be undefined, so
      // this pair is answered without dividing: 0 for Mod, a Double for IntDiv.
      if (x == INT64_MIN && y == -1)
        return op == Op::Mod ? IntResult(0, wide) : Variant(-double(INT64_MIN));
      // Both truncate toward zero: for -7 and 2 the quotient is -3 and the remainder -1.
      return IntResult(op == Op::Mod ? x % y : x / y, wide);
    case Op::And: return IntResult(x & y, wide);
    case Op::Or: return IntResult(x | y, wide);
    default: return IntResult(x ^ y, wide);
  }
}

// The value must be a Boolean or a string, which Binary ensures; other types would be read as text
// here.
bool BooleanOf(const Variant& v) {
  if (v.VarType() == varBoolean) return VariantAccess::Bool(v);
  bool r;
  if (!TextToBoolean(VariantAccess::Str(v), r)) CastError(v.VarType(), varBoolean);
  return r;
}

Variant Binary(Op op, const Variant& a, const Variant& b) {
  TVarType ta = a.VarType(), tb = b.VarType();
  // These range tests rely on the order of the Op values: Add, Sub and Mul come first, then Div,
  // and the logical ones from And onwards. A new operation must be placed with that in mind.
  if (ta == varInteger && tb == varInteger && op <= Op::Mul) return NumericOp(op, a, Kind::Int, b, Kind::Int);
  if (ta == varDouble && tb == varDouble && op <= Op::Div)
    return Variant(FloatOp(op, VariantAccess::Dbl(a), VariantAccess::Dbl(b)));
  Kind ka = KindOf(ta), kb = KindOf(tb);
  if (ka == Kind::Array || kb == Kind::Array || ka == Kind::Other || kb == Kind::Other) InvalidOp();
  // Null wins over every value left at this point, so even False And Null is Null.
  if (ka == Kind::Null || kb == Kind::Null) return Null();
  if (ka == Kind::Empty || kb == Kind::Empty) {
    // Empty stands for "" beside a string in a sum, False beside a Boolean in a logical
    // operation, and 0 otherwise.
    Kind other = ka == Kind::Empty ? kb : ka;
    // With two Empty operands the zero stays the integer 0, so Empty + Empty is 0. As the
    // substitute is not Empty, the recursion ends after one step.
    Variant zero(0);
    if (op == Op::Add && other == Kind::Str) zero = Variant(String());
    else if (op >= Op::And && other == Kind::Bool) zero = Variant(false);
    if (ka == Kind::Empty && kb == Kind::Empty) return Binary(op, zero, zero);
    return ka == Kind::Empty ? Binary(op, zero, b) : Binary(op, a, zero);
  }
  // Two strings are joined in a sum, so "1" + "2" is "12", while "3" - "1" is read as numbers and
  // gives 2. The result is an OleStr just when both operands are.
  if (op == Op::Add && ka == Kind::Str && kb == Kind::Str) {
    Variant r(VariantAccess::Str(a) + VariantAccess::Str(b));
    if (ta == varOleStr && tb == varOleStr) VariantAccess::SetType(r, varOleStr);
    return r;
  }
  if (op >= Op::And) {
    // Two strings, or a Boolean beside a number, are not logical operands here; they go to
    // IntegerOp and are combined bit by bit.
    bool boolean = (ka == Kind::Bool && (kb == Kind::Bool || kb == Kind::Str)) ||
                   (kb == Kind::Bool && ka == Kind::Str);
    if (boolean) {
      bool x = BooleanOf(a), y = BooleanOf(b);
      return Variant(op == Op::And ? (x && y) : op == Op::Or ? (x || y) : (x != y));
    }
    return IntegerOp(op, a, b);
  }
  if (op == Op::IntDiv || op == Op::Mod) return IntegerOp(op, a, b);
  // A string operand of an arithmetic operation is read as a number.
  if (ka == Kind::Str || kb == Kind::Str) {
    // The text becomes a Double, so "3" + 4 is a Double as well. The kinds are taken anew
    // afterwards because x and y may have changed type.
    Variant x = ka == Kind::Str ? Variant(a.AsDouble()) : a;
    Variant y = kb == Kind::Str ? Variant(b.AsDouble()) : b;
    return NumericOp(op, x, KindOf(x.VarType()), y, KindOf(y.VarType()));
  }
  return NumericOp(op, a, ka, b, kb);
}

}  // namespace

TVariantRelationship VarCompareValue(const Variant& a, const Variant& b) {
  bool clearA = a.IsNull() || a.IsEmpty(), clearB = b.IsNull() || b.IsEmpty();
  // Null and Empty match only their own type here, unlike in the operators, where Empty equals 0.
  // Returning early also keeps Null or Empty beside an array from raising an error.
  if (clearA || clearB) return a.VarType() == b.VarType() ? vrEqual : vrNotEqual;
  int c = Compare3(a, b);
  return c < 0 ? vrLessThan : (c > 0 ? vrGreaterThan : vrEqual);
}

// True exactly when VarCompareValue would return vrEqual.
bool VarSameValue(const Variant& a, const Variant& b) {
  bool clearA = a.IsNull() || a.IsEmpty(), clearB = b.IsNull() || b.IsEmpty();
  if (clearA || clearB) return a.VarType() == b.VarType();
  return Compare3(a, b) == 0;
}

// The operators use Compare3 directly: Null equals Null and is less than any other comparable
// value, and NaN equals itself. Arrays and texts that cannot be read as the other side's number
// raise an error, even for == and !=.
bool operator==(const Variant& a, const Variant& b) { return Compare3(a, b) == 0; }
bool operator!=(const Variant& a, const Variant& b) { return Compare3(a, b) != 0; }
bool operator<(const Variant& a, const Variant& b) { return Compare3(a, b) < 0; }
bool operator>(const Variant& a, const Variant& b) { return Compare3(a, b) > 0; }
bool operator<=(const Variant& a, const Variant& b) { return Compare3(a, b) <= 0; }
bool operator>=(const Variant& a, const Variant& b) { return Compare3(a, b) >= 0; }

Variant operator+(const Variant& a, const Variant& b) { return Binary(Op::Add, a, b); }
Variant operator-(const Variant& a, const Variant& b) { return Binary(Op::Sub, a, b); }
Variant operator*(const Variant& a, const Variant& b) { return Binary(Op::Mul, a, b); }
Variant operator/(const Variant& a, const Variant& b) { return Binary(Op::Div, a, b); }
Variant VarIntDiv(const Variant& a, const Variant& b) { return Binary(Op::IntDiv, a, b); }
Variant VarMod(const Variant& a, const Variant& b) { return Binary(Op::Mod, a, b); }
Variant VarAnd(const Variant& a, const Variant& b) { return Binary(Op::And, a, b); }
Variant VarOr(const Variant& a, const Variant& b) { return Binary(Op::Or, a, b); }
Variant VarXor(const Variant& a, const Variant& b) { return Binary(Op::Xor, a, b); }

// The result is complete before it is assigned, so an operation that raises leaves a as it was,
// and b may be the same variant as a.
Variant& operator+=(Variant& a, const Variant& b) { return a = a + b; }
Variant& operator-=(Variant& a, const Variant& b) { return a = a - b; }
Variant& operator*=(Variant& a, const Variant& b) { return a = a * b; }
Variant& operator/=(Variant& a, const Variant& b) { return a = a / b; }

Variant operator-(const Variant& a) {
  TVarType t = a.VarType();
  switch (KindOf(t)) {
    case Kind::Null: return a;
    case Kind::Empty: return Variant(0);
    case Kind::Int: case Kind::Bool: {
      Int64 v = VariantAccess::Ordinal(a);
      // 2^63 has no Int64 form, so the negation of the smallest value becomes a Double.
      if (v == INT64_MIN) return Variant(-double(v));
      return IntResult(-v, t == varInt64);
    }
    case Kind::Float:
      return t == varSingle ? Variant(-VariantAccess::Sgl(a)) : Variant(-VariantAccess::Dbl(a));
    case Kind::Date: return DateResult(-VariantAccess::Dbl(a));
    // Widened before negating, so that the smallest raw value is caught by CurrResult as an
    // overflow.
    case Kind::Curr: return CurrResult(-__int128(VariantAccess::Raw(a)));
    case Kind::Str: return Variant(-a.AsDouble());
    default: InvalidOp();
  }
}

Variant VarNot(const Variant& a) {
  TVarType t = a.VarType();
  switch (KindOf(t)) {
    case Kind::Null: return a;
    // Empty counts as 0, and all bits inverted give -1.
    case Kind::Empty: return Variant(-1);
    case Kind::Bool: return Variant(!VariantAccess::Bool(a));
    case Kind::Array: case Kind::Other: InvalidOp();
    case Kind::Str: {
      // "True" and "False" negate as Booleans, other texts as numbers.
      String text = Trim(VariantAccess::Str(a));
      if (SameText(text, "True") || SameText(text, "False")) return Variant(!SameText(text, "True"));
      return IntResult(~a.AsInt64(), false);
    }
    // The bits are inverted after conversion to an integer, so 2.5 is rounded to 2 and gives -3.
    default: return IntResult(~a.AsInt64(), t == varInt64);
  }
}

}  // namespace korvan
