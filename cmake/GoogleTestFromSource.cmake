# GoogleTest for the cross build: Debian's googletest package ships the sources in
# /usr/src/googletest, which are built here with the same compiler as the tests. Its
# targets carry the names that find_package(GTest) gives them on Linux (GTest::gtest,
# GTest::gtest_main, GTest::gmock).
set(KESTRIN_GOOGLETEST_SOURCE /usr/src/googletest CACHE PATH "GoogleTest sources to build the tests with")
set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
set(BUILD_GMOCK ON CACHE BOOL "" FORCE)
add_subdirectory(${KESTRIN_GOOGLETEST_SOURCE} ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL)
