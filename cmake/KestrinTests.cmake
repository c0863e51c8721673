# kestrin_add_tests(<prefix> LIBS <libs...> [PROPERTIES <ctest properties...>])
# Every *_test.cpp in the calling folder becomes its own test executable, so a new
# test file needs no edit here and one broken file does not stop the others building.
function(kestrin_add_tests prefix)
  cmake_parse_arguments(ARG "" "" "LIBS;PROPERTIES" ${ARGN})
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
    gtest_discover_tests(${target} DISCOVERY_TIMEOUT 60 PROPERTIES TIMEOUT 300 ${ARG_PROPERTIES})
  endforeach()
endfunction()
