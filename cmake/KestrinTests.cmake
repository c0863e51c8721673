# kestrin_add_tests(<prefix> LIBS <libs...> [PROPERTIES <ctest properties...>]
#                   [SERIAL <test file names...>])
# Every *_test.cpp in the calling folder becomes its own test executable, so a new
# test file needs no edit here and one broken file does not stop the others building.
# The cases of a file named in SERIAL never run at the same time as each other (ctest
# runs every case as its own process): for cases that share a file beside their
# executable, such as the exception log.
function(kestrin_add_tests prefix)
  cmake_parse_arguments(ARG "" "" "LIBS;PROPERTIES;SERIAL" ${ARGN})
  file(GLOB test_sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*_test.cpp)
  foreach(source ${test_sources})
    get_filename_component(name ${source} NAME_WE)
    set(target ${prefix}_${name})
    add_executable(${target} ${source})
    target_link_libraries(${target} PRIVATE ${ARG_LIBS} kestrin_test_support GTest::gtest GTest::gtest_main GTest::gmock)
    target_compile_definitions(${target} PRIVATE
      KESTRIN_BINARY="$<TARGET_FILE:kestrin>"
      KESTRIN_SOURCE_DIR="${CMAKE_SOURCE_DIR}")
    add_dependencies(${target} kestrin)
    set(serial_properties)
    if(name IN_LIST ARG_SERIAL)
      set(serial_properties RESOURCE_LOCK ${target})
    endif()
    gtest_discover_tests(${target} DISCOVERY_TIMEOUT 60 PROPERTIES TIMEOUT 300 ${ARG_PROPERTIES} ${serial_properties})
  endforeach()
endfunction()
