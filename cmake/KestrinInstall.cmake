# `cmake --install`: one folder that holds the program and, beside it, everything it
# loads from its own folder (the backend modules, the fonts), with the texts that go
# with a release. The host's spool folder, PRINT, lives beside the program too, so the
# default place is a folder of its own rather than a bin/ shared with other programs.
#
# scripts/release.sh installs into a staging folder and adds the shared libraries and
# Qt plugins that a machine without Qt, libcups and fonts lacks.
if(CMAKE_INSTALL_PREFIX_INITIALIZED_TO_DEFAULT AND NOT WIN32)
  set(CMAKE_INSTALL_PREFIX /opt/kestrin CACHE PATH "Install folder" FORCE)
endif()

install(TARGETS kestrin RUNTIME DESTINATION .)
install(FILES README.md CHANGELOG.md LICENSE THIRD-PARTY-NOTICES.md DESTINATION .)

if(TARGET kestrin_backends)
  install(TARGETS kestrin_backends kestrin_qt LIBRARY DESTINATION .)
  # Liberation Mono (SIL Open Font License), which prints "Courier New" wherever the
  # machine has no font of that name: the layout of a text job never depends on the
  # fonts installed (platform/print/BundledFonts.h).
  set(KESTRIN_FONT_FOLDER /usr/share/fonts/truetype/liberation2 CACHE PATH "Where Liberation Mono 2 lies")
  file(GLOB kestrin_fonts "${KESTRIN_FONT_FOLDER}/LiberationMono-*.ttf")
  if(NOT kestrin_fonts)
    message(FATAL_ERROR "Liberation Mono not found in ${KESTRIN_FONT_FOLDER} (Debian: fonts-liberation2)")
  endif()
  install(FILES ${kestrin_fonts} DESTINATION fonts)
endif()
