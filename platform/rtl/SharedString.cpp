#include "rtl/SharedString.h"

#include <memory>
#include <ostream>
#include <string>
#include <utility>

namespace korvan {

void TSharedString::Share(String&& s) { shared_ = std::make_shared<TShared>(std::move(s)); }

String operator+(const TSharedString& a, const TSharedString& b) { return a.Get() + b.Get(); }

std::ostream& operator<<(std::ostream& out, const TSharedString& s) { return out << s.Get(); }

}  // namespace korvan
