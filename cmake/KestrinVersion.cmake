# The version, set once by project() in the top-level CMakeLists.txt, as a header that
# code includes as "KestrinVersion.h" (macros only: C, C++ and the Windows resource
# compiler read it). Written at every build by cmake/WriteVersionHeader.cmake, so it
# follows the checkout (git describe) without a new configure.
#
# Link kestrin_version to see the header; the target also makes sure it is written first.
set(kestrin_version_folder "${PROJECT_BINARY_DIR}/generated/version")
set(kestrin_version_header "${kestrin_version_folder}/KestrinVersion.h")
file(MAKE_DIRECTORY "${kestrin_version_folder}")
add_custom_target(kestrin_version_header
  COMMAND "${CMAKE_COMMAND}" -DSOURCE_DIR=${PROJECT_SOURCE_DIR} -DOUTPUT=${kestrin_version_header}
          -DVERSION=${PROJECT_VERSION} -P "${PROJECT_SOURCE_DIR}/cmake/WriteVersionHeader.cmake"
  BYPRODUCTS "${kestrin_version_header}"
  COMMENT "Version header"
  VERBATIM)
add_library(kestrin_version INTERFACE)
target_include_directories(kestrin_version INTERFACE "${kestrin_version_folder}")
add_dependencies(kestrin_version kestrin_version_header)
