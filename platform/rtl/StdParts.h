// The parts of the standard library that the library's headers use throughout: std::function,
// std::invoke and the smart pointers. <functional> and <memory> bring much more (every algorithm,
// hash tables, tuples' allocator support, the ranges' uninitialized algorithms), about a quarter of
// what each file of the project parses. With libstdc++ this includes the headers that declare just
// these parts; with any other library, the full headers. A file that uses more of <functional>,
// <memory> or <algorithm> includes it itself.
#pragma once

#include <version>

#if defined(__GLIBCXX__) && __has_include(<bits/std_function.h>) && __has_include(<bits/shared_ptr.h>)
#include <bits/invoke.h>
#include <bits/shared_ptr.h>
#include <bits/std_function.h>
#else
#include "rtl/StdParts.h"
#endif
