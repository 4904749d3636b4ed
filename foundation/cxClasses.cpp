/*
 * Implements the bookkeeping that components and views share, in groups that mostly stand alone.
 * Components report their end to the weak links through ClearObjectLinksTo, which works on one
 * global controller shared by all links. Class lookups rely on an entry order that AddMapping
 * keeps and FindEntry reads backwards. Component names run through one path:
 * GenerateUniqueComponentName supplies the parts and the test, GenerateUniqueName counts, and
 * ComposeComponentName builds each candidate. The UTF-8 and integer helpers keep no state.
 */
#include "foundation/cxClasses.h"

#include "rtl/Math.h"
#include "rtl/SysUtils.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>

namespace korvan {

// ---------------------------------------------------------------------------------------------
// Base classes

KORVAN_IMPLEMENT_CLASS(TcxInterfacedPersistent)
KORVAN_IMPLEMENT_CLASS(TcxComponent)

TcxComponent::~TcxComponent() { ClearObjectLinksTo(this); }

void TcxComponent::BeforeDestruction() {
  // Destroying runs first unless it has already been called, so the component is marked as going
  // before its links are emptied and before the inherited teardown starts.
  if (!ComponentState().Contains(csDestroying)) Destroying();
  ClearObjectLinksTo(this);
  TComponent::BeforeDestruction();
}

void TcxComponent::Withdraw() {
  TComponent::Withdraw();
  ClearObjectLinksTo(this);
}

void TcxComponent::AfterLoad() {
  // The call is qualified because Loaded is overridden to call AfterLoad; an unqualified call
  // would recurse without end.
  TComponent::Loaded();
  RefreshFakeLinks();
}

void TcxComponent::RefreshFakeLinks() {
  if (!InDesigner() || ComponentState().Contains(csDestroying) || Owner() == nullptr) return;
  std::vector<TComponent*> list;
  ListLinkedComponents(list);
  // Slots beyond the end of the list are set to null, so a shorter list also drops links left from
  // an earlier refresh.
  for (std::size_t k = 0; k < 3; ++k) fakeLinks_[k] = k < list.size() ? list[k] : nullptr;
}

void TcxObjectList::Clear() {
  // Entries may be null, since delete ignores null. The inherited Clear then drops the pointers,
  // which are dangling by that time.
  for (Integer i = 0; i < Count(); ++i) delete static_cast<TObject*>(Items(i));
  TList::Clear();
}

void TcxOpenList::PutExtending(int index, Pointer item) {
  if (index < 0) TList::Error("List index out of bounds (%d)", index);
  // Putting at index 5 in a list of 2 first sets the count to 6; an index inside the list leaves
  // the count alone and overwrites the entry.
  if (Count() < index + 1) SetCount(index + 1);
  SetItems(index, item);
}

void TcxFreeNotificator::WatchComponent(TComponent* c) {
  if (c != nullptr) c->FreeNotification(this);
}

void TcxFreeNotificator::UnwatchComponent(TComponent* c) {
  if (c != nullptr) c->RemoveFreeNotification(this);
}

void TcxFreeNotificator::Notification(TComponent* c, TOperation operation) {
  TComponent::Notification(c, operation);
  // Every removal that reaches this component is passed on, without a check that c was given to
  // WatchComponent, so a handler should compare the pointer itself.
  if (operation == opRemove && OnComponentFreed) OnComponentFreed(this, c);
}

// ---------------------------------------------------------------------------------------------
// TcxRegisteredClassList

bool TcxRegisteredClassList::FindEntry(TClass itemClass, int& index) {
  // Ancestors stand before their descendants in the list, so the first match from the end is the
  // most specific one. With entries for a base class at 0 and its subclass at 1, a lookup of the
  // subclass stops at 1, while a sibling of the subclass goes on to 0.
  for (int i = int(entries_.size()) - 1; i >= 0; --i) {
    TClass c = entries_[std::size_t(i)].ItemClass;
    if (itemClass != nullptr && itemClass->InheritsFrom(c)) {
      index = i;
      return true;
    }
    // Later assignments overwrite earlier ones as the scan moves down, which leaves the lowest
    // descendant position for AddMapping to insert in front of.
    if (c != nullptr && c->InheritsFrom(itemClass)) index = i;
  }
  return false;
}

TClass TcxRegisteredClassList::LookupRegisteredClass(TClass itemClass) {
  int index = -1;
  // The index is used only on a true result; on false it may name a descendant's entry, which is
  // no answer for this class.
  return FindEntry(itemClass, index) ? entries_[std::size_t(index)].RegisteredClass : nullptr;
}

void TcxRegisteredClassList::AddMapping(TClass itemClass, TClass registeredClass) {
  int index = -1;
  TcxRegisteredClassListItemData entry{itemClass, registeredClass};
  // Keeps ancestors before descendants. A found ancestor, or an entry for the same class, gets the
  // new one directly behind it, so the newest of equal classes wins the backward scan. Otherwise
  // the entry goes before its lowest descendant, or to the end when it is related to none.
  if (FindEntry(itemClass, index))
    entries_.insert(entries_.begin() + index + 1, entry);
  else if (index == -1)
    entries_.push_back(entry);
  else
    entries_.insert(entries_.begin() + index, entry);
}

void TcxRegisteredClassList::RemoveMapping(TClass itemClass, TClass registeredClass) {
  // Going backwards keeps the indexes still to be visited valid after an erase. All entries equal
  // to the pair are removed, not just one.
  for (int i = int(entries_.size()) - 1; i >= 0; --i) {
    const auto& e = entries_[std::size_t(i)];
    if (e.ItemClass == itemClass && e.RegisteredClass == registeredClass) entries_.erase(entries_.begin() + i);
  }
}

// ---------------------------------------------------------------------------------------------
// TcxRegisteredClasses

String TcxRegisteredClasses::DescriptionAt(int i) const {
  return BeforeDescriptionSeparator(items_.at(std::size_t(i)).first);
}

int TcxRegisteredClasses::IndexOfClass(TClass c) const {
  for (std::size_t i = 0; i < items_.size(); ++i)
    if (items_[i].second == c) return int(i);
  return -1;
}

void TcxRegisteredClasses::AddDescribedClass(TClass c, const String& description) {
  // A class is listed once: a second call with another description changes nothing and registers
  // nothing.
  if (IndexOfClass(c) >= 0) return;
  items_.emplace_back(description, c);
  if (sorted_) Sort();
  if (registerClasses_) RegisterClass(c);
}

void TcxRegisteredClasses::RemoveClass(TClass c) {
  int i = IndexOfClass(c);
  if (i >= 0) items_.erase(items_.begin() + i);
}

TClass TcxRegisteredClasses::FindByClassName(const String& name) const {
  for (const auto& item : items_)
    if (item.second != nullptr && item.second->ClassName() == name) return item.second;
  return nullptr;
}

void TcxRegisteredClasses::SetSortedFlag(bool value) {
  if (sorted_ == value) return;
  sorted_ = value;
  // Turning the flag off leaves the list in its present order; classes added later then go to the
  // end.
  if (sorted_) Sort();
}

// Case-insensitive, locale-aware text order (the platform's collation).
int TcxRegisteredClasses::CompareDescriptions(int i, int j) const {
  return AnsiCompareText(DescriptionAt(i), DescriptionAt(j));
}

void TcxRegisteredClasses::Sort() {
  // The order comes from the (virtual) comparison of positions in the current list; the list is
  // rearranged once the order is known, so a descendant's comparison sees stable indexes.
  std::vector<int> order(items_.size());
  for (std::size_t i = 0; i < order.size(); ++i) order[i] = int(i);
  // The stable sort keeps entries with equal display texts in their previous relative order.
  std::stable_sort(order.begin(), order.end(), [this](int a, int b) { return CompareDescriptions(a, b) < 0; });
  std::vector<std::pair<String, TClass>> sorted;
  sorted.reserve(items_.size());
  // Each position occurs once in the order, so no entry is moved from twice.
  for (int i : order) sorted.push_back(std::move(items_[std::size_t(i)]));
  items_ = std::move(sorted);
}

// ---------------------------------------------------------------------------------------------
// TcxAutoWidthObject

TcxAutoWidthItem* TcxAutoWidthObject::AppendItem() {
  items_.push_back(MakeOwned<TcxAutoWidthItem>());
  return items_.back().get();
}

Integer TcxAutoWidthObject::TotalBaseWidth() const {
  Integer r = 0;
  for (const auto& item : items_) r += item->BaseWidth;
  return r;
}

// Works in passes. A trial pass fixes the items whose minimum is at least their share and takes
// them out of the totals; it repeats until none is fixed, and then a final pass hands out the
// shares. With space 100, bases 10, 10, 20 and a minimum of 60 on the last, the shares are 25, 25,
// 50. The last is fixed at 60, and the others split the remaining 40 as 20 and 20.
void TcxAutoWidthObject::Distribute() {
  Integer remaining = AvailableSpace;
  Integer remainingBase = TotalBaseWidth();
  for (auto& item : items_)
    if (item->KeepWidth) {
      item->ResultWidth = item->BaseWidth;
      remaining -= item->ResultWidth;
      remainingBase -= item->BaseWidth;
    }
  bool final = false;
  bool changed;
  do {
    // The totals are frozen for the pass, because remaining and remainingBase shrink inside it
    // whenever a minimum is applied.
    Integer space = remaining, base = remainingBase, acc = 0;
    changed = false;
    for (auto& item : items_) {
      // A width of -1 means not yet decided. Items that already have a width are skipped, so
      // distributing again needs them set back to -1.
      if (item->ResultWidth != -1) continue;
      // The share is the difference of two cumulative positions, so rounding errors cancel out:
      // for bases 1, 1, 1 in 100 the last position is 100 itself, whatever the first two round to.
      Integer w = MulDiv(acc + item->BaseWidth, space, base) - MulDiv(acc, space, base);
      if (final) {
        item->ResultWidth = w;
      } else if (item->MinimumWidth >= w) {
        item->ResultWidth = item->MinimumWidth;
        remaining -= item->MinimumWidth;
        remainingBase -= item->BaseWidth;
        changed = true;
      }
      acc += item->BaseWidth;
    }
    // The first pass without a change switches to the final pass; after the final pass this
    // switches back, which ends the loop.
    if (!changed) final = !final;
  } while (remainingBase != 0 && (changed || final));
}

// ---------------------------------------------------------------------------------------------
// TcxMRUItems

void TcxMRUItems::AddToTop(TcxMRUItem* item) {
  int i = IndexOfEqual(item);
  if (i >= 0) {
    TcxMRUItem* existing = items_[std::size_t(i)];
    items_.erase(items_.begin() + i);
    items_.insert(items_.begin(), existing);
    // Adding the very object that is already listed only moves it; freeing it here would leave a
    // dangling entry at the top.
    if (existing != item) delete item;
  } else {
    items_.insert(items_.begin(), item);
    // The new item is already at index 0 and trimming takes from the back, so a limit of 1 or more
    // drops the oldest items and keeps this one.
    ApplyLimit();
  }
}

int TcxMRUItems::IndexOfEqual(const TcxMRUItem* item) const {
  for (std::size_t i = 0; i < items_.size(); ++i)
    if (items_[i]->IsEqual(item)) return int(i);
  return -1;
}

void TcxMRUItems::RemoveAt(int i) {
  TcxMRUItem* item = items_.at(std::size_t(i));
  // The item leaves the list before the hook runs, so ItemRemoving sees the list without it while
  // the object is still alive.
  items_.erase(items_.begin() + i);
  ItemRemoving(item);
  delete item;
}

void TcxMRUItems::RemoveAll() { TrimTo(0); }

void TcxMRUItems::SetCapacityLimit(int n) {
  if (n < 0) n = 0;
  if (n == maxCount_) return;
  maxCount_ = n;
  ApplyLimit();
}

void TcxMRUItems::TrimTo(int n) {
  if (n < 0) n = 0;
  while (int(items_.size()) > n) {
    TcxMRUItem* item = items_.back();
    items_.pop_back();
    ItemRemoving(item);
    delete item;
  }
}

void TcxMRUItems::ApplyLimit() {
  // A limit of 0 means unlimited and must not reach TrimTo, which would empty the list.
  if (maxCount_ > 0) TrimTo(maxCount_);
}

// ---------------------------------------------------------------------------------------------
// Object links

namespace {
struct TcxObjectLinkController {
  std::vector<TcxObjectLink*> links;
};
TcxObjectLinkController* linkController = nullptr;
// Counts the links held, including those whose target has gone; the controller is deleted when it
// falls to 0.
int linkUseCount = 0;
}  // namespace

TcxObjectLink* AcquireObjectLink(TObject* object) {
  ++linkUseCount;
  if (linkController == nullptr) linkController = new TcxObjectLinkController;
  auto* link = new TcxObjectLink;
  link->Target = object;
  linkController->links.push_back(link);
  return link;
}

void ReleaseObjectLink(TcxObjectLink* link) {
  if (link == nullptr) return;
  if (linkController != nullptr && link->Target != nullptr) {
    auto& v = linkController->links;
    v.erase(std::remove(v.begin(), v.end(), link), v.end());
  }
  delete link;
  if (--linkUseCount <= 0) {
    linkUseCount = 0;
    delete linkController;
    linkController = nullptr;
  }
}

void ClearObjectLinksTo(TObject* object) {
  if (linkController == nullptr) return;
  auto& v = linkController->links;
  // Runs backwards so that erasing skips no entry. The link objects are not freed and the use
  // count stays, because each holder still has to release its own link.
  for (int i = int(v.size()) - 1; i >= 0; --i)
    if (v[std::size_t(i)]->Target == object) {
      v[std::size_t(i)]->Target = nullptr;
      v.erase(v.begin() + i);
    }
}

int ObjectLinkCount() { return linkUseCount; }

// ---------------------------------------------------------------------------------------------
// Resource texts

String ReplaceResourceText(const String& text) { return text; }

String LoadReplaceableResString(const TcxResourceStringRec& rec) {
  // A null Text becomes an empty string, since a string cannot be built from a null pointer.
  return ReplaceResourceText(rec.Text != nullptr ? rec.Text : "");
}

// ---------------------------------------------------------------------------------------------
// Utilities

Integer DivRoundUp(Integer a, Integer b) {
  Integer q = a / b;
  // For a non-negative a and a positive b, 7 / 2 gives 3 with a remainder and becomes 4, while 6 /
  // 2 stays 3. The divisor must not be 0.
  if (a % b != 0) ++q;
  return q;
}

Integer RangeMidpoint(Integer a, Integer b) {
  // The sum is formed in 64 bits so that two large values cannot overflow. A sum of -3 gives -((3
  // + 1) / 2) = -2, where plain division would give -1.
  int64_t s = int64_t(a) + int64_t(b);
  return Integer(s >= 0 ? s / 2 : -((-s + 1) / 2));
}

Integer CharByteLengthAt(const String& text, Integer p) {
  if (p < 1 || std::size_t(p) > text.size()) return 0;
  std::size_t i = std::size_t(p) - 1;
  unsigned char c = static_cast<unsigned char>(text[i]);
  // The high bits of the lead byte give the length. A stray continuation byte counts as 1, as does
  // a sequence cut off by the end of the text or lacking a continuation byte, so a scan inside the
  // text always advances.
  std::size_t n = c < 0x80 ? 1 : (c >> 5) == 0x6 ? 2 : (c >> 4) == 0xE ? 3 : (c >> 3) == 0x1E ? 4 : 1;
  if (i + n > text.size()) return 1;
  for (std::size_t k = 1; k < n; ++k)
    if ((static_cast<unsigned char>(text[i + k]) & 0xC0) != 0x80) return 1;
  return Integer(n);
}

String BeforeDescriptionSeparator(const String& text) {
  auto pos = text.find('|');
  return pos == String::npos ? text : text.substr(0, pos);
}

namespace {
// Appends the identifier characters of `text` to `out`. Runs of them are copied whole (a
// column name may be megabytes long).
void AppendIdentifierChars(String& out, const String& text) {
  for (std::size_t i = 0; i < text.size();) {
    if (std::size_t run = IdentifierCharsAt(text, i); run > 0) {
      out.append(text, i, run);
      i += run;
      continue;
    }
    // Steps over a whole rejected character, so none of its trailing bytes is examined on its own.
    i += std::size_t(CharByteLengthAt(text, Integer(i + 1)));
  }
}
}  // namespace

String SanitizeIdentifier(const String& text) {
  String r;
  AppendIdentifierChars(r, text);
  return r;
}

namespace {
// Ignores case for ASCII letters only; other bytes must match exactly. An empty prefix matches
// every text.
bool StartsWithText(const String& s, const String& prefix) {
  if (prefix.size() > s.size()) return false;
  for (std::size_t i = 0; i < prefix.size(); ++i) {
    char a = s[i], b = prefix[i];
    if (a >= 'a' && a <= 'z') a = char(a - 32);
    if (b >= 'a' && b <= 'z') b = char(b - 32);
    if (a != b) return false;
  }
  return true;
}
}  // namespace

String ComposeComponentName(const String& prefixName, const String& className, const String& stripPrefix,
                            const String& baseName, Integer n) {
  // Built in place, the base name's identifier characters read once into their place.
  String r;
  // A positive 32-bit number has at most 10 digits, so this room covers the suffix.
  r.reserve(prefixName.size() + baseName.size() + (n > 0 ? 11 : 0));
  r += prefixName;
  AppendIdentifierChars(r, baseName);
  const std::size_t at = prefixName.size();
  // The class name goes in when the base name yields no characters or starts with a digit. Prefix
  // "Grid1", class "TcxColumn", strip prefix "Tcx" and base "2nd Qty" give "Grid1Column2ndQty".
  if (r.size() == at || (r[at] >= '0' && r[at] <= '9')) {
    // The empty test matters: an empty strip prefix would match and insert the class name with its
    // leading T.
    if (!stripPrefix.empty() && StartsWithText(className, stripPrefix)) {
      r.insert(at, className, stripPrefix.size());
    } else if (!className.empty() && className[0] == 'T') {
      // The last argument is the start position in className, not a length: everything after the T
      // is inserted.
      r.insert(at, className, 1);
    } else {
      r.insert(at, className);
    }
  }
  if (n > 0) r += std::to_string(n);
  return r;
}

bool MemoryStreamsEqual(TMemoryStream* a, TMemoryStream* b) {
  if (a->Size() != b->Size()) return false;
  // Empty streams are equal without comparing, because memcmp needs valid pointers even for a
  // length of 0.
  return a->Size() == 0 || std::memcmp(a->Memory(), b->Memory(), std::size_t(a->Size())) == 0;
}

namespace {
// Reaches the protected owner query of any persistent object.
struct PersistentAccess : TPersistent {
  // Naming the method through the derived struct satisfies the access check, while the pointer's
  // type belongs to TPersistent and so fits any object. The call stays virtual and reaches
  // overrides.
  static TPersistent* OwnerOf(TPersistent* p) { return (p->*(&PersistentAccess::GetOwner))(); }
};

String UpperAscii(String s) {
  for (char& c : s)
    if (c >= 'a' && c <= 'z') c = char(c - 32);
  return s;
}
}  // namespace

TPersistent* PersistentOwnerOf(TPersistent* p) { return p ? PersistentAccess::OwnerOf(p) : nullptr; }

void RenameChildrenByPrefix(TComponent* container, TComponent* childOwner, const String& newPrefix,
                            const String& oldPrefix, int count,
                            const std::function<TComponent*(TComponent* container, int index)>& getChild) {
  if (container->ComponentState().Contains(csAncestor)) return;
  for (int i = 0; i < count; ++i) {
    TComponent* child = getChild(container, i);
    if (child == nullptr || child->Owner() != childOwner) continue;
    const String& name = child->Name();
    // The name must be longer than the prefix, so something always remains after it. With "Grid1"
    // replaced by "Sales", "grid1Qty" becomes "SalesQty" and a child named just "Grid1" is left
    // alone.
    if (name.size() <= oldPrefix.size() || UpperAscii(name.substr(0, oldPrefix.size())) != UpperAscii(oldPrefix))
      continue;
    try {
      child->SetName(newPrefix + name.substr(oldPrefix.size()));
    } catch (const EComponentError&) {
      // A duplicate or invalid name: the child keeps its name.
    }
  }
}

bool IsComponentNameFree(TComponent* owner, TComponent* component, const String& name) {
  if (owner == nullptr) return true;
  TComponent* c = owner->FindComponent(name);
  // The component's own present name counts as free, so it can keep it.
  return c == nullptr || c == component;
}

String GenerateUniqueComponentName(TComponent* owner, TComponent* prefixComponent, TComponent* component,
                                   const String& stripPrefix, const String& baseName) {
  String prefix = prefixComponent ? prefixComponent->Name() : String();
  // component must not be null, as its class name is read here; a null prefixComponent just gives
  // an empty prefix.
  return GenerateUniqueName(prefix, component->ClassName(), stripPrefix, baseName,
                            [&](const String& n) { return IsComponentNameFree(owner, component, n); });
}

String GenerateUniqueName(const String& prefixName, const String& className, const String& stripPrefix,
                          const String& baseName, const std::function<bool(const String&)>& isFree) {
  // The 64-bit counter can pass INT_MAX and end the loop, where an int would overflow. Counting
  // from 0 tries the base name without a number first: "Grid1Qty", then "Grid1Qty1". A base such
  // as "%" also starts at 0, although nothing of it remains in the name.
  for (int64_t n = baseName.empty() ? 1 : 0; n <= INT_MAX; ++n) {
    String candidate = ComposeComponentName(prefixName, className, stripPrefix, baseName, Integer(n));
    if (isFree(candidate)) return candidate;
  }
  throw EComponentError("No free component name for " + className);
}

}  // namespace korvan
