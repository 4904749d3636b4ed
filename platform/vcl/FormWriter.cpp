/*
 * Walks a component and its children through their published property information and builds the
 * form tree, which FormText then prints. TFormSaver makes one TFormObject per component and
 * recurses into children, sub-objects and collection items. Values that a class writes by code
 * instead of publishing arrive through TTextValueWriter, which turns the writer calls into the
 * same tree properties. The root given at the start stays fixed for the whole walk, since it
 * decides which children are listed and how references are spelled.
 */
#include <algorithm>
#include <cmath>

#include "rtl/SysUtils.h"
#include "rtl/TypInfo.h"
#include "rtl/Variants.h"
#include "vcl/Controls.h"
#include "vcl/FormReader.h"
#include "vcl/Graphics.h"

namespace korvan {

namespace {

// Collects the values a persistent object writes for its defined properties.
class TTextValueWriter : public TWriter {
 public:
  // Finished properties in the order they were written, under their bare names; WriteProperties
  // adds the prefix.
  std::vector<TFormProperty> Properties;

  void WriteInteger(Int64 v) override { Put(TFormValue::Int(v)); }
  void WriteBoolean(bool v) override { Put(TFormValue::Id(v ? "True" : "False")); }
  void WriteFloat(double v) override { Put(TFormValue::Flt(v)); }
  void WriteString(const String& v) override { Put(TFormValue::Str(v)); }
  void WriteIdent(const String& v) override { Put(TFormValue::Id(v)); }
  void WriteListBegin() override {
    TFormValue l;
    l.Kind = TFormValueKind::List;
    stack_.push_back(l);
  }
  void WriteListEnd() override {
    // The list is taken off the stack before Put, so it lands in the enclosing list or becomes the
    // property's value instead of being added to itself. Needs a matching WriteListBegin.
    TFormValue l = stack_.back();
    stack_.pop_back();
    Put(l);
  }

 protected:
  // Has to run before a property's values are written, because Put labels them with name_. Lists
  // left open by the previous property are dropped.
  void BeginDefined(const String& name) override {
    name_ = name;
    stack_.clear();
  }
  void EndDefined() override {}
  void WriteBinary(const String& bytes) override { Put(TFormValue::Bin(bytes)); }

 private:
  // A value goes into the innermost open list; with none open it becomes a property of its own.
  void Put(const TFormValue& v) {
    if (!stack_.empty()) {
      stack_.back().Items.push_back(v);
      return;
    }
    TFormProperty p;
    p.Name = name_;
    p.Value = v;
    Properties.push_back(p);
  }
  String name_;
  std::vector<TFormValue> stack_;
};

// Colours, character sets and cursors are stored by name when they have one.
TFormValue IntegerValue(const String& prop, Int64 v) {
  String ident;
  auto endsWith = [&](const char* suffix) {
    String s = suffix;
    // The length is compared first because the unsigned subtraction would wrap for a name shorter
    // than the suffix.
    return prop.size() >= s.size() && prop.compare(prop.size() - s.size(), s.size(), s) == 0;
  };
  if (endsWith("Color") && ColorToIdent(TColor(v), ident)) return TFormValue::Id(ident);
  if (prop == "Charset" && CharsetToIdent(Integer(v), ident)) return TFormValue::Id(ident);
  if (endsWith("Cursor")) {
    static const std::pair<Integer, const char*> cursors[] = {
        {crDefault, "crDefault"}, {crNone, "crNone"}, {crArrow, "crArrow"}, {crCross, "crCross"},
        {crIBeam, "crIBeam"}, {crSizeNESW, "crSizeNESW"}, {crSizeNS, "crSizeNS"}, {crSizeNWSE, "crSizeNWSE"},
        {crSizeWE, "crSizeWE"}, {crUpArrow, "crUpArrow"}, {crHourGlass, "crHourGlass"}, {crDrag, "crDrag"},
        {crNoDrop, "crNoDrop"}, {crHSplit, "crHSplit"}, {crVSplit, "crVSplit"}, {crMultiDrag, "crMultiDrag"},
        {crSQLWait, "crSQLWait"}, {crNo, "crNo"}, {crAppStart, "crAppStart"}, {crHelp, "crHelp"},
        {crHandPoint, "crHandPoint"}, {crSizeAll, "crSizeAll"}};
    for (auto& [c, n] : cursors)
      if (c == v) return TFormValue::Id(n);
  }
  // Values without a name, and properties of other kinds, are stored as plain numbers.
  return TFormValue::Int(v);
}

class TFormSaver {
 public:
  explicit TFormSaver(TComponent* root) : root_(root) {}

  TFormObject Object(TComponent* c) {
    TFormObject o;
    o.Name = c->Name();
    o.ClassName = c->ClassName();
    WriteProperties(c, "", o.Properties);
    std::vector<TComponent*> children;
    // Owned components without a parent are not reached through any parent's GetChildren, so the
    // root lists them itself, ahead of its other children.
    if (c == root_) {
      for (Integer i = 0; i < root_->ComponentCount(); ++i) {
        TComponent* k = root_->Components(i);
        if (!k->HasParent() || k->GetParentComponent() == nullptr) children.push_back(k);
      }
    }
    c->GetChildren([&](TComponent* k) {
      // A component already listed above may be reported again; the search keeps it from being
      // written twice.
      if (std::find(children.begin(), children.end(), k) == children.end()) children.push_back(k);
    }, root_);
    for (TComponent* k : children) o.Children.push_back(Object(k));
    return o;
  }

