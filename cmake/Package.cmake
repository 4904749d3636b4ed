# The installable package (`cmake --install <build> --prefix <p>`):
#
#   <p>/lib/libkorvan.a                       one archive of every component library's objects
#   <p>/include/korvan/<dir>/*.h              the public headers ("rtl/System.h", "grid/cxGrid.h")
#   <p>/lib/cmake/Korvan/                     find_package(Korvan): the target Korvan::Korvan
#   <p>/lib/pkgconfig/korvan.pc               pkg-config --cflags --libs korvan
#
# One archive instead of one per library: a program links it and the system libraries after it,
# with no link group and no order between the component libraries to get right. One include
# root serves both the platform's folders (rtl/, vcl/ ...) and the components' (grid/ ...).
# Internal headers (*Internal.h, internal/) are not installed. The program (app/) and the test
# helpers are not part of the package.
include(GNUInstallDirs)
include(CMakePackageConfigHelpers)

set(KORVAN_PACKAGE_LIBRARIES
  platform_rtl platform_gdi platform_user platform_backend platform_vcl platform_db
  foundation_classes foundation data docking pagecontrol editors editors_extra grid gridviews
  pivotgrid export korvan_init)
# What the archive needs from the system, for the package configuration and korvan.pc. The
# pkg-config modules are found again by a program's own build (FREETYPE: the module freetype2).
set(KORVAN_PACKAGE_PKGCONFIG FREETYPE=freetype2 FONTCONFIG=fontconfig PIXMAN=pixman-1 SDL2=sdl2 X11=x11)
set(KORVAN_PACKAGE_PC_REQUIRES freetype2 fontconfig pixman-1 sdl2 x11 libpng libjpeg icu-i18n icu-uc)

set(objects)
set(header_dirs)
foreach(lib ${KORVAN_PACKAGE_LIBRARIES})
  list(APPEND objects $<TARGET_OBJECTS:${lib}>)
  get_target_property(dir ${lib} KORVAN_DIR)
  list(APPEND header_dirs ${dir})
endforeach()
list(REMOVE_DUPLICATES header_dirs)

add_library(korvan_package STATIC ${objects})
set_target_properties(korvan_package PROPERTIES OUTPUT_NAME korvan EXPORT_NAME Korvan LINKER_LANGUAGE CXX)
target_include_directories(korvan_package INTERFACE
  $<INSTALL_INTERFACE:${CMAKE_INSTALL_INCLUDEDIR}/korvan>)
target_compile_features(korvan_package INTERFACE cxx_std_20)
# The installed target names the system libraries by the targets KorvanConfig.cmake makes; in
# the build tree nothing links the package target.
set(pkg_targets)
foreach(m ${KORVAN_PACKAGE_PKGCONFIG})
  string(REGEX REPLACE "=.*" "" prefix ${m})
  list(APPEND pkg_targets $<INSTALL_INTERFACE:PkgConfig::Korvan_${prefix}>)
endforeach()
target_link_libraries(korvan_package INTERFACE ${pkg_targets}
  $<INSTALL_INTERFACE:PNG::PNG> $<INSTALL_INTERFACE:JPEG::JPEG>
  $<INSTALL_INTERFACE:ICU::i18n> $<INSTALL_INTERFACE:ICU::uc> $<INSTALL_INTERFACE:ICU::data>
  $<INSTALL_INTERFACE:Threads::Threads>)

install(TARGETS korvan_package EXPORT KorvanTargets ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR})

# Public headers: a folder's own, not those named *Internal.h (the folders under it, internal/
# among them, are not read).
foreach(dir ${header_dirs})
  file(GLOB headers CONFIGURE_DEPENDS ${dir}/*.h)
  list(FILTER headers EXCLUDE REGEX "Internal\\.h$")
  file(RELATIVE_PATH rel ${KORVAN_ROOT} ${dir})
  string(REGEX REPLACE "^platform/" "" rel ${rel})
  install(FILES ${headers} DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}/korvan/${rel})
endforeach()

set(cmake_dir ${CMAKE_INSTALL_LIBDIR}/cmake/Korvan)
install(EXPORT KorvanTargets NAMESPACE Korvan:: DESTINATION ${cmake_dir})
configure_package_config_file(${CMAKE_CURRENT_LIST_DIR}/KorvanConfig.cmake.in
  ${CMAKE_BINARY_DIR}/package/KorvanConfig.cmake INSTALL_DESTINATION ${cmake_dir})
write_basic_package_version_file(${CMAKE_BINARY_DIR}/package/KorvanConfigVersion.cmake
  COMPATIBILITY SameMajorVersion)
install(FILES ${CMAKE_BINARY_DIR}/package/KorvanConfig.cmake
  ${CMAKE_BINARY_DIR}/package/KorvanConfigVersion.cmake DESTINATION ${cmake_dir})

# korvan.pc finds the prefix from its own place, so it holds wherever --prefix puts it.
file(RELATIVE_PATH pc_to_prefix /prefix/${CMAKE_INSTALL_LIBDIR}/pkgconfig /prefix)
string(REGEX REPLACE "/$" "" pc_to_prefix ${pc_to_prefix})
string(REPLACE ";" " " KORVAN_PC_REQUIRES "${KORVAN_PACKAGE_PC_REQUIRES}")
configure_file(${CMAKE_CURRENT_LIST_DIR}/korvan.pc.in ${CMAKE_BINARY_DIR}/package/korvan.pc @ONLY)
install(FILES ${CMAKE_BINARY_DIR}/package/korvan.pc DESTINATION ${CMAKE_INSTALL_LIBDIR}/pkgconfig)
