# Fails when a file includes a project header outside the allowed include roots, or an internal
# header (named *Internal.h, or in an internal/ folder: "grid/internal/X.h") of another top-level
# directory, or when a library's public header includes an internal one (the package installs
# public headers only, so such a header would not compile there).
# FILES: the files to scan; ALLOWED: comma-separated roots ("rtl", "foundation") or headers
# ("foundation/cxClasses.h"), or ANY (a test program: only the internal-header rule);
# OWNER: the top-level directory whose internal headers the files may include ("platform",
# "grid"); LIB: the name in the message; STAMP: touched on success.
set(roots rtl gdi user backend vcl db foundation data editors pivotgrid pagecontrol grid
          gridviews export app editors-extra docking korvan tests)
# The include roots under platform/, which is one top-level directory.
set(platform_roots rtl gdi user backend vcl db)
string(REPLACE "," ";" allowed "${ALLOWED}")
string(REPLACE " " ";" files "${FILES}")
set(bad "")
set(bad_internal "")
set(bad_public "")
foreach(f ${files})
  if(NOT EXISTS "${f}")
    continue()
  endif()
  set(public_header OFF)
  if(NOT ALLOWED STREQUAL "ANY" AND f MATCHES "\\.h$" AND NOT f MATCHES "(Internal\\.h|/internal/[^/]+)$")
    set(public_header ON)
  endif()
  file(STRINGS "${f}" lines REGEX "^[ \t]*#[ \t]*include[ \t]*\"[^\"]+\"")
  foreach(l ${lines})
    string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]*\"([^\"]+)\".*" "\\1" inc "${l}")
    string(REGEX MATCH "^[^/]+" first "${inc}")
    set(internal_inc OFF)
    if(inc MATCHES "((^|/)internal/[^/]+|Internal\\.h)$")
      set(internal_inc ON)
    endif()
    if(public_header AND internal_inc)
      string(APPEND bad_public "\n  ${f}: #include \"${inc}\"")
    endif()
    if(NOT inc MATCHES "/")
      continue()   # a header beside the file
    endif()
    list(FIND roots "${first}" is_root)
    if(is_root EQUAL -1)
      continue()   # not a project header
    endif()
    if(internal_inc)
      set(top "${first}")
      list(FIND platform_roots "${first}" in_platform)
      if(NOT in_platform EQUAL -1)
        set(top platform)
      endif()
      if(NOT top STREQUAL OWNER)
        string(APPEND bad_internal "\n  ${f}: #include \"${inc}\"")
      endif()
    endif()
    if(ALLOWED STREQUAL "ANY")
      continue()
    endif()
    list(FIND allowed "${first}" ok_root)
    list(FIND allowed "${inc}" ok_file)
    if(ok_root EQUAL -1 AND ok_file EQUAL -1)
      string(APPEND bad "\n  ${f}: #include \"${inc}\"")
    endif()
  endforeach()
endforeach()
if(bad)
  message(FATAL_ERROR "${LIB} includes headers outside the libraries it builds on:${bad}")
endif()
if(bad_internal)
  message(FATAL_ERROR "${LIB} includes internal headers of another directory (an *Internal.h "
    "or a header in an internal/ folder serves only the files of its own top-level directory, "
    "and the tests of that directory; what others need belongs in a public header):${bad_internal}")
endif()
if(bad_public)
  message(FATAL_ERROR "${LIB}: public headers include internal ones (the package installs "
    "public headers only; declare what the public header names, or move it to an internal "
    "header):${bad_public}")
endif()
file(TOUCH "${STAMP}")
