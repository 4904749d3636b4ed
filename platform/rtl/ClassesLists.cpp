// Pointer lists, object lists and string lists.
#include <algorithm>
#include <numeric>

#include "rtl/Classes.h"
#include "rtl/ClassesInternal.h"
#include "rtl/Finally.h"
#include "rtl/SysUtils.h"

namespace korvan {

using rtl_internal::WithUpdate;

namespace {
// Puts the number in place of the first "%d" only; a format without one comes back unchanged. With
// kIndexError and 5 the result is "List index out of bounds (5)".
String ErrorText(const String& fmt, Integer data) {
  size_t p = fmt.find("%d");
  if (p == String::npos) return fmt;
  return fmt.substr(0, p) + IntToStr(data) + fmt.substr(p + 2);
}

constexpr const char* kIndexError = "List index out of bounds (%d)";

// Characters below or equal to the space (except the terminating NUL) separate unquoted
// fields of delimited text.
bool IsBlank(char c) { return c != 0 && static_cast<unsigned char>(c) <= ' '; }
}  // namespace

// ---------------------------------------------------------------------------------------------
// TList

KORVAN_IMPLEMENT_CLASS(TList)

TList::~TList() { Clear(); }

// Always throws, so the checks that call it need no return afterwards.
void TList::Error(const String& fmt, Integer data) { throw EListError(ErrorText(fmt, data)); }

void TList::CheckIndex(Integer index) const {
  if (index < 0 || index >= Count()) Error(kIndexError, index);
}

Integer TList::Add(Pointer item) {
  items_.push_back(item);
  if (item != nullptr) Notify(item, lnAdded);
  return Count() - 1;
}

// An index equal to Count() is accepted and appends. A null item takes a slot like any other but
// sends no notification.
void TList::Insert(Integer index, Pointer item) {
  if (index < 0 || index > Count()) Error(kIndexError, index);
  items_.insert(items_.begin() + index, item);
  if (item != nullptr) Notify(item, lnAdded);
}

void TList::Delete(Integer index) {
  CheckIndex(index);
  Pointer item = items_[size_t(index)];
  // The slot goes before Notify runs, so an override that looks at the list no longer finds the
  // item there.
  items_.erase(items_.begin() + index);
  if (item != nullptr) Notify(item, lnDeleted);
}

// Removes the first match only and returns the index it had, or -1 when there is none.
Integer TList::Remove(Pointer item) {
  Integer i = IndexOf(item);
  if (i >= 0) Delete(i);
  return i;
}

// Takes the item out with lnExtracted instead of lnDeleted. TObjectList frees only on lnDeleted,
// so here the object stays alive and passes to the caller.
Pointer TList::Extract(Pointer item) {
  Integer i = IndexOf(item);
  if (i < 0) return nullptr;
  items_.erase(items_.begin() + i);
  Notify(item, lnExtracted);
  return item;
}

Integer TList::IndexOf(Pointer item) const {
  auto it = std::find(items_.begin(), items_.end(), item);
  return it == items_.end() ? -1 : Integer(it - items_.begin());
}

void TList::Exchange(Integer index1, Integer index2) {
  CheckIndex(index1);
  CheckIndex(index2);
  std::swap(items_[size_t(index1)], items_[size_t(index2)]);
}

// newIndex is the position the item has once the move is done: Move(0, 2) turns A B C D into B C A
// D. The vector is edited directly because Delete and Insert would send notifications, and an
// owning list would free the item being moved.
void TList::Move(Integer curIndex, Integer newIndex) {
  if (curIndex == newIndex) return;
  CheckIndex(curIndex);
  CheckIndex(newIndex);
  Pointer item = items_[size_t(curIndex)];
  items_.erase(items_.begin() + curIndex);
  items_.insert(items_.begin() + newIndex, item);
}

// Needs no notifications, since null slots were not announced when they were added either.
void TList::Pack() { items_.erase(std::remove(items_.begin(), items_.end(), nullptr), items_.end()); }

void TList::Sort(const TListSortCompare& compare) {
  if (!compare || items_.size() < 2) return;
  std::stable_sort(items_.begin(), items_.end(), [&](Pointer a, Pointer b) { return compare(a, b) < 0; });
}

void TList::Clear() {
  // The count has to drop first, because SetCapacity refuses a capacity below Count().
  SetCount(0);
  SetCapacity(0);
}

void TList::Assign(const TList& source) {
  // Without this test Clear would empty the source before it is copied.
  if (&source == this) return;
  Clear();
  for (Pointer p : source.items_) Add(p);
}

void TList::SetCount(Integer count) {
  if (count < 0) Error("List count out of bounds (%d)", count);
  // Shrinking deletes from the end, one notification per item.
  while (Count() > count) Delete(Count() - 1);
  // Growing fills the new slots with null and notifies nobody.
  if (count > Count()) items_.resize(size_t(count), nullptr);
}

void TList::SetCapacity(Integer capacity) {
  if (capacity < Count()) Error("List capacity out of bounds (%d)", capacity);
  if (capacity == 0) {
    // Swapping with an empty vector gives the storage back, which clear() need not do. Any other
    // capacity only ever grows the storage; a smaller one leaves it as it is.
    std::vector<Pointer>().swap(items_);
  } else if (size_t(capacity) > items_.capacity()) {
    items_.reserve(size_t(capacity));
  }
}

Pointer TList::Items(Integer index) const {
  CheckIndex(index);
  return items_[size_t(index)];
}

void TList::SetItems(Integer index, Pointer item) {
  CheckIndex(index);
  Pointer old = items_[size_t(index)];
  // Storing the same pointer again must do nothing: the lnDeleted below would make an owning list
  // free an object it still holds.
  if (old == item) return;
  // The new item is in place before either notification, so Notify sees the list in its final
  // state, first for the old item and then for the new one.
  items_[size_t(index)] = item;
  if (old != nullptr) Notify(old, lnDeleted);
  if (item != nullptr) Notify(item, lnAdded);
}

Pointer TList::First() const { return Items(0); }

// On an empty list this asks for index -1, so it ends in the index error and not in a null result.
Pointer TList::Last() const { return Items(Count() - 1); }

void TList::Notify(Pointer, TListNotification) {}

// ---------------------------------------------------------------------------------------------
// TObjectList

KORVAN_IMPLEMENT_CLASS(TObjectList)

// The base destructor cannot reach this class's Notify, so the objects are freed here.
TObjectList::~TObjectList() { Clear(); }

void TObjectList::Notify(Pointer item, TListNotification action) {
  // The cast requires every non-null pointer in an owning list to have been stored as a TObject
  // pointer.
  if (owns_ && action == lnDeleted) static_cast<TObject*>(item)->Free();
  TList::Notify(item, action);
}

// ---------------------------------------------------------------------------------------------
// TStrings

KORVAN_IMPLEMENT_CLASS(TStrings)

void TStrings::Error(const String& fmt, Integer data) { throw EStringListError(ErrorText(fmt, data)); }

Integer TStrings::Add(const String& s) {
  Integer index = Count();
  Insert(index, s);
  return index;
}

// Uses the index Add returns and not Count() - 1, as a descendant may place the string elsewhere
// than at the end.
Integer TStrings::AddObject(const String& s, TObject* obj) {
  Integer index = Add(s);
  PutObject(index, obj);
  return index;
}

// Copies strings and object pointers; the objects themselves are shared with the source, not
// cloned. A null list adds nothing.
void TStrings::AddStrings(TStrings* strings) {
  if (strings == nullptr) return;
  WithUpdate(this, [&] {
    // Copy first: adding a list to itself must not see its own new lines.
    Integer n = strings->Count();
    std::vector<std::pair<String, TObject*>> copy;
    copy.reserve(size_t(n));
    for (Integer i = 0; i < n; ++i) copy.emplace_back(strings->Get(i), strings->GetObject(i));
    for (auto& [s, obj] : copy) AddObject(s, obj);
  });
}

void TStrings::AddStrings(const std::vector<String>& strings) {
  WithUpdate(this, [&] {
    for (const String& s : strings) Add(s);
  });
}

void TStrings::Assign(TPersistent* source) {
  auto* src = dynamic_cast<TStrings*>(source);
  // The cast gives null for a null source as well as for one of another class; both are left to
  // the inherited Assign.
  if (src == nullptr) {
    TPersistent::Assign(source);
    return;
  }
  if (src == this) return;
  WithUpdate(this, [&] {
    Clear();
    delimiter_ = src->delimiter_;
    quoteChar_ = src->quoteChar_;
    nameValueSeparator_ = src->nameValueSeparator_;
    AddStrings(src);
  });
}

void TStrings::Exchange(Integer index1, Integer index2) {
  WithUpdate(this, [&] {
    // The first line's string and object are saved before Put and PutObject overwrite them with
    // those of the second.
    String s = Get(index1);
    TObject* obj = GetObject(index1);
    Put(index1, Get(index2));
    PutObject(index1, GetObject(index2));
    Put(index2, s);
    PutObject(index2, obj);
  });
}

void TStrings::Move(Integer curIndex, Integer newIndex) {
  if (curIndex == newIndex) return;
  // The target is checked before anything is removed, so a bad newIndex leaves the list as it was.
  if (newIndex < 0 || newIndex >= Count()) Error(kIndexError, newIndex);
  WithUpdate(this, [&] {
    String s = Get(curIndex);
    TObject* obj = GetObject(curIndex);
    PutObject(curIndex, nullptr);  // an owning list must not free the moving object
    Delete(curIndex);
    InsertObject(newIndex, s, obj);
  });
}

void TStrings::InsertObject(Integer index, const String& s, TObject* obj) {
  Insert(index, s);
  PutObject(index, obj);
}

// Linear search through CompareStrings, so whether case matters is decided by the descendant.
// Returns the first match or -1.
Integer TStrings::IndexOf(const String& s) const {
  for (Integer i = 0, n = Count(); i < n; ++i)
    if (CompareStrings(Get(i), s) == 0) return i;
  return -1;
}

// Only the first separator splits a line: with '=' as separator, "a=b=c" has the name "a". Lines
// without a separator have no name and are skipped, even when the whole line equals the name.
Integer TStrings::IndexOfName(const String& name) const {
  for (Integer i = 0, n = Count(); i < n; ++i) {
    String s = Get(i);
    size_t p = s.find(nameValueSeparator_);
    if (p != String::npos && CompareStrings(s.substr(0, p), name) == 0) return i;
  }
  return -1;
}

Integer TStrings::IndexOfObject(TObject* obj) const {
  for (Integer i = 0, n = Count(); i < n; ++i)
    if (GetObject(i) == obj) return i;
  return -1;
}

// Compares the strings exactly, without CompareStrings, so case counts here even in a list that
// ignores it. Objects are not compared.
bool TStrings::Equals(TStrings* other) const {
  if (other == nullptr || other->Count() != Count()) return false;
  for (Integer i = 0, n = Count(); i < n; ++i)
    if (Get(i) != other->Get(i)) return false;
  return true;
}

void TStrings::Put(Integer index, const String& s) {
  // The object is read first because Delete drops it together with the old string; InsertObject
  // then attaches it to the new one.
  TObject* obj = GetObject(index);
  Delete(index);
  InsertObject(index, s, obj);
}

// The base class stores no objects: GetObject gives null and PutObject discards its argument until
// a descendant overrides both.
TObject* TStrings::GetObject(Integer) const { return nullptr; }

void TStrings::PutObject(Integer, TObject*) {}

void TStrings::SetUpdateState(bool) {}

int TStrings::CompareStrings(const String& s1, const String& s2) const { return AnsiCompareText(s1, s2); }

String TStrings::Names(Integer index) const {
  String s = Get(index);
  size_t p = s.find(nameValueSeparator_);
  return p == String::npos ? String() : s.substr(0, p);
}

String TStrings::Values(const String& name) const {
  Integer i = IndexOfName(name);
  return i < 0 ? String() : ValueFromIndex(i);
}

// An empty value means removal: the line is deleted if it exists, and nothing is added if it does
// not.
void TStrings::SetValues(const String& name, const String& value) {
  Integer i = IndexOfName(name);
  if (!value.empty()) {
    // A new name first gets an empty line, so that Put can write new and existing entries alike.
    if (i < 0) i = Add(String());
    Put(i, name + nameValueSeparator_ + value);
  } else if (i >= 0) {
    Delete(i);
  }
}

// A line without the separator has no value (rather than losing its first character).
String TStrings::ValueFromIndex(Integer index) const {
  if (index < 0) return String();
  String s = Get(index);
  size_t p = s.find(nameValueSeparator_);
  return p == String::npos ? String() : s.substr(p + 1);
}

void TStrings::SetValueFromIndex(Integer index, const String& value) {
  if (!value.empty()) {
    // A negative index appends a line. That line is empty, so Names gives an empty name and the
    // result is the separator followed by the value.
    if (index < 0) index = Add(String());
    Put(index, Names(index) + nameValueSeparator_ + value);
  } else if (index >= 0) {
    Delete(index);
  }
}

// Every line ends with '\n', the last one included. SetText takes that final break as the end of a
// line, so reading the text back adds no extra empty line.
String TStrings::Text() const {
  String r;
  for (Integer i = 0, n = Count(); i < n; ++i) {
    r += Get(i);
    r += '\n';
  }
  return r;
}

void TStrings::SetText(const String& text) {
  WithUpdate(this, [&] {
    Clear();
    size_t i = 0, n = text.size();
    while (i < n) {
      size_t start = i;
      while (i < n && text[i] != '\n' && text[i] != '\r') ++i;
      Add(text.substr(start, i - start));
      // Accepts CR LF, a lone CR or a lone LF as one break. "a\r\n\r\nb" gives "a", an empty
      // string and "b".
      if (i < n && text[i] == '\r') ++i;
      if (i < n && text[i] == '\n') ++i;
    }
  });
}

String TStrings::DelimitedText() const {
  Integer n = Count();
  // A single empty string is written as two quote characters, since an empty result would read
  // back as a list with no strings.
  if (n == 1 && Get(0).empty()) return String(2, quoteChar_);
  String r;
  for (Integer i = 0; i < n; ++i) {
    String s = Get(i);
    bool quote = false;
    for (char c : s) {
      // The scan for characters that need quoting stops at a NUL.
      if (c == 0) break;
      if (c == quoteChar_ || c == delimiter_ || IsBlank(c)) {
        quote = true;
        break;
      }
    }
    // With ',' and '"', the strings "a", "x y" and "b" become a,"x y",b. The quotes keep the blank
    // from splitting the field on reading.
    if (quote) s = AnsiQuotedStr(s, quoteChar_);
    if (i > 0) r += delimiter_;
    r += s;
  }
  return r;
}

// Parses up to the first NUL. Blanks separate unquoted fields just as the delimiter does, so with
// ',' the text "a b,c" gives three strings. Two delimiters in a row enclose an empty string:
// "a,,b" gives "a", an empty string and "b".
void TStrings::SetDelimitedText(const String& text) {
  WithUpdate(this, [&] {
    Clear();
    const char* p = text.c_str();
    while (IsBlank(*p)) ++p;
    while (*p != 0) {
      String s;
      if (*p == quoteChar_) {
        // The extraction has to move p past the quoted part, as the code below goes on from there.
        // Blanks and delimiters inside the quotes stay in the string.
        s = AnsiExtractQuotedStr(p, quoteChar_);
      } else {
        const char* start = p;
        while (*p != 0 && !IsBlank(*p) && *p != delimiter_) ++p;
        s.assign(start, size_t(p - start));
      }
      Add(s);
      while (IsBlank(*p)) ++p;
      if (*p == delimiter_) {
        if (p[1] == 0) Add(String());  // a trailing delimiter ends with an empty string
        do {
          ++p;
        } while (IsBlank(*p));
      }
    }
  });
}

String TStrings::CommaText() const {
  auto* self = const_cast<TStrings*>(this);
  char d = delimiter_, q = quoteChar_;
  self->delimiter_ = ',';
  self->quoteChar_ = '"';
  String r = DelimitedText();
  self->delimiter_ = d;
  self->quoteChar_ = q;
  return r;
}

void TStrings::SetCommaText(const String& text) {
  char d = delimiter_, q = quoteChar_;
  delimiter_ = ',';
  quoteChar_ = '"';
  {
    // Restores the list's own delimiter and quote even if adding a string throws, as a sorted list
    // with dupError does on a duplicate.
    Finally restore{[&] { delimiter_ = d; quoteChar_ = q; }};
    SetDelimitedText(text);
  }
}

void TStrings::BeginUpdate() {
  // Called while the count is still 0: TStringList::Changing fires OnChanging only at that count.
  // Nested calls just raise the count.
  if (updateCount_ == 0) SetUpdateState(true);
  ++updateCount_;
}

void TStrings::EndUpdate() {
  // A surplus EndUpdate is ignored, so the count cannot go below zero.
  if (updateCount_ <= 0) return;
  // The count reaches 0 before SetUpdateState runs, which lets TStringList::Changed fire OnChange
  // once for the whole outermost block.
  if (--updateCount_ == 0) SetUpdateState(false);
}

void TStrings::LoadFromFile(const String& fileName) {
  TFileStream stream(fileName, fmOpenRead | fmShareDenyWrite);
  LoadFromStream(&stream);
}

// Reads the rest of the stream as UTF-8 text (a byte-order mark is skipped).
void TStrings::LoadFromStream(TStream* stream) {
  // Starts at the current position, so data already read is left out. A position beyond the end
  // gives a negative size, which is read as zero bytes.
  Int64 size = stream->Size() - stream->Position();
  String text = stream->ReadRawString(size < 0 ? 0 : size);
  if (text.size() >= 3 && text.compare(0, 3, "\xEF\xBB\xBF") == 0) text.erase(0, 3);
  SetText(text);
}

void TStrings::SaveToFile(const String& fileName) const {
  TFileStream stream(fileName, fmCreate);
  SaveToStream(&stream);
}

void TStrings::SaveToStream(TStream* stream) const { stream->WriteRawString(Text()); }

std::vector<String> TStrings::ToVector() const {
  std::vector<String> r;
  r.reserve(size_t(Count()));
  for (Integer i = 0, n = Count(); i < n; ++i) r.push_back(Get(i));
  return r;
}

// With an ancestor that is also a string list, the strings are stored only if they differ from it.
// An emptied list is therefore still written when its ancestor has lines. Without such an
// ancestor, only a non-empty list is stored.
void TStrings::DefineProperties(TFiler* filer) {
  bool hasData;
  if (auto* ancestor = dynamic_cast<TStrings*>(filer->Ancestor())) {
    hasData = !Equals(ancestor);
  } else {
    hasData = Count() > 0;
  }
  filer->DefineProperty(
      "Strings", [this](TReader& r) { ReadData(r); }, [this](TWriter& w) { WriteData(w); }, hasData);
}

void TStrings::ReadData(TReader& reader) {
  reader.ReadListBegin();
  // All strings are read before the list is touched, so a read that throws leaves the old contents
  // in place.
  std::vector<String> strings;
  while (!reader.EndOfList()) strings.push_back(reader.ReadString());
  reader.ReadListEnd();
  ReadStrings(strings);
}

void TStrings::ReadStrings(const std::vector<String>& strings) {
  WithUpdate(this, [&] {
    Clear();
    for (const String& s : strings) Add(s);
  });
}

void TStrings::WriteData(TWriter& writer) {
  writer.WriteListBegin();
  for (Integer i = 0, n = Count(); i < n; ++i) writer.WriteString(Get(i));
  writer.WriteListEnd();
}

// ---------------------------------------------------------------------------------------------
// TStringList

KORVAN_IMPLEMENT_CLASS(TStringList)

TStringList::~TStringList() {
  // The handlers are dropped first, so freeing the owned objects cannot call back into a list that
  // is being destroyed.
  OnChange = nullptr;
  OnChanging = nullptr;
  if (ownsObjects_)
    for (Item& item : items_) FreeAndNil(item.obj);
}

void TStringList::CheckIndex(Integer index) const {
  if (index < 0 || index >= Count()) Error(kIndexError, index);
}

Integer TStringList::Add(const String& s) { return AddObject(s, nullptr); }

// An unsorted list appends. In a sorted one Find supplies the position whether or not the string
// is present, and duplicates_ matters only when it is. With dupIgnore the existing index is
// returned and obj is not stored; with dupAccept the new entry goes before its equals.
Integer TStringList::AddObject(const String& s, TObject* obj) {
  Integer index;
  if (!sorted_) {
    index = Count();
  } else if (Find(s, index)) {
    switch (duplicates_) {
      case dupIgnore:
        return index;
      case dupError:
        // Error throws, so control does not run on into dupAccept.
        Error("String list does not allow duplicates", 0);
      case dupAccept:
        break;
    }
  }
  InsertItem(index, s, obj);
  return index;
}

// Checks neither range nor order: callers pass an index from 0 to Count(), and for a sorted list
// the one Find gave.
void TStringList::InsertItem(Integer index, const String& s, TObject* obj) {
  Changing();
  items_.insert(items_.begin() + index, Item{s, obj});
  Changed();
}

void TStringList::Insert(Integer index, const String& s) {
  if (sorted_) Error("Operation not allowed on sorted list", 0);
  if (index < 0 || index > Count()) Error(kIndexError, index);
  InsertItem(index, s, nullptr);
}

void TStringList::Clear() {
  // Clearing an empty list fires no events.
  if (items_.empty()) return;
  Changing();
  std::vector<Item> old;
  // The items are moved out first, so destructors that look at this list find it already empty.
  old.swap(items_);
  if (ownsObjects_)
    for (Item& item : old) FreeAndNil(item.obj);
  Changed();
}

void TStringList::Delete(Integer index) {
  CheckIndex(index);
  Changing();
  // The pointer is saved and the entry erased before the object is freed, so the list never holds
  // a dangling pointer while the destructor runs.
  TObject* obj = items_[size_t(index)].obj;
  items_.erase(items_.begin() + index);
  if (ownsObjects_) FreeAndNil(obj);
  Changed();
}

void TStringList::Exchange(Integer index1, Integer index2) {
  CheckIndex(index1);
  CheckIndex(index2);
  Changing();
  std::swap(items_[size_t(index1)], items_[size_t(index2)]);
  Changed();
}

Integer TStringList::IndexOf(const String& s) const {
  if (!sorted_) return TStrings::IndexOf(s);
  Integer index;
  return Find(s, index) ? index : -1;
}

void TStringList::SetCapacity(Integer capacity) {
  if (capacity < Count()) Error("List capacity out of bounds (%d)", capacity);
  items_.reserve(size_t(capacity));
}

// Binary search; it needs the list ordered by CompareStrings. A match does not end the loop but
// moves hi down, so index lands on the first of several equals. In a b b d, "b" gives true with
// index 1, while "c" gives false with index 3, the place to insert it.
bool TStringList::Find(const String& s, Integer& index) const {
  // Lower bound: the first string not less than s.
  Integer lo = 0, hi = Count() - 1;
  bool found = false;
  while (lo <= hi) {
    Integer mid = lo + (hi - lo) / 2;
    int c = CompareStrings(items_[size_t(mid)].s, s);
    if (c < 0) {
      lo = mid + 1;
    } else {
      hi = mid - 1;
      if (c == 0) found = true;
    }
  }
  index = lo;
  return found;
}

void TStringList::Sort() {
  SortItems([](TStringList* list, Integer a, Integer b) {
    return list->CompareStrings(list->items_[size_t(a)].s, list->items_[size_t(b)].s);
  });
}

// A sorted list keeps the order that Find relies on: another order is refused.
void TStringList::CustomSort(const TStringListSortCompare& compare) {
  if (!sorted_) SortItems(compare);
}

// Sorts a permutation of the indexes, so that the comparison sees the list unchanged while
// it runs, then applies it. Stable: equal strings keep their order.
void TStringList::SortItems(const TStringListSortCompare& compare) {
  if (!compare || items_.size() < 2) return;
  // order[k] is the old index of the item that ends up at k: c a b gives 1, 2, 0. The comparison
  // receives old indexes, which stay valid because no item moves until sorting is done.
  std::vector<Integer> order(items_.size());
  std::iota(order.begin(), order.end(), 0);
  std::stable_sort(order.begin(), order.end(), [&](Integer a, Integer b) { return compare(this, a, b) < 0; });
  Changing();
  std::vector<Item> sorted;
  sorted.reserve(items_.size());
  for (Integer i : order) sorted.push_back(std::move(items_[size_t(i)]));
  items_.swap(sorted);
  Changed();
}

void TStringList::SetSorted(bool value) {
  if (sorted_ == value) return;
  // Sorts before the flag is set, as Find may search by halves only once the order holds.
  if (value) Sort();
  sorted_ = value;
}

void TStringList::SetCaseSensitive(bool value) {
  if (caseSensitive_ == value) return;
  caseSensitive_ = value;
  // The order depends on case sensitivity, so a sorted list must be sorted again or Find would
  // miss entries.
  if (sorted_) Sort();
}

String TStringList::Get(Integer index) const {
  CheckIndex(index);
  return items_[size_t(index)].s;
}

void TStringList::Put(Integer index, const String& s) {
  if (sorted_) Error("Operation not allowed on sorted list", 0);
  CheckIndex(index);
  Changing();
  items_[size_t(index)].s = s;
  Changed();
}

TObject* TStringList::GetObject(Integer index) const {
  CheckIndex(index);
  return items_[size_t(index)].obj;
}

// Only replaces the pointer; the previous object is not freed, even in an owning list.
// TStrings::Move relies on this when it stores null before Delete.
void TStringList::PutObject(Integer index, TObject* obj) {
  CheckIndex(index);
  Changing();
  items_[size_t(index)].obj = obj;
  Changed();
}

void TStringList::SetUpdateState(bool updating) {
  if (updating) {
    Changing();
  } else {
    Changed();
  }
}

// Sorting and Find share this comparison, which is what keeps a sorted list searchable.
int TStringList::CompareStrings(const String& s1, const String& s2) const {
  return caseSensitive_ ? AnsiCompareStr(s1, s2) : AnsiCompareText(s1, s2);
}

// Silent between BeginUpdate and EndUpdate; the closing SetUpdateState(false) reports the whole
// block with one call.
void TStringList::Changed() {
  if (UpdateCount() == 0 && OnChange) OnChange(this);
}

void TStringList::Changing() {
  if (UpdateCount() == 0 && OnChanging) OnChanging(this);
}

}  // namespace korvan
