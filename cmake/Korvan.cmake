# korvan_library(NAME dir
#   SOURCES a.cpp b.cpp | GLOB      (GLOB: every .cpp of the directory)
#   DEPS other libraries this one builds on
#   INCLUDES extra include roots ("rtl", "foundation", or one header "foundation/cxClasses.h")
#   LIBS external libraries)
#
# Headers are included as "rtl/System.h" (platform/ is an include root) or
# "foundation/cxGraphics.h" (the top directory is one). Each library may include the roots of
# its own name and of the libraries it builds on (transitively), nothing else; an internal
# header (*Internal.h, or any header in an internal/ folder: "grid/internal/X.h") only from its
# own top-level directory (platform/ is one), and never from a public header.
set(KORVAN_ROOT ${CMAKE_SOURCE_DIR})
# The shared precompiled header of the libraries' units (korvan_pch_host, cmake/BuildSpeed.cmake):
# what most of them include, from the run-time library up to the data controller and the editors.
set(KORVAN_LIBRARY_PCH platform/rtl/SysUtils.h platform/rtl/Classes.h platform/rtl/Variants.h
  platform/rtl/TypInfo.h platform/gdi/Gdi.h platform/user/Windows.h platform/vcl/Forms.h
  platform/vcl/StdCtrls.h platform/vcl/Menus.h platform/vcl/ImgList.h foundation/cxClasses.h
  foundation/cxControls.h foundation/cxLookAndFeelPainters.h data/cxCustomData.h editors/cxEdit.h)

