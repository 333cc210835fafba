# Run by cpack once the install rules have filled the staging folder: Debian
# keeps the binaries of games in /usr/games. From there the game finds its
# files in ../share/vornlisk/drive_a as from /usr/bin.
file(GLOB staged_binaries "${CPACK_TEMPORARY_INSTALL_DIRECTORY}/usr/bin/*")
if(NOT staged_binaries)
  message(FATAL_ERROR "no binary in ${CPACK_TEMPORARY_INSTALL_DIRECTORY}/usr/bin")
endif()
file(MAKE_DIRECTORY "${CPACK_TEMPORARY_INSTALL_DIRECTORY}/usr/games")
foreach(binary IN LISTS staged_binaries)
  get_filename_component(name "${binary}" NAME)
  file(RENAME "${binary}" "${CPACK_TEMPORARY_INSTALL_DIRECTORY}/usr/games/${name}")
endforeach()
file(REMOVE_RECURSE "${CPACK_TEMPORARY_INSTALL_DIRECTORY}/usr/bin")
