# Every library comes from Debian's packages (tools/install-deps.sh installs them).
find_package(Freetype REQUIRED)
find_package(ZLIB REQUIRED)
find_package(pugixml REQUIRED)
find_package(PkgConfig REQUIRED)
pkg_check_modules(RSVG REQUIRED IMPORTED_TARGET librsvg-2.0 cairo)
find_package(Qt6 REQUIRED COMPONENTS Widgets Svg SvgWidgets)

# FreeImage and potrace ship neither CMake nor pkg-config files.
find_path(FREEIMAGE_INCLUDE_DIR FreeImage.h REQUIRED)
find_library(FREEIMAGE_LIBRARY NAMES freeimage REQUIRED)
add_library(Zelk::FreeImage UNKNOWN IMPORTED)
set_target_properties(Zelk::FreeImage PROPERTIES
  IMPORTED_LOCATION "${FREEIMAGE_LIBRARY}"
  INTERFACE_INCLUDE_DIRECTORIES "${FREEIMAGE_INCLUDE_DIR}")

find_path(POTRACE_INCLUDE_DIR potracelib.h REQUIRED)
find_library(POTRACE_LIBRARY NAMES potrace REQUIRED)
add_library(Zelk::Potrace UNKNOWN IMPORTED)
set_target_properties(Zelk::Potrace PROPERTIES
  IMPORTED_LOCATION "${POTRACE_LIBRARY}"
  INTERFACE_INCLUDE_DIRECTORIES "${POTRACE_INCLUDE_DIR}")

# The picture libraries' headers alone, for the code that calls them through the module's table.
add_library(zelk_media_headers INTERFACE)
target_include_directories(zelk_media_headers INTERFACE
  $<TARGET_PROPERTY:Zelk::FreeImage,INTERFACE_INCLUDE_DIRECTORIES>
  $<TARGET_PROPERTY:Zelk::Potrace,INTERFACE_INCLUDE_DIRECTORIES>
  $<TARGET_PROPERTY:PkgConfig::RSVG,INTERFACE_INCLUDE_DIRECTORIES>)
target_compile_options(zelk_media_headers INTERFACE $<TARGET_PROPERTY:PkgConfig::RSVG,INTERFACE_COMPILE_OPTIONS>)
