/*
 * Keeps an INI file in memory as sections and key/value pairs in the order they were added, each
 * with an index from name to position that must stay in step with its list. The constructor loads
 * the file through SetText; after that, reads and writes touch memory alone until UpdateFile saves
 * the whole text. The integer and boolean accessors all go through ReadString and WriteString.
 * Comment lines and malformed lines are not stored, so saving drops them.
 */
#include "rtl/IniFiles.h"

#include <cstdio>
#include <fstream>
#include <sstream>

#include "rtl/SysUtils.h"

namespace korvan {

KORVAN_IMPLEMENT_CLASS(TCustomIniFile)
KORVAN_IMPLEMENT_CLASS(TMemIniFile)

Integer TCustomIniFile::ReadInteger(const String& section, const String& key, Integer defaultValue) {
  // Trimmed here because SetText keeps the spaces after the equals sign.
  return StrToIntDef(Trim(ReadString(section, key, "")), defaultValue);
}

void TCustomIniFile::WriteInteger(const String& section, const String& key, Integer value) {
  WriteString(section, key, IntToStr(value));
}

bool TCustomIniFile::ReadBool(const String& section, const String& key, bool defaultValue) {
  // Any number but 0 is true; a word such as "yes" is no number and gives the default.
  return ReadInteger(section, key, defaultValue ? 1 : 0) != 0;
}

void TCustomIniFile::WriteBool(const String& section, const String& key, bool value) {
  WriteString(section, key, value ? "1" : "0");
}

TMemIniFile::TMemIniFile(const String& fileName) : TCustomIniFile(fileName) {
  // A file that does not exist yet is no error: the object starts empty and UpdateFile creates the
  // file.
  if (fileName.empty() || !FileExists(fileName)) return;
  std::ifstream in(fileName, std::ios::binary);
  if (!in) throw EFOpenError("Cannot open file \"" + fileName + "\".");
  std::ostringstream text;
  text << in.rdbuf();
  SetText(text.str());
}

String* TMemIniFile::TSection::Find(const String& key) {
  auto it = keys.find(key);
  return it == keys.end() ? nullptr : &values[it->second].second;
}

void TMemIniFile::TSection::Write(const String& key, const String& value) {
  if (String* v = Find(key)) {
    *v = value;
    return;
  }
  // The size before the append is the new pair's position, so this must come before the next line.
  keys.emplace(key, values.size());
  values.emplace_back(key, value);
}

// The pointer leads into sections_, so it must not be kept across adding or erasing a section.
TMemIniFile::TSection* TMemIniFile::Find(const String& section) {
  auto it = index_.find(section);
  return it == index_.end() ? nullptr : &sections_[it->second];
}

TMemIniFile::TSection& TMemIniFile::Add(const String& section) {
  if (TSection* s = Find(section)) return *s;
  index_.emplace(section, sections_.size());
  sections_.push_back(TSection{section, {}, {}});
  return sections_.back();
}

String TMemIniFile::ReadString(const String& section, const String& key, const String& defaultValue) {
  TSection* s = Find(section);
  String* v = s ? s->Find(key) : nullptr;
  return v ? *v : defaultValue;
}

void TMemIniFile::WriteString(const String& section, const String& key, const String& value) {
  Add(section).Write(key, value);
}

bool TMemIniFile::SectionExists(const String& section) { return Find(section) != nullptr; }

bool TMemIniFile::ValueExists(const String& section, const String& key) {
  TSection* s = Find(section);
  return s && s->Find(key);
}

void TMemIniFile::ReadSections(TStrings* sections) {
  sections->Clear();
  for (TSection& s : sections_) sections->Add(s.name);
}

void TMemIniFile::ReadSection(const String& section, TStrings* keys) {
  keys->Clear();
  if (TSection* s = Find(section))
    for (auto& kv : s->values) keys->Add(kv.first);
}

void TMemIniFile::EraseSection(const String& section) {
  auto it = index_.find(section);
  if (it == index_.end()) return;
  const size_t position = it->second;
  index_.erase(it);
  sections_.erase(sections_.begin() + std::ptrdiff_t(position));
  // Sections behind the erased one moved down by one, so their positions follow: with position 1
  // gone, 2 becomes 1.
  for (auto& [name, p] : index_)
    if (p > position) --p;
}

void TMemIniFile::Clear() {
  sections_.clear();
  index_.clear();
  malformed_.clear();
}

String TMemIniFile::Text() const {
  String out;
  for (const TSection& s : sections_) {
    out += "[" + s.name + "]\n";
    for (auto& kv : s.values) out += kv.first + "=" + kv.second + "\n";
    out += "\n";
  }
  return out;
}

void TMemIniFile::SetText(const String& text) {
  Clear();
  TSection* current = nullptr;
  Integer lineNo = 0;
  size_t pos = 0;
  if (text.compare(0, 3, "\xEF\xBB\xBF") == 0) pos = 3;  // a byte order mark
  // The last line may lack a newline; pos is then set to size + 1, which ends the loop.
  while (pos <= text.size()) {
    size_t end = text.find('\n', pos);
    String line = text.substr(pos, end == String::npos ? String::npos : end - pos);
    pos = end == String::npos ? text.size() + 1 : end + 1;
    ++lineNo;
    String t = Trim(line);
    if (t.empty() || t[0] == ';' || t[0] == '#') continue;
    if (t.front() == '[' && t.back() == ']') {
      // A repeated header goes on filling the section that already has that name.
      current = &Add(t.substr(1, t.size() - 2));
      continue;
    }
    size_t eq = t.find('=');
    if (eq == String::npos || !current) {
      malformed_.push_back(lineNo);
      continue;
    }
    // Splits at the first equals sign, so "a=b=c" gives key "a" and value "b=c"; a repeated key
    // overwrites the earlier value.
    current->Write(Trim(t.substr(0, eq)), t.substr(eq + 1));
  }
}

void TMemIniFile::UpdateFile() {
  if (FileName().empty()) return;
  // The text goes to a temporary file first, so a failed write leaves the old file as it was.
  String temp = FileName() + ".tmp";
  {
    std::ofstream out(temp, std::ios::binary | std::ios::trunc);
    if (!out) throw EFCreateError("Cannot create file \"" + temp + "\".");
    String text = Text();
    out.write(text.data(), std::streamsize(text.size()));
    // Flushing brings out errors of buffered writes before the check below.
    out.flush();
    if (!out) {
      out.close();
      std::remove(temp.c_str());
      throw EWriteError("Stream write error");
    }
  }
  if (std::rename(temp.c_str(), FileName().c_str()) != 0) {
    std::remove(temp.c_str());
    throw EFCreateError("Cannot create file \"" + FileName() + "\".");
  }
}

}  // namespace korvan