 private:
  String RefName(TComponent* c) {
    // Tested first because the root may itself have a named owner, which would otherwise be put in
    // front of its name.
    if (c == root_) return c->Name();
    if (c->Owner() == root_) return c->Name();
    // A component of another owner is written with that owner's name, such as Form2.Panel1.
    if (c->Owner() && !c->Owner()->Name().empty()) return c->Owner()->Name() + "." + c->Name();
    return c->Name();
  }

  // Appends the properties of obj to out, published ones first and defined ones after. The prefix
  // is empty for a component or collection item and "Font." for a sub-object held in Font, so
  // nested properties end up flat in the same list.
  void WriteProperties(TObject* obj, const String& prefix, std::vector<TFormProperty>& out) {
    for (PPropInfo pi : GetPropList(obj)) {
      if (pi->PropType->Kind == tkMethod) continue;  // handlers are code, not layout
      // The stored rule first; an ordinal then only when it differs from its default (reading
      // leaves a property that is not in the text at its default).
      if (!IsStoredProp(obj, pi)) continue;
      const TTypeKind kind = pi->PropType->Kind;
      const bool ordinal = kind == tkInteger || kind == tkInt64 || kind == tkChar || kind == tkWChar ||
                           kind == tkEnumeration || kind == tkSet;
      if (ordinal && IsDefaultPropValue(obj, pi)) continue;
      String name = prefix + pi->Name;
      TFormProperty p;
      p.Name = name;
      switch (kind) {
        case tkInteger:
        case tkInt64:
        case tkChar:
        case tkWChar:
          // The bare name is passed, not the prefixed one, so that Font.Charset still matches
          // "Charset".
          p.Value = IntegerValue(pi->Name, GetOrdProp(obj, pi));
          break;
        case tkEnumeration:
          p.Value = TFormValue::Id(GetEnumName(pi->PropType, GetOrdProp(obj, pi)));
          break;
        case tkSet: {
          p.Value.Kind = TFormValueKind::Set;
          // Bit i of the mask stands for the element with ordinal i: a mask of 5 writes the names
          // of elements 0 and 2.
          Int64 mask = GetOrdProp(obj, pi);
          for (int i = 0; i < 64; ++i)
            if (mask & (Int64(1) << i)) p.Value.SetItems.push_back(GetEnumName(pi->PropType->CompType, i));
          break;
        }
        case tkFloat: {
          double d = GetFloatProp(obj, pi);
          // The default test above covers ordinals alone. For floats and strings, zero and empty
          // count as the default unless the property has Stored set.
          if (d == 0 && !pi->Stored) continue;
          p.Value = TFormValue::Flt(d);
          break;
        }
        case tkString:
        case tkLString:
        case tkWString: {
          String s = GetStrProp(obj, pi);
          if (s.empty() && !pi->Stored) continue;
          p.Value = TFormValue::Str(s);
          break;
        }
        case tkVariant: {
          // The kinds form text holds; an empty or null value is not written.
          const Variant v = GetVariantProp(obj, pi);
          if (VarIsClear(v) || VarIsNull(v)) continue;
          // Tested ahead of VarIsOrdinal, so that a Boolean is written as True or False and not as
          // a number.
          if (VarIsType(v, varBoolean)) p.Value = TFormValue::Id(v.AsBoolean() ? "True" : "False");
          else if (VarIsOrdinal(v)) p.Value = TFormValue::Int(v.AsInt64());
          else if (VarIsFloat(v) || VarIsType(v, varDate)) p.Value = TFormValue::Flt(v.AsDouble());
          else p.Value = TFormValue::Str(VarToStr(v));
          break;
        }
        case tkClass: {
          if (!pi->GetObj) continue;
          TObject* v = GetObjectProp(obj, pi);
          if (!v) continue;
          // Components and collections are picked out before the general case, which would write a
          // referenced component's own properties in place of its name. A component without a name
          // cannot be referred to and is left out.
          if (auto* comp = dynamic_cast<TComponent*>(v)) {
            if (comp->Name().empty()) continue;
            p.Value = TFormValue::Id(RefName(comp));
            break;
          }
          if (auto* coll = dynamic_cast<TCollection*>(v)) {
            p.Value.Kind = TFormValueKind::Collection;
            for (Integer i = 0; i < coll->Count(); ++i) {
              TFormCollectionItem item;
              WriteProperties(coll->Items(i), "", item.Properties);
              p.Value.CollectionItems.push_back(std::move(item));
            }
            if (coll->Count() == 0) continue;
            break;
          }
          // A persistent sub-object: its own properties under "Name.".
          WriteProperties(v, name + ".", out);
          // The sub-object's properties are already in out, so there is no entry to add for the
          // property itself.
          continue;
        }
        default:
          continue;
      }
      out.push_back(std::move(p));
    }
    if (auto* persistent = dynamic_cast<TPersistent*>(obj)) {
      TTextValueWriter w;
      // The root is set before the object starts writing its defined properties.
      w.SetRoot(root_);
      CallDefineProperties(persistent, &w);
      for (TFormProperty& p : w.Properties) {
        // Gives a defined property of a sub-object its full name: Strings under Items becomes
        // Items.Strings.
        p.Name = prefix + p.Name;
        out.push_back(std::move(p));
      }
    }
  }

  TComponent* root_;
};

}  // namespace

TFormObject WriteComponentToTree(TComponent* root) { return TFormSaver(root).Object(root); }

String WriteComponentToText(TComponent* root) { return FormObjectToText(WriteComponentToTree(root)); }

}  // namespace korvan
