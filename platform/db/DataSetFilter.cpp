// The data set's filter text: comparisons of fields with values joined by AND, OR and NOT,
// IS [NOT] NULL and LIKE, as filter texts are written by the data controller.
//
//   expr     := term { OR term }
//   term     := factor { AND factor }
//   factor   := NOT factor | "(" expr ")" | operand [ op operand | IS [NOT] NULL | [NOT] LIKE operand
//               | [NOT] BETWEEN operand AND operand | [NOT] IN "(" operand { "," operand } ")" ]
//   op       := = | <> | < | <= | > | >=
//   operand  := name | [name with blanks] | 'text' ('' for a quote) | number | NULL | TRUE | FALSE
//
// A comparison with a null field value is false, except "= NULL" and "IS NULL". A text value
// that ends with "*" matches by prefix unless foNoPartialCompare is set.
#include <cctype>
#include <cstring>
#include <functional>
#include <memory>

#include "db/DB.h"
#include "rtl/Finally.h"
#include "rtl/SysUtils.h"

namespace korvan {

namespace {

// Words that Operand, Factor and IsWord treat as syntax carry kind Word; text holds the unquoted
// or unbracketed content, and stays empty for End, the parentheses and the comma.
struct TToken {
  enum Kind { End, Name, Text, Number, LParen, RParen, Comma, Op, Word } kind = End;
  String text;
};

// Cuts the filter text into tokens on demand. It keeps a reference to the text, so the string must
// outlive the lexer. After the last token, Next goes on returning End without moving.
class TLexer {
 public:
  explicit TLexer(const String& s) : s_(s) {}
  TToken Next() {
    while (i_ < s_.size() && std::isspace(static_cast<unsigned char>(s_[i_]))) ++i_;
    TToken t;
    if (i_ >= s_.size()) return t;
    char c = s_[i_];
    if (c == '(') { ++i_; t.kind = TToken::LParen; return t; }
    if (c == ')') { ++i_; t.kind = TToken::RParen; return t; }
    if (c == ',') { ++i_; t.kind = TToken::Comma; return t; }
    // Double quotes delimit text as well as single ones, and only the opening kind closes it. A
    // doubled delimiter stands for one: 'O''Neil' gives O'Neil, while "O'Neil" needs no doubling.
    if (c == '\'' || c == '"') {
      char q = c;
      ++i_;
      t.kind = TToken::Text;
      for (;;) {
        if (i_ >= s_.size()) throw EDatabaseError("Unterminated string in the filter: " + s_);
        if (s_[i_] == q) {
          if (i_ + 1 < s_.size() && s_[i_ + 1] == q) { t.text += q; i_ += 2; continue; }
          ++i_;
          break;
        }
        t.text += s_[i_++];
      }
      return t;
    }
    // Everything up to the next ']' is the name, and it skips the word test below, so a field
    // called Order Date or AND can be reached in brackets.
    if (c == '[') {
      std::size_t e = s_.find(']', i_);
      if (e == String::npos) throw EDatabaseError("Missing ']' in the filter: " + s_);
      t.kind = TToken::Name;
      t.text = s_.substr(i_ + 1, e - i_ - 1);
      i_ = e + 1;
      return t;
    }
    if (c == '<' || c == '>' || c == '=') {
      t.kind = TToken::Op;
      t.text = c;
      ++i_;
      if (i_ < s_.size() && (s_[i_] == '=' || (c == '<' && s_[i_] == '>'))) t.text += s_[i_++];
      return t;
    }
    if (std::isdigit(static_cast<unsigned char>(c)) || c == '-' || c == '.') {
      std::size_t st = i_++;
      while (i_ < s_.size() && (std::isdigit(static_cast<unsigned char>(s_[i_])) || s_[i_] == '.' || s_[i_] == 'e' ||
                                s_[i_] == 'E'))
        ++i_;
      t.kind = TToken::Number;
      t.text = s_.substr(st, i_ - st);
      return t;
    }
    std::size_t st = i_;
    // strchr also finds the terminating zero of its list, so a zero byte in the text ends a name
    // here; if it is the first character, nothing is consumed and the check below raises instead
    // of looping for ever.
    while (i_ < s_.size() && !std::isspace(static_cast<unsigned char>(s_[i_])) && std::strchr("()<>='\",[", s_[i_]) == nullptr)
      ++i_;
    if (st == i_) throw EDatabaseError("Unexpected character in the filter: " + s_);
    t.text = s_.substr(st, i_ - st);
    String up = UpperCase(t.text);
    t.kind = (up == "AND" || up == "OR" || up == "NOT" || up == "IS" || up == "NULL" || up == "LIKE" ||
              up == "TRUE" || up == "FALSE" || up == "BETWEEN" || up == "IN")
                 ? TToken::Word
                 : TToken::Name;
    // Operators are stored in upper case so that IsWord can compare exactly; field names keep the
    // case they were written in.
    if (t.kind == TToken::Word) t.text = up;
    return t;
  }

