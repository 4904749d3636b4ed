// The part of the standard library that the library's headers use throughout: std::function,
// the type of every event. <functional> brings much more (every algorithm, hash tables, tuples),
// and the smart pointers of <memory> bring the output streams: together about a third of what
// each file of the project parses. With libstdc++ this includes the header that declares
// std::function alone; with any other library, <functional>. Headers hold owned parts in
// TOwnedPtr (rtl/System.h); a file that uses more of <functional>, <memory> or <algorithm>
// includes it itself.
#pragma once

#include <version>

#if defined(__GLIBCXX__) && __has_include(<bits/std_function.h>)
#include <bits/std_function.h>
#else
#include <functional>
#endif
