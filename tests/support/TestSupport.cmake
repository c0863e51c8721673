# kestrin_test_support: the helpers that tests (and the fuzz targets) in several folders
# share: scratch folders, the program installed alone, private registry hives,
# restorers of process-wide hooks, PDF read-back and the plain references the fast
# code is checked against. Header-only; included as "support/<Name>.h" through an
# include root of its own that holds only this folder (as the layers' roots do,
# cmake/KestrinHeaders.cmake), so no test reaches another test folder's files.
add_library(kestrin_test_support INTERFACE)
set(support_root "${CMAKE_BINARY_DIR}/include/test-support")
_kestrin_link_folder("${CMAKE_CURRENT_LIST_DIR}" "${support_root}/support")
target_include_directories(kestrin_test_support INTERFACE "${support_root}")