 private:
  const String& s_;
  std::size_t i_ = 0;
};

}  // namespace

// A parsed filter: a tree evaluated against the record being filtered.
struct TDataSet::TFilterExpr {
  enum Kind { And, Or, Not, Compare, IsNull, IsNotNull, Like, Between, In, Const } kind = Const;
  std::vector<std::shared_ptr<TFilterExpr>> kids;
  // Operands: a field name or a literal; BETWEEN and IN keep theirs in the lists.
  String leftName, rightName;
  Variant left, right;
  String op;
  std::vector<String> listNames;
  std::vector<Variant> listValues;
};

namespace {

using TExprPtr = std::shared_ptr<TDataSet::TFilterExpr>;

// Recursive descent with one token of lookahead: tok_ is the token not yet consumed, and each
// method leaves it on the first token after what it parsed. Expr, Term and Factor call each other
// in order of rising precedence.
class TParser {
 public:
  explicit TParser(const String& s) : lex_(s), text_(s) { tok_ = lex_.Next(); }

  TExprPtr Parse() {
    TExprPtr e = Expr();
    // Anything left after a complete expression, such as a stray ")", makes the whole text
    // invalid.
    if (tok_.kind != TToken::End) Fail();
    return e;
  }

 private:
  using E = TDataSet::TFilterExpr;
  [[noreturn]] void Fail() { throw EDatabaseError("Invalid filter text: " + text_); }
  void Take() { tok_ = lex_.Next(); }
  bool IsWord(const char* w) const { return tok_.kind == TToken::Word && tok_.text == w; }

