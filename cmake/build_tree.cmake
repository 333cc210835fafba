# The build tree is laid out as an installed one: the game finds its sprite
# files in ../share/vornlisk/drive_a from the folder of its binary, so
# build/bin/vornlisk reads build/share/vornlisk/drive_a.
set(VORNLISK_BUILD_DRIVE_A ${CMAKE_BINARY_DIR}/share/vornlisk/drive_a)
set_target_properties(vornlisk PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bin)
file(GLOB BUNDLED_SPRITES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/drive_a/*.gif)
set(BUILD_TREE_SPRITES)
foreach(sprite IN LISTS BUNDLED_SPRITES)
  get_filename_component(name ${sprite} NAME)
  add_custom_command(
    OUTPUT ${VORNLISK_BUILD_DRIVE_A}/${name}
    COMMAND ${CMAKE_COMMAND} -E copy ${sprite} ${VORNLISK_BUILD_DRIVE_A}/${name}
    DEPENDS ${sprite})
  list(APPEND BUILD_TREE_SPRITES ${VORNLISK_BUILD_DRIVE_A}/${name})
endforeach()
add_custom_target(build_tree_drive_a ALL DEPENDS ${BUILD_TREE_SPRITES})
add_dependencies(vornlisk build_tree_drive_a)
# build/vornlisk, as before: a link to build/bin/vornlisk.
add_custom_command(TARGET vornlisk POST_BUILD
  COMMAND ${CMAKE_COMMAND} -E create_symlink bin/vornlisk ${CMAKE_BINARY_DIR}/vornlisk)

# The icon in the hicolor theme's sizes, drawn from the sprite art.
set(VORNLISK_BUILD_ICONS ${CMAKE_BINARY_DIR}/share/icons/hicolor)
set(ICON_FILES)
foreach(size 16 24 32 48 64 128 256)
  list(APPEND ICON_FILES ${VORNLISK_BUILD_ICONS}/${size}x${size}/apps/vornlisk.png)
endforeach()
file(GLOB ART_FILES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/art/*.txt)
add_custom_command(
  OUTPUT ${ICON_FILES}
  COMMAND make_icon ${CMAKE_SOURCE_DIR}/art ${VORNLISK_BUILD_ICONS}
  DEPENDS make_icon ${ART_FILES}
  COMMENT "Drawing the icon from the sprite art")
add_custom_target(icons ALL DEPENDS ${ICON_FILES})
