# kestrin_export_headers(<target> <PUBLIC|PRIVATE|INTERFACE> <folder> [TOP_LEVEL_ONLY])
#
# Gives <target> an include root of its own for the headers of src/<folder>: a folder in
# the build tree that holds a link named like <folder> and nothing else. Code keeps
# writing `#include "<folder>/Name.h"`, but the include resolves only for targets that
# get this root, that is the target itself and (PUBLIC, INTERFACE) whatever links it. A
# layer that includes a header of a layer it does not link fails to compile.
#
# TOP_LEVEL_ONLY links the headers directly in src/<folder> one by one instead of the
# folder, so its sub-folders (platform's backends) stay hidden until their own target
# exports them. A header added later shows up at the next build (the glob is checked).
function(kestrin_export_headers target scope folder)
  cmake_parse_arguments(ARG "TOP_LEVEL_ONLY" "" "" ${ARGN})
  string(REPLACE "/" "-" root_name "${folder}")
  set(root "${CMAKE_BINARY_DIR}/include/${root_name}")
  set(source "${CMAKE_SOURCE_DIR}/src/${folder}")
  if(ARG_TOP_LEVEL_ONLY)
    file(GLOB headers CONFIGURE_DEPENDS "${source}/*.h")
    file(GLOB old_links "${root}/${folder}/*.h")
    if(old_links)
      file(REMOVE ${old_links})
    endif()
    file(MAKE_DIRECTORY "${root}/${folder}")
    foreach(header ${headers})
      get_filename_component(name "${header}" NAME)
      file(CREATE_LINK "${header}" "${root}/${folder}/${name}" SYMBOLIC)
    endforeach()
  else()
    _kestrin_link_folder("${source}" "${root}/${folder}")
  endif()
  target_include_directories(${target} ${scope} "${root}")
endfunction()

# Links <link> to the folder <source>, leaving a link that already points there alone.
function(_kestrin_link_folder source link)
  if(IS_SYMLINK "${link}")
    file(READ_SYMLINK "${link}" current)
    if(current STREQUAL source)
      return()
    endif()
    file(REMOVE "${link}")
  endif()
  get_filename_component(parent "${link}" DIRECTORY)
  file(MAKE_DIRECTORY "${parent}")
  file(CREATE_LINK "${source}" "${link}" SYMBOLIC)
endfunction()