  TExprPtr Expr() {
    TExprPtr l = Term();
    // Chains group to the left, and Term has already gathered the ANDs: "a OR b AND c" becomes
    // Or(a, And(b, c)).
    while (IsWord("OR")) {
      Take();
      auto e = std::make_shared<E>();
      e->kind = E::Or;
      e->kids = {l, Term()};
      l = e;
    }
    return l;
  }
  TExprPtr Term() {
    TExprPtr l = Factor();
    while (IsWord("AND")) {
      Take();
      auto e = std::make_shared<E>();
      e->kind = E::And;
      e->kids = {l, Factor()};
      l = e;
    }
    return l;
  }
  // Fills exactly one of the two: the name for a field, the value for a literal. Raises if the
  // token cannot be an operand.
  void Operand(String& name, Variant& value) {
    switch (tok_.kind) {
      case TToken::Name: name = tok_.text; break;
      case TToken::Text: value = tok_.text; break;
      case TToken::Number: {
        double d;
        Int64 i;
        // Integers are tried first, so 12 stays an Int64 and 1.5 becomes a double. The fixed
        // format settings keep the decimal point independent of the user's locale.
        if (TryStrToInt64(tok_.text, i)) value = i;
        else if (TryStrToFloat(tok_.text, d, TFormatSettings::EnglishUS())) value = d;
        else Fail();
        break;
      }
      case TToken::Word:
        if (tok_.text == "NULL") value = Null();
        else if (tok_.text == "TRUE") value = true;
        else if (tok_.text == "FALSE") value = false;
        else Fail();
        break;
      default:
        Fail();
    }
    Take();
  }
  TExprPtr Factor() {
    if (IsWord("NOT")) {
      Take();
      auto e = std::make_shared<E>();
      e->kind = E::Not;
      // NOT takes a single factor, comparison included: "NOT a = 1 AND b = 2" is And(Not(a = 1), b
      // = 2).
      e->kids = {Factor()};
      return e;
    }
    if (tok_.kind == TToken::LParen) {
      Take();
      TExprPtr e = Expr();
      if (tok_.kind != TToken::RParen) Fail();
      Take();
      return e;
    }
    auto e = std::make_shared<E>();
    Operand(e->leftName, e->left);
    if (tok_.kind == TToken::Op) {
      e->kind = E::Compare;
      e->op = tok_.text;
      Take();
      Operand(e->rightName, e->right);
    } else if (IsWord("IS")) {
      Take();
      e->kind = E::IsNull;
      if (IsWord("NOT")) {
        Take();
        e->kind = E::IsNotNull;
      }
      if (!IsWord("NULL")) Fail();
      Take();
    } else if (IsWord("LIKE") || IsWord("NOT") || IsWord("BETWEEN") || IsWord("IN")) {
      // NOT after an operand belongs to the LIKE, BETWEEN or IN that must follow; the finished
      // node is wrapped in a Not at the end.
      bool negate = IsWord("NOT");
      if (negate) Take();
      // Both lists grow together so that one index finds the name and the literal of the same
      // item.
      auto item = [&] {
        e->listNames.emplace_back();
        e->listValues.emplace_back();
        Operand(e->listNames.back(), e->listValues.back());
      };
      if (IsWord("LIKE")) {
        Take();
        e->kind = E::Like;
        Operand(e->rightName, e->right);
      } else if (IsWord("BETWEEN")) {
        Take();
        e->kind = E::Between;
        item();
        // This AND is consumed here, before Term can see it: in "a BETWEEN 1 AND 5 AND b = 2" just
        // the second one joins two conditions.
        if (!IsWord("AND")) Fail();
        Take();
        item();
      } else if (IsWord("IN")) {
        Take();
        e->kind = E::In;
        if (tok_.kind != TToken::LParen) Fail();
        Take();
        // At least one item is required; "IN ()" fails because ")" is no operand.
        item();
        while (tok_.kind == TToken::Comma) {
          Take();
          item();
        }
        if (tok_.kind != TToken::RParen) Fail();
        Take();
      } else {
        Fail();
      }
      if (negate) {
        auto n = std::make_shared<E>();
        n->kind = E::Not;
        n->kids = {e};
        return n;
      }
    } else {
      // A lone operand: a Boolean field or constant.
      e->kind = E::Const;
    }
    return e;
  }

