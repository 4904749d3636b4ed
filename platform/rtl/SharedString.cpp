#include "rtl/SharedString.h"

#include <ostream>
#include <string>
#include <utility>

namespace korvan {

void TSharedString::Share(String&& s) {
  TShared* shared = new TShared(std::move(s));
  Release(shared_);
  shared_ = shared;
  own_.clear();
}

String operator+(const TSharedString& a, const TSharedString& b) { return a.Get() + b.Get(); }

std::ostream& operator<<(std::ostream& out, const TSharedString& s) { return out << s.Get(); }

}  // namespace korvan
