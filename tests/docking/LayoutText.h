// Saved dock layouts as text to compare: sections named by their controls, the first line two
// texts differ in. For the docking tests and the layout fuzz target (no test framework here).
#pragma once

#include <algorithm>
#include <functional>
#include <map>
#include <set>
#include <vector>

#include "rtl/SysUtils.h"

namespace docktest {

using korvan::String;

inline std::vector<String> Lines(const String& text) {
  std::vector<String> lines;
  for (size_t at = 0; at < text.size();) {
    size_t end = text.find('\n', at);
    if (end == String::npos) end = text.size();
    lines.push_back(text.substr(at, end - at));
    at = end + 1;
  }
  return lines;
}

// A saved layout's text with each section named by its control's Name instead of its place in
// the controller's list, which a load changes (the sites it makes anew join the list's end in
// the order it reads them): "[Site]", "Children0=P1"; the trees in the order of their roots'
// names, each section followed by its children's as saved.
inline String NamedLayout(const String& text) {
  std::map<String, std::vector<String>> sections;  // by section name, its lines
  std::vector<String> order;
  std::map<String, String> names;
  std::set<String> children;
  String section;
  for (const String& l : Lines(text)) {
    if (!l.empty() && l[0] == '[') {
      section = l.substr(1, l.size() - 2);
      order.push_back(section);
      continue;
    }
    if (l.empty()) continue;
    sections[section].push_back(l);
    size_t eq = l.find('=');
    if (l.rfind("Name=", 0) == 0) names[section] = l.substr(5);
    if (l.rfind("Children", 0) == 0 && eq != String::npos) children.insert(l.substr(eq + 1));
  }
  auto named = [&](const String& s) { return names.count(s) ? names[s] : s; };
  std::multimap<String, String> roots;  // by name, the section (unnamed ones in their saved order)
  for (const String& s : order)
    if (!children.count(s)) roots.emplace(named(s), s);
  String out;
  std::function<void(const String&)> write = [&](const String& s) {
    out += "[" + named(s) + "]\n";
    std::vector<String> inner;
    for (const String& l : sections[s]) {
      size_t eq = l.find('=');
      if (l.rfind("Children", 0) == 0 && eq != String::npos) {
        out += l.substr(0, eq + 1) + named(l.substr(eq + 1)) + "\n";
        inner.push_back(l.substr(eq + 1));
      } else {
        out += l + "\n";
      }
    }
    for (const String& c : inner) write(c);
  };
  for (const auto& [name, s] : roots) write(s);
  return out;
}

// The first line where two texts differ, after the section it lies in; "" when they are equal.
inline String FirstDifference(const String& a, const String& b) {
  const std::vector<String> la = Lines(a), lb = Lines(b);
  String section;
  for (size_t i = 0; i < std::max(la.size(), lb.size()); ++i) {
    String x = i < la.size() ? la[i] : String("(end)"), y = i < lb.size() ? lb[i] : String("(end)");
    if (x != y) return section + " " + x + " against " + y;
    if (!x.empty() && x[0] == '[') section = x;
  }
  return "";
}

}  // namespace docktest
