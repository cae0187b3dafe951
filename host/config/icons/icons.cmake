# The program's icon: renders icon.svg into <build>/icons (the packaging
# settings' five files, the desktop theme's sizes and the window icon) and
# builds the window icon into qf_config.
find_program(QF_RSVG rsvg-convert REQUIRED)
find_program(QF_CONVERT convert REQUIRED)
find_program(QF_PNG2ICNS png2icns REQUIRED)
set(QF_ICON_SVG ${CMAKE_CURRENT_LIST_DIR}/icon.svg)
set(QF_ICON_SMALL_SVGS ${CMAKE_CURRENT_LIST_DIR}/icon-16.svg ${CMAKE_CURRENT_LIST_DIR}/icon-24.svg)
set(QF_ICON_TOOL ${CMAKE_SOURCE_DIR}/tools/make_icons.sh)
set(QF_ICON_DIR ${CMAKE_BINARY_DIR}/icons)
set(QF_ICON_FILES 32x32.png 128x128.png 128x128@2x.png icon.icns icon.ico window-32.rgba)
list(TRANSFORM QF_ICON_FILES PREPEND ${QF_ICON_DIR}/)
add_custom_command(
  OUTPUT ${QF_ICON_FILES}
  COMMAND ${QF_ICON_TOOL} ${QF_ICON_SVG} ${QF_ICON_DIR}
  DEPENDS ${QF_ICON_TOOL} ${QF_ICON_SVG} ${QF_ICON_SMALL_SVGS}
  COMMENT "Drawing the program's icons"
  VERBATIM)
add_custom_target(qf_icons ALL DEPENDS ${QF_ICON_FILES})

if(WIN32)
  # Icon resource 32512, linked into each program that shows or names it.
  enable_language(RC)
  set(QF_ICON_ICO ${QF_ICON_DIR}/icon.ico)
  set(QF_ICON_RC ${CMAKE_CURRENT_BINARY_DIR}/quillfern.rc)
  configure_file(${CMAKE_CURRENT_SOURCE_DIR}/win32/quillfern.rc.in ${QF_ICON_RC} @ONLY)
  set_source_files_properties(${QF_ICON_RC} PROPERTIES OBJECT_DEPENDS ${QF_ICON_ICO})
  set(QF_ICON_RESOURCE ${QF_ICON_RC} CACHE INTERNAL "The program's icon resource script")
  target_sources(qf_config PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/win32/window_icon.cpp)
  target_link_libraries(qf_config PUBLIC gdi32 user32)
  if(TARGET qf_config_tests)
    target_sources(qf_config_tests PRIVATE ${QF_ICON_RC})
  endif()
else()
  set(QF_WINDOW_ICON_RGBA ${QF_ICON_DIR}/window-32.rgba)
  configure_file(${CMAKE_CURRENT_SOURCE_DIR}/posix/window_icon.S.in
                 ${CMAKE_CURRENT_BINARY_DIR}/window_icon.S @ONLY)
  set_source_files_properties(${CMAKE_CURRENT_BINARY_DIR}/window_icon.S PROPERTIES
    OBJECT_DEPENDS ${QF_WINDOW_ICON_RGBA})
  target_sources(qf_config PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/posix/window_icon.cpp
                                   ${CMAKE_CURRENT_BINARY_DIR}/window_icon.S)
endif()
