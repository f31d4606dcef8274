# cmake --install: the program, its folder's installed defaults, the sample
# files, the desktop entry with its icons, the software centres' entry and the
# licence, where a Linux desktop and its packaging tools find them.
#
# The installed program folder is read-only; at first start the program copies
# it to <data home>/Korvane (XDG_DATA_HOME or ~/.local/share), which the office
# edits, and later starts only add files that are missing there.
include(GNUInstallDirs)

if(TARGET korvane)
  install(TARGETS korvane RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
endif()
if(TARGET korvane-sheets)
  install(TARGETS korvane-sheets RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
endif()

set(korvane_share ${CMAKE_INSTALL_DATADIR}/korvane)
install(DIRECTORY ${KORVANE_PROGRAMDIR}/ DESTINATION ${korvane_share}/programdir)
if(IS_DIRECTORY ${PROJECT_SOURCE_DIR}/examples)
  # Inside the defaults, so the first start puts them in the user's program
  # folder too, where the file dialogs open.
  install(DIRECTORY ${PROJECT_SOURCE_DIR}/examples/ DESTINATION ${korvane_share}/programdir/examples)
endif()

set(korvane_packaging ${PROJECT_SOURCE_DIR}/packaging)
install(FILES ${korvane_packaging}/korvane.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${korvane_packaging}/korvane.svg
        DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
install(FILES ${korvane_packaging}/korvane.png
        DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/256x256/apps)
# Menus and panels ask for 48 pixels; the scaled-down picture is committed
# rather than drawn at build time, which would need an SVG tool.
install(FILES ${korvane_packaging}/korvane-48.png
        DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/48x48/apps RENAME korvane.png)
install(FILES ${korvane_packaging}/korvane.metainfo.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
# Debian's machine-readable form of LICENSE, where packages keep it.
install(FILES ${korvane_packaging}/copyright DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/korvane)
