# Libraries that Debian has no mingw-w64 packages of, cross-compiled from
# Debian's source packages (fetched by scripts/fetch_debian_sources.sh) with
# their own build systems. Each is built once per source version in this build
# folder (third_party/<package>-<version>/) and reused after that.
#
# Targets: qf_cross_sodium, qf_cross_brotlidec, qf_cross_brotlienc.
include(ExternalProject)
set(QF_DEBIAN_SOURCES ${CMAKE_SOURCE_DIR}/.cache/debian-src CACHE PATH
    "Unpacked Debian source packages (scripts/fetch_debian_sources.sh)")
cmake_host_system_information(RESULT QF_JOBS QUERY NUMBER_OF_LOGICAL_CORES)

# qf_debian_source(<package>): sets QF_<package>_SOURCE and QF_<package>_PREFIX.
function(qf_debian_source package)
  set(version_file ${QF_DEBIAN_SOURCES}/${package}.version)
  if(EXISTS ${version_file})
    file(STRINGS ${version_file} version LIMIT_COUNT 1)
  endif()
  set(source ${QF_DEBIAN_SOURCES}/${package}-${version})
  if(NOT version OR NOT IS_DIRECTORY ${source})
    message(FATAL_ERROR "The Debian source of ${package} is missing from "
      "${QF_DEBIAN_SOURCES}; run scripts/fetch_debian_sources.sh (scripts/setup.sh does).")
  endif()
  # A new version (a new folder name) rebuilds; the same one never does.
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${version_file})
  set(QF_${package}_SOURCE ${source} PARENT_SCOPE)
  set(QF_${package}_PREFIX ${CMAKE_BINARY_DIR}/third_party/${package}-${version} PARENT_SCOPE)
endfunction()

# libsodium: autotools, static only.
qf_debian_source(libsodium)
set(sodium_install ${QF_libsodium_PREFIX}/install)
ExternalProject_Add(qf_libsodium_build
  SOURCE_DIR ${QF_libsodium_SOURCE}
  PREFIX ${QF_libsodium_PREFIX}
  INSTALL_DIR ${sodium_install}
  CONFIGURE_COMMAND <SOURCE_DIR>/configure --host=${QF_MINGW} --disable-shared
    --enable-static --disable-dependency-tracking --prefix=<INSTALL_DIR>
    CC=${CMAKE_C_COMPILER} AR=${CMAKE_AR} RANLIB=${CMAKE_RANLIB}
  BUILD_COMMAND make -C src/libsodium -j${QF_JOBS}
  INSTALL_COMMAND make -C src/libsodium install
  BUILD_BYPRODUCTS ${sodium_install}/lib/libsodium.a
  LOG_CONFIGURE ON LOG_BUILD ON LOG_INSTALL ON LOG_OUTPUT_ON_FAILURE ON)
file(MAKE_DIRECTORY ${sodium_install}/include)
add_library(qf_cross_sodium STATIC IMPORTED GLOBAL)
set_target_properties(qf_cross_sodium PROPERTIES
  IMPORTED_LOCATION ${sodium_install}/lib/libsodium.a
  INTERFACE_INCLUDE_DIRECTORIES ${sodium_install}/include
  # The headers declare DLL imports unless told the library is static.
  INTERFACE_COMPILE_DEFINITIONS SODIUM_STATIC=1
  # randombytes: RtlGenRandom
  INTERFACE_LINK_LIBRARIES advapi32)
add_dependencies(qf_cross_sodium qf_libsodium_build)

# Brotli: CMake with this build's toolchain; only the static libraries.
qf_debian_source(brotli)
set(brotli_build ${QF_brotli_PREFIX}/build)
ExternalProject_Add(qf_brotli_build
  SOURCE_DIR ${QF_brotli_SOURCE}
  PREFIX ${QF_brotli_PREFIX}
  BINARY_DIR ${brotli_build}
  CMAKE_ARGS -DCMAKE_TOOLCHAIN_FILE=${CMAKE_CURRENT_LIST_DIR}/mingw-w64.cmake
    -DCMAKE_BUILD_TYPE=Release -DBUILD_SHARED_LIBS=OFF -DBROTLI_DISABLE_TESTS=ON
  BUILD_COMMAND ${CMAKE_COMMAND} --build <BINARY_DIR>
    --target brotlidec-static brotlienc-static brotlicommon-static
  INSTALL_COMMAND ""
  BUILD_BYPRODUCTS ${brotli_build}/libbrotlidec-static.a
    ${brotli_build}/libbrotlienc-static.a ${brotli_build}/libbrotlicommon-static.a
  LOG_CONFIGURE ON LOG_BUILD ON LOG_OUTPUT_ON_FAILURE ON)
add_library(qf_cross_brotlicommon STATIC IMPORTED GLOBAL)
set_target_properties(qf_cross_brotlicommon PROPERTIES
  IMPORTED_LOCATION ${brotli_build}/libbrotlicommon-static.a
  INTERFACE_INCLUDE_DIRECTORIES ${QF_brotli_SOURCE}/c/include)
add_dependencies(qf_cross_brotlicommon qf_brotli_build)
foreach(part dec enc)
  add_library(qf_cross_brotli${part} STATIC IMPORTED GLOBAL)
  set_target_properties(qf_cross_brotli${part} PROPERTIES
    IMPORTED_LOCATION ${brotli_build}/libbrotli${part}-static.a
    INTERFACE_LINK_LIBRARIES qf_cross_brotlicommon)
  add_dependencies(qf_cross_brotli${part} qf_brotli_build)
endforeach()
