# qf_module_tests(<target> <libs...>): one GoogleTest program per module from
# tests/*_test.cpp in the calling folder.
function(qf_module_tests target)
  if(NOT QUILLFERN_TESTS)
    return()
  endif()
  # tests/ holds tests for every system; tests/posix/ and tests/win32/ those
  # that only make sense on one.
  if(WIN32)
    set(os_folder win32)
  else()
    set(os_folder posix)
  endif()
  file(GLOB sources CONFIGURE_DEPENDS
    ${CMAKE_CURRENT_SOURCE_DIR}/tests/*_test.cpp
    ${CMAKE_CURRENT_SOURCE_DIR}/tests/${os_folder}/*_test.cpp)
  if(NOT sources)
    return()
  endif()
  add_executable(${target} ${sources})
  target_link_libraries(${target} PRIVATE ${ARGN} qf_testing GTest::gtest GTest::gtest_main GTest::gmock)
  if(CMAKE_CROSSCOMPILING)
    # One test a program, run through the emulator (Wine) by ctest.
    add_test(NAME ${target} COMMAND ${target})
  else()
    gtest_discover_tests(${target} DISCOVERY_TIMEOUT 60)
  endif()
endfunction()
