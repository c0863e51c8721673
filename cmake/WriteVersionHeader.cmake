# cmake -P script, run at every build: writes the header that names the build's version,
# and touches it only when its text changes, so that a build of the same commit
# recompiles nothing.
#
# In: SOURCE_DIR, OUTPUT, VERSION (the release number from project()).
# The text is the number alone for a build of the release's tag (v<number>) from a clean
# checkout; any other checkout adds what `git describe` says of it, and a build from
# sources without git says so.
find_package(Git QUIET)
set(description "")
if(GIT_FOUND)
  execute_process(COMMAND "${GIT_EXECUTABLE}" -C "${SOURCE_DIR}" describe --tags --always --dirty
                  OUTPUT_VARIABLE description OUTPUT_STRIP_TRAILING_WHITESPACE
                  RESULT_VARIABLE git_result ERROR_QUIET)
  if(NOT git_result EQUAL 0)
    set(description "")
  endif()
endif()
if(description STREQUAL "v${VERSION}")
  set(text "${VERSION}")
elseif(description STREQUAL "")
  set(text "${VERSION} (not built from git)")
else()
  set(text "${VERSION} (git ${description})")
endif()
string(REPLACE "." ";" parts "${VERSION}")
list(GET parts 0 major)
list(GET parts 1 minor)
list(GET parts 2 patch)
# Plain C preprocessor lines: the Windows resource compiler reads this header too.
set(content "/* Written by the build (cmake/WriteVersionHeader.cmake); do not edit. */
#define KESTRIN_VERSION_MAJOR ${major}
#define KESTRIN_VERSION_MINOR ${minor}
#define KESTRIN_VERSION_PATCH ${patch}
#define KESTRIN_VERSION_NUMBER \"${VERSION}\"
#define KESTRIN_VERSION_TEXT \"${text}\"
")
file(CONFIGURE OUTPUT "${OUTPUT}.new" CONTENT "${content}")
file(COPY_FILE "${OUTPUT}.new" "${OUTPUT}" ONLY_IF_DIFFERENT)
file(REMOVE "${OUTPUT}.new")