function(korvan_library NAME DIR)
  cmake_parse_arguments(K "GLOB" "" "SOURCES;EXCLUDE;DEPS;ROOTS;LIBS" ${ARGN})
  # The folder as an absolute path without "." or "..": the glob's paths and those of the
  # excluded units must be spelt alike to be taken out (a "." folder globs as "<dir>/./a.cpp").
  get_filename_component(dir_abs ${DIR} ABSOLUTE)
  if(K_GLOB)
    file(GLOB srcs CONFIGURE_DEPENDS ${dir_abs}/*.cpp)
    foreach(x ${K_EXCLUDE})
      get_filename_component(xa ${dir_abs}/${x} ABSOLUTE)
      list(FIND srcs ${xa} found)
      if(found EQUAL -1)
        message(FATAL_ERROR "${NAME}: the excluded unit ${x} is not in ${dir_abs}")
      endif()
      list(REMOVE_ITEM srcs ${xa})
    endforeach()
  else()
    set(srcs)
    foreach(s ${K_SOURCES})
      # A glob so that a unit that appears later is picked up without editing this file.
      file(GLOB found CONFIGURE_DEPENDS ${dir_abs}/${s})
      list(APPEND srcs ${found})
    endforeach()
  endif()
  if(NOT srcs)
    # A library whose units are still to come: keep the target so that others can link it.
    set(empty ${CMAKE_CURRENT_BINARY_DIR}/${NAME}_empty.cpp)
    if(NOT EXISTS ${empty})
      file(WRITE ${empty} "// no units yet\n")
    endif()
    set(lib_srcs ${empty})
  else()
    set(lib_srcs ${srcs})
  endif()
  add_library(${NAME} STATIC ${lib_srcs})
  korvan_unity(${NAME} ${KORVAN_LIBRARY_UNITY_BATCH})
  # The libraries' shared precompiled header; the test helpers compile with the tests' flags.
  if(korvan_use_pch AND NOT dir_abs MATCHES "^${KORVAN_ROOT}/tests(/|$)")
    if(NOT TARGET korvan_pch_libraries)
      korvan_pch_host(korvan_pch_libraries HEADERS ${KORVAN_LIBRARY_PCH} LIBS PkgConfig::PIXMAN)
    endif()
    korvan_pch_use(${NAME} korvan_pch_libraries)
  endif()
  target_include_directories(${NAME} PUBLIC ${KORVAN_ROOT} ${KORVAN_ROOT}/platform)
  target_link_libraries(${NAME} PUBLIC ${K_DEPS} ${K_LIBS})

  # Allowed include roots: own ROOTS plus those of every dependency.
  set(allowed ${K_ROOTS})
  foreach(d ${K_DEPS})
    if(TARGET ${d})
      get_target_property(droots ${d} KORVAN_ROOTS)
      if(droots)
        list(APPEND allowed ${droots})
      endif()
    endif()
  endforeach()
  list(REMOVE_DUPLICATES allowed)
  set_target_properties(${NAME} PROPERTIES KORVAN_ROOTS "${allowed}")

  if(K_GLOB)
    file(GLOB hdrs CONFIGURE_DEPENDS ${dir_abs}/*.h ${dir_abs}/internal/*.h)
    # The header of an excluded unit belongs to whichever library builds that unit.
    foreach(x ${K_EXCLUDE})
      string(REGEX REPLACE "\\.cpp$" ".h" xh ${x})
      get_filename_component(xha ${dir_abs}/${xh} ABSOLUTE)
      list(REMOVE_ITEM hdrs ${xha})
    endforeach()
  else()
    set(hdrs)
    foreach(s ${srcs})
      string(REGEX REPLACE "\\.cpp$" ".h" h ${s})
      if(EXISTS ${h})
        list(APPEND hdrs ${h})
      endif()
    endforeach()
  endif()
  set(stamp ${CMAKE_CURRENT_BINARY_DIR}/${NAME}.layering.stamp)
  string(REPLACE ";" "," allowed_csv "${allowed}")
  # The top-level directory the library lives in: its internal headers are the library's own.
  file(RELATIVE_PATH dir_rel ${KORVAN_ROOT} ${dir_abs})
  # The package installs the public headers of this folder (cmake/Package.cmake).
  set_target_properties(${NAME} PROPERTIES KORVAN_DIR ${dir_abs})
  string(REGEX MATCH "^[^/]+" owner "${dir_rel}")
  add_custom_command(OUTPUT ${stamp}
    COMMAND ${CMAKE_COMMAND} -DFILES="${srcs};${hdrs}" -DALLOWED="${allowed_csv}" -DOWNER=${owner}
            -DLIB=${NAME} -DSTAMP=${stamp} -P ${KORVAN_ROOT}/cmake/CheckIncludes.cmake
    DEPENDS ${srcs} ${hdrs} ${KORVAN_ROOT}/cmake/CheckIncludes.cmake
    COMMENT "Checking the include graph of ${NAME}")
  add_custom_target(${NAME}_layering DEPENDS ${stamp})
  add_dependencies(${NAME} ${NAME}_layering)
endfunction()

# korvan_test(NAME dir [WINDOW_MANAGER] DEPS libs... [ALONE_PCH headers...]): one GoogleTest
# executable for every .cpp of tests/<dir>, run by CTest from the build directory (PNG sheets land
# in <build>/sheets). ALONE_PCH: headers (from the top of the tree) that most of the directory's
# files include, precompiled for the check of each file on its own (korvan_alone).
function(korvan_test NAME DIR)
  cmake_parse_arguments(K "WINDOW_MANAGER" "" "DEPS;ALONE_PCH" ${ARGN})
  file(GLOB srcs CONFIGURE_DEPENDS ${DIR}/*.cpp)
  if(NOT srcs)
    return()
  endif()
  add_executable(${NAME} ${srcs})
  korvan_unity(${NAME} ${KORVAN_UNITY_BATCH})
  korvan_pch_use(${NAME} korvan_pch_tests)
  # The tests of a directory may include its internal headers (tests/platform/user those of
  # platform/), no other directory's.
  file(GLOB hdrs CONFIGURE_DEPENDS ${DIR}/*.h)
  string(REGEX MATCH "^[^/]+" owner "${DIR}")
  set(stamp ${CMAKE_CURRENT_BINARY_DIR}/${NAME}.includes.stamp)
  add_custom_command(OUTPUT ${stamp}
    COMMAND ${CMAKE_COMMAND} -DFILES="${srcs};${hdrs}" -DALLOWED=ANY -DOWNER=${owner}
            -DLIB=${NAME} -DSTAMP=${stamp} -P ${KORVAN_ROOT}/cmake/CheckIncludes.cmake
    DEPENDS ${srcs} ${hdrs} ${KORVAN_ROOT}/cmake/CheckIncludes.cmake
    COMMENT "Checking the includes of ${NAME}")
  add_custom_target(${NAME}_includes DEPENDS ${stamp})
  add_dependencies(${NAME} ${NAME}_includes)
  target_link_libraries(${NAME} PRIVATE ${K_DEPS} GTest::gtest GTest::gmock Threads::Threads)
  korvan_alone(${NAME} SOURCES ${srcs} DEPS ${K_DEPS} GTest::gtest GTest::gmock Threads::Threads
    PCH ${K_ALONE_PCH})
  korvan_gcc_check(${NAME} SOURCES ${srcs} DEPS ${K_DEPS} GTest::gtest GTest::gmock Threads::Threads)
  korvan_add_test(NAME ${NAME} COMMAND ${NAME} --gtest_brief=1)
  set_tests_properties(${NAME} PROPERTIES ENVIRONMENT "SDL_VIDEODRIVER=dummy")
  # A program that links the desktop-check helpers also runs its desktop checks, on a virtual
  # display of their own (label "desktop": `ctest -L desktop` runs only them).
  if("test_desktop" IN_LIST K_DEPS)
    korvan_add_test(NAME ${NAME}_desktop
      COMMAND ${KORVAN_ROOT}/tests/support/desktop/run-desktop-checks.sh $<TARGET_FILE:${NAME}> --gtest_brief=1)
    set_tests_properties(${NAME}_desktop PROPERTIES LABELS desktop SKIP_RETURN_CODE 77)
    # WINDOW_MANAGER: its checks made for a window manager run too, with openbox on the display.
    if(K_WINDOW_MANAGER)
      korvan_add_test(NAME ${NAME}_desktop_managed
        COMMAND ${KORVAN_ROOT}/tests/support/desktop/run-desktop-checks.sh --window-manager
          $<TARGET_FILE:${NAME}> --gtest_brief=1)
      set_tests_properties(${NAME}_desktop_managed PROPERTIES LABELS desktop SKIP_RETURN_CODE 77)
    endif()
  endif()
endfunction()

# korvan_add_test(NAME name COMMAND command [arguments...] [WORKING_DIRECTORY dir]): a CTest entry,
# run from the build directory unless told otherwise, whose command runs within a limit of CPU
# time (tests/support/cpu-limit.py): what the command and every process it starts take together,
# which a busy machine changes little, however long that makes it by the clock. The limit follows
# what the entry costs: the CPU-seconds the global property KORVAN_TEST_CPU gives for it
# (name:seconds items, tests/CMakeLists.txt; 15 for an entry it does not name), four times over,
# at least 60. CTest's TIMEOUT, a bound of wall time four times the limit (at least 600 s), is
# left for a command that hangs without computing; an entry with every core it runs on shared
# by four other busy processes takes about five times its CPU time. The cost is also the entry's
# COST, by which CTest starts a fresh build's entries, the dearest first, so that no core runs
# one long entry alone at the end.
function(korvan_add_test)
  cmake_parse_arguments(K "" "NAME;WORKING_DIRECTORY" "COMMAND" ${ARGN})
  if(NOT K_WORKING_DIRECTORY)
    set(K_WORKING_DIRECTORY ${CMAKE_BINARY_DIR})
  endif()
  # The launcher comes first, so a program's target name is given as its file.
  list(GET K_COMMAND 0 program)
  if(TARGET ${program})
    list(REMOVE_AT K_COMMAND 0)
    list(PREPEND K_COMMAND $<TARGET_FILE:${program}>)
  endif()
  set(cost 15)
  get_property(costs GLOBAL PROPERTY KORVAN_TEST_CPU)
  foreach(item ${costs})
    if(item MATCHES "^${K_NAME}:([0-9]+)$")
      set(cost ${CMAKE_MATCH_1})
    endif()
  endforeach()
  math(EXPR limit "${cost} * 4")
  if(limit LESS 60)
    set(limit 60)
  endif()
  math(EXPR wall "${limit} * 4")
  if(wall LESS 600)
    set(wall 600)
  endif()
  add_test(NAME ${K_NAME} COMMAND ${KORVAN_TEST_PYTHON} ${KORVAN_ROOT}/tests/support/cpu-limit.py ${limit}
    ${K_COMMAND} WORKING_DIRECTORY ${K_WORKING_DIRECTORY})
  set_tests_properties(${K_NAME} PROPERTIES TIMEOUT ${wall} COST ${cost})
endfunction()
