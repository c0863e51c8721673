# kestrin_add_tests(<prefix> LIBS <libs...> [PROPERTIES <ctest properties...>]
#                   [LINUX_ONLY <test names...>] [SERIAL <test names...>])
# Every *_test.cpp in the calling folder becomes its own test executable, so a new
# test file needs no edit here and one broken file does not stop the others building.
# The cases of a file named in SERIAL never run at the same time as each other (ctest
# runs every case as its own process): for cases that share a file beside their
# executable, such as the exception log.
#
# In the Windows build the files named in LINUX_ONLY (by their name without ".cpp":
# tests of the Linux backends, or tests that need POSIX calls) are left out, and every
# test executable is one CTest entry that runs under Wine: asking an executable for its
# cases, and running each on its own, would start a Windows process through Wine for
# every case (so its cases run one after another anyway).
function(kestrin_add_tests prefix)
  cmake_parse_arguments(ARG "" "" "LIBS;PROPERTIES;LINUX_ONLY;SERIAL" ${ARGN})
  file(GLOB test_sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*_test.cpp)
  foreach(source ${test_sources})
    get_filename_component(name ${source} NAME_WE)
    if(WIN32 AND name IN_LIST ARG_LINUX_ONLY)
      continue()
    endif()
    set(target ${prefix}_${name})
    add_executable(${target} ${source})
    target_link_libraries(${target} PRIVATE ${ARG_LIBS} kestrin_test_support GTest::gtest GTest::gtest_main GTest::gmock)
    target_compile_definitions(${target} PRIVATE
      KESTRIN_BINARY="${KESTRIN_TEST_PATH_PREFIX}$<TARGET_FILE:kestrin>"
      KESTRIN_SOURCE_DIR="${KESTRIN_TEST_PATH_PREFIX}${CMAKE_SOURCE_DIR}")
    add_dependencies(${target} kestrin)
    if(WIN32)
      add_test(NAME ${target} COMMAND ${target})
      set_tests_properties(${target} PROPERTIES TIMEOUT 600 ${ARG_PROPERTIES})
    else()
      set(serial_properties)
      if(name IN_LIST ARG_SERIAL)
        set(serial_properties RESOURCE_LOCK ${target})
      endif()
      gtest_discover_tests(${target} DISCOVERY_TIMEOUT 60 PROPERTIES TIMEOUT 300 ${ARG_PROPERTIES} ${serial_properties})
    endif()
  endforeach()
endfunction()

# What makes a path of the build machine a path that the tests can open: under Wine
# the Linux root is drive Z:.
if(WIN32 AND CMAKE_CROSSCOMPILING)
  set(KESTRIN_TEST_PATH_PREFIX "Z:")
else()
  set(KESTRIN_TEST_PATH_PREFIX "")
endif()