  TLexer lex_;
  const String& text_;
  TToken tok_;
};

// Steps over one UTF-8 character by skipping continuation bytes (10xxxxxx): a two-byte character
// at 0 leads to 2. The index must be inside the string.
std::size_t NextChar(const String& s, std::size_t i) {
  ++i;
  while (i < s.size() && (static_cast<unsigned char>(s[i]) & 0xC0) == 0x80) ++i;
  return i;
}

// LIKE with % (any run) and _ (one character); whole UTF-8 characters. Greedy with a single
// restart point, so that no pattern takes more than length of text times length of pattern.
bool LikeMatch(const String& s, const String& p) {
  // star is the pattern position after the latest %, resume the text position where its run
  // currently ends. For "aab" against "%ab", the try at 0 fails on the second a, resume moves to
  // 1, and "ab" then matches to the end.
  std::size_t si = 0, pi = 0, star = String::npos, resume = 0;
  while (si < s.size()) {
    if (pi < p.size() && p[pi] == '%') {
      star = ++pi;
      resume = si;
      continue;
    }
    if (pi < p.size() && p[pi] == '_') {
      si = NextChar(s, si);
      ++pi;
      continue;
    }
    if (pi < p.size() && p[pi] == s[si]) {
      ++si;
      ++pi;
      continue;
    }
    // A mismatch, or a pattern used up before the text, is final without an earlier %; otherwise
    // the run of that % grows by one character and matching restarts after it.
    if (star == String::npos) return false;
    pi = star;
    resume = NextChar(s, resume);
    si = resume;
  }
  while (pi < p.size() && p[pi] == '%') ++pi;
  // With the text used up, only % can match nothing: "ab" fits "ab%" but not "ab_".
  return pi == p.size();
}

}  // namespace

// Deleting needs the complete type, which is defined in this source.
void TDataSet::TFilterExprEnd::operator()(TFilterExpr* expr) const { delete expr; }

// The text is parsed before anything changes, so an invalid one raises and leaves the old filter
// in place. Blank text gives no expression, which RecordAccepted takes as no text filter. Field
// names are not checked here; they are looked up when a record is tested.
void TDataSet::SetFilter(const String& text) {
  TOwnedPtr<TFilterExpr, TFilterExprEnd> expr;
  if (!Trim(text).empty())
    if (auto root = TParser(text).Parse()) expr.reset(new TFilterExpr(std::move(*root)));
  TInOperation op(this);
  // If the filter is in force, the new text is stored only when Continues(dsBrowse) still holds
  // after CheckBrowseMode; otherwise the old text and tree stay.
  if (Active() && filtered_) {
    CheckBrowseMode();
    if (!Continues(dsBrowse)) return;
  }
  filterText_ = text;
  filterExpr_ = std::move(expr);
  if (Active() && filtered_) {
    RecordsChanged();
    FilterChanged();
    if (Continues(dsBrowse)) First();
  }
}

// Tests one record by pointing tempBuffer_ at it and switching the state to dsFilter.
// EvaluateFilterText does not use its buffer argument and reads through FieldByName, so it depends
// on this setup.
bool TDataSet::RecordAccepted(TRecordBuffer& buf) {
  if (!filtered_) return true;
  if (!OnFilterRecord && !filterExpr_) return true;
  TRecordBuffer* oldTemp = tempBuffer_;
  TDataSetState oldState = state_;
  tempBuffer_ = &buf;
  state_ = dsFilter;
  bool accept = true;
  {
    // Restores both members on every way out of the block, including an exception from the
    // evaluation or from the event handler.
    Finally restore{[&] { state_ = oldState; tempBuffer_ = oldTemp; }};
    // Calculated values are filled in before the filter can read them, and only if the buffer has
    // none yet. CalculateFields runs in the caller's state, not in dsFilter.
    if (calcFieldCount_ > 0 && buf.CalcValues.empty()) {
      state_ = oldState;
      CalculateFields(buf);
      state_ = dsFilter;
    }
    if (filterExpr_) accept = EvaluateFilterText(buf);
    // The handler sees only records that passed the filter text, and starts with accept set to
    // true.
    if (accept && OnFilterRecord) OnFilterRecord(this, accept);
  }
  return accept;
}

// Walks the tree from filterExpr_, which must not be null; RecordAccepted checks that.
bool TDataSet::EvaluateFilterText(TRecordBuffer&) {
  const bool caseless = filterOptions_.Contains(foCaseInsensitive);
  const bool partial = !filterOptions_.Contains(foNoPartialCompare);
  // Orders two non-null values into c (-1, 0, 1); false when either is null or they do not
  // compare (c is then 2 for values that are merely unequal).
  auto compare = [&](const Variant& a, const Variant& b, bool equality, int& c) -> bool {
    c = 2;
    if (VarIsNull(a) || VarIsNull(b)) return false;
    if (VarIsStr(a) && VarIsStr(b)) {
      String x = a.StrRef(), y = b.StrRef();
      // Applies to "=" and IN, and to the right-hand value only. "Smith*" becomes "Smith" and
      // "Smithson" is cut to the same length, so they are equal; "*" alone matches any non-null
      // text.
      if (equality && partial && !y.empty() && y.back() == '*') {
        y.pop_back();
        if (x.size() > y.size()) x.resize(y.size());
      }
      int r = caseless ? AnsiCompareText(x, y) : CompareStr(x, y);
      c = r < 0 ? -1 : (r > 0 ? 1 : 0);
      return true;
    }
    try {
      TVariantRelationship r = VarCompareValue(a, b);
      // Leaves c at 2, as does the exception below, so that values which cannot be ordered count
      // as different for "<>" and fail the other comparisons.
      if (r == vrNotEqual) return false;
      c = r == vrEqual ? 0 : (r == vrLessThan ? -1 : 1);
      return true;
    } catch (const EVariantError&) {
      return false;
    }
  };
  // A std::function, because the lambda has to call itself for the kids.
  std::function<bool(const TFilterExpr&)> eval = [&](const TFilterExpr& e) -> bool {
    auto value = [&](const String& name, const Variant& literal) {
      return name.empty() ? literal : FieldByName(name)->Value();
    };
    switch (e.kind) {
      case TFilterExpr::And: return eval(*e.kids[0]) && eval(*e.kids[1]);
      case TFilterExpr::Or: return eval(*e.kids[0]) || eval(*e.kids[1]);
      // Logic is two-valued: with a null field a, "a = 1" is false and "NOT a = 1" therefore true,
      // whereas "a <> 1" is false. NOT IN and NOT LIKE accept null fields in the same way.
      case TFilterExpr::Not: return !eval(*e.kids[0]);
      case TFilterExpr::IsNull: return VarIsNull(value(e.leftName, e.left));
      case TFilterExpr::IsNotNull: return !VarIsNull(value(e.leftName, e.left));
      case TFilterExpr::Const: {
        Variant v = value(e.leftName, e.left);
        return !VarIsNull(v) && v.AsBoolean();
      }
      case TFilterExpr::Like: {
        Variant a = value(e.leftName, e.left), b = value(e.rightName, e.right);
        if (VarIsNull(a) || VarIsNull(b)) return false;
        String s = VarToStr(a), p = VarToStr(b);
        // Raising both sides to upper case leaves % and _ in the pattern working as wildcards.
        if (caseless) {
          s = AnsiUpperCase(s);
          p = AnsiUpperCase(p);
        }
        return LikeMatch(s, p);
      }
      case TFilterExpr::Compare: {
        Variant a = value(e.leftName, e.left), b = value(e.rightName, e.right);
        bool an = VarIsNull(a), bn = VarIsNull(b);
        if (an || bn) {
          // Only a comparison with the word NULL tests for null; a null value fails the rest.
          bool literal = (e.leftName.empty() && VarIsNull(e.left)) || (e.rightName.empty() && VarIsNull(e.right));
          if (!literal) return false;
          // "a = NULL" holds if a is null, "a <> NULL" if it is not; ordering against NULL is
          // false. Two fields that are both null do not get here, so they are not equal.
          if (e.op == "=") return an && bn;
          if (e.op == "<>") return an != bn;
          return false;
        }
        int c;
        if (!compare(a, b, e.op == "=", c)) return e.op == "<>" && c == 2;
        if (e.op == "=") return c == 0;
        if (e.op == "<>") return c != 0;
        if (e.op == "<") return c < 0;
        if (e.op == "<=") return c <= 0;
        if (e.op == ">") return c > 0;
        return c >= 0;
      }
      case TFilterExpr::Between: {
        Variant v = value(e.leftName, e.left);
        Variant lo = value(e.listNames[0], e.listValues[0]), hi = value(e.listNames[1], e.listValues[1]);
        int c1, c2;
        // Both bounds are included, and a null value or bound gives false. With bounds 1 and 5,
        // the value 5 gives c1 = 1 and c2 = 0 and passes; bounds written as 5 and 1 accept
        // nothing. A trailing "*" has no special meaning here.
        return compare(v, lo, false, c1) && c1 >= 0 && compare(v, hi, false, c2) && c2 <= 0;
      }
      case TFilterExpr::In: {
        Variant v = value(e.leftName, e.left);
        for (std::size_t i = 0; i < e.listValues.size(); ++i) {
          int c;
          // A null item or one of an incomparable type is passed over, and the search goes on with
          // the next.
          if (compare(v, value(e.listNames[i], e.listValues[i]), true, c) && c == 0) return true;
        }
        return false;
      }
    }
    return true;
  };
  return eval(*filterExpr_);
}

}  // namespace korvan
