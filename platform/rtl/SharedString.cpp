#include "rtl/SharedString.h"

#include <ostream>
#include <string>
#include <utility>

namespace korvan {

// Only a constructor shares: there is no text held before.
void TSharedString::Share(String&& s) { shared_ = new TShared(std::move(s)); }

String operator+(const TSharedString& a, const TSharedString& b) { return a.Get() + b.Get(); }

std::ostream& operator<<(std::ostream& out, const TSharedString& s) { return out << s.Get(); }

}  // namespace korvan
