# cpack -G DEB: a Debian package of the install rules, its dependencies
# worked out from the binary by dpkg-shlibdeps.
set(CPACK_PACKAGE_NAME vornlisk)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "The Vornlisk project")
set(CPACK_PACKAGE_CONTACT "The Vornlisk project <vornlisk@users.noreply.invalid>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "two-player spell duel on one keyboard")
set(CPACK_PACKAGE_DESCRIPTION "Vornlisk is a faithful re-creation of a two-player spell duel for DOS and
the VGA display. Two wizards, KALDREN above and BRYX below, share one
keyboard; each picks one of four spells and casts it at the other, and a
spell can be dodged. Around the duel there are an intro animation, a
title tune on an emulated OPL2 FM synthesiser, a mouse-driven menu and a
game-over screen. The game can also run headless, driven by a script,
writing screenshots and sound to files. Two players on two machines play
one duel over the network, directly or through vornlisk-server, which
pairs games by a room name and relays their play.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION games)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
    OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
set(CPACK_PRE_BUILD_SCRIPTS ${CMAKE_CURRENT_LIST_DIR}/debian_games_layout.cmake)
include(CPack)
