# cmake --install (and the Debian package, made from the same rules) lays the
# game out as the build tree is laid out: bin/vornlisk finds its sprite files
# in ../share/vornlisk/drive_a, so the installed tree may be moved whole.
include(GNUInstallDirs)
file(RELATIVE_PATH VORNLISK_BIN_TO_DATA /prefix/${CMAKE_INSTALL_BINDIR} /prefix/${CMAKE_INSTALL_DATADIR})
if(NOT VORNLISK_BIN_TO_DATA STREQUAL "../share")
  message(FATAL_ERROR "The game looks for its files in ../share from its binary's folder: "
                      "CMAKE_INSTALL_BINDIR (${CMAKE_INSTALL_BINDIR}) and CMAKE_INSTALL_DATADIR "
                      "(${CMAKE_INSTALL_DATADIR}) must keep that layout")
endif()

# The top entry of the package's change log is for this version.
file(STRINGS ${CMAKE_SOURCE_DIR}/packaging/changelog VORNLISK_CHANGELOG_TOP LIMIT_COUNT 1)
if(NOT VORNLISK_CHANGELOG_TOP MATCHES "^vornlisk \\(${PROJECT_VERSION}\\) ")
  message(FATAL_ERROR "packaging/changelog: the top entry is not for version ${PROJECT_VERSION}")
endif()

# The manual page and the change log, compressed as Debian keeps them (no
# name or time stamp in the gzip header, so the same sources give the same files).
set(VORNLISK_MAN_PAGE ${CMAKE_BINARY_DIR}/share/man/man6/vornlisk.6.gz)
set(VORNLISK_SERVER_MAN_PAGE ${CMAKE_BINARY_DIR}/share/man/man6/vornlisk-server.6.gz)
set(VORNLISK_CHANGELOG ${CMAKE_BINARY_DIR}/share/doc/vornlisk/changelog.gz)
foreach(pair "docs/vornlisk.6|${VORNLISK_MAN_PAGE}" "docs/vornlisk-server.6|${VORNLISK_SERVER_MAN_PAGE}"
             "packaging/changelog|${VORNLISK_CHANGELOG}")
  string(REPLACE "|" ";" pair ${pair})
  list(GET pair 0 source)
  list(GET pair 1 compressed)
  get_filename_component(folder ${compressed} DIRECTORY)
  add_custom_command(
    OUTPUT ${compressed}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${folder}
    COMMAND sh -c "gzip -9n < \"$1\" > \"$2\"" sh ${CMAKE_SOURCE_DIR}/${source} ${compressed}
    DEPENDS ${CMAKE_SOURCE_DIR}/${source}
    VERBATIM)
endforeach()
add_custom_target(compressed_docs ALL DEPENDS ${VORNLISK_MAN_PAGE} ${VORNLISK_SERVER_MAN_PAGE} ${VORNLISK_CHANGELOG})

# The room server beside the game (in /usr/games in the package, as Debian
# keeps game servers).
install(TARGETS vornlisk vornlisk-server RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES ${BUNDLED_SPRITES} DESTINATION ${CMAKE_INSTALL_DATADIR}/vornlisk/drive_a)
install(FILES packaging/org.vornlisk.vornlisk.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES packaging/org.vornlisk.vornlisk.metainfo.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
install(DIRECTORY ${CMAKE_BINARY_DIR}/share/icons/hicolor DESTINATION ${CMAKE_INSTALL_DATADIR}/icons)
install(FILES ${VORNLISK_MAN_PAGE} ${VORNLISK_SERVER_MAN_PAGE} DESTINATION ${CMAKE_INSTALL_MANDIR}/man6)
install(FILES README.md COPYING packaging/copyright ${VORNLISK_CHANGELOG} DESTINATION ${CMAKE_INSTALL_DOCDIR})
# nginx as the room server's TLS front (README, "Room server").
install(FILES packaging/nginx-vornlisk.conf DESTINATION ${CMAKE_INSTALL_DOCDIR}/examples)
