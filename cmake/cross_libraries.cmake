# pkg-config must not hand out the build machine's libraries.
set(ENV{PKG_CONFIG_LIBDIR} /usr/${QF_MINGW}/lib/pkgconfig)
set(ENV{PKG_CONFIG_PATH} "")

# Libraries for a cross build, where Debian has no packages of them for the
# target: the header-only JSON library from the build machine's headers, and
# GoogleTest built from Debian's source package.
set(QF_CROSS_INCLUDE ${CMAKE_BINARY_DIR}/cross-include)
file(MAKE_DIRECTORY ${QF_CROSS_INCLUDE})
file(CREATE_LINK /usr/include/nlohmann ${QF_CROSS_INCLUDE}/nlohmann SYMBOLIC)
add_library(nlohmann_json INTERFACE)
target_include_directories(nlohmann_json SYSTEM INTERFACE ${QF_CROSS_INCLUDE})
add_library(nlohmann_json::nlohmann_json ALIAS nlohmann_json)

if(QUILLFERN_TESTS)
  set(QF_GTEST_SOURCE /usr/src/googletest CACHE PATH "GoogleTest sources")
  set(gtest_force_shared_crt ON CACHE BOOL "" FORCE)
  set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
  add_subdirectory(${QF_GTEST_SOURCE} ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL)
  foreach(lib gtest gtest_main gmock)
    if(NOT TARGET GTest::${lib})
      add_library(GTest::${lib} ALIAS ${lib})
    endif()
  endforeach()
endif()

# libsodium and Brotli from Debian's source packages.
include(${CMAKE_CURRENT_LIST_DIR}/debian_sources.cmake)
