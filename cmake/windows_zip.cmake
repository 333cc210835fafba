# The Windows build's folder is laid out as the zip that a player unpacks:
#   vornlisk-VERSION-windows-x64/vornlisk.exe, vornlisk-server.exe
#                                drive_a/        the bundled sprite files
#                                README.txt, COPYING, licences/
# and the target windows_zip packs it as build-windows/vornlisk-VERSION-windows-x64.zip.
set(VORNLISK_ZIP_NAME vornlisk-${PROJECT_VERSION}-windows-x64)
set(VORNLISK_ZIP_FOLDER ${CMAKE_BINARY_DIR}/${VORNLISK_ZIP_NAME})
set_target_properties(vornlisk vornlisk-server PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${VORNLISK_ZIP_FOLDER})

# The icon, drawn from the sprite art by the native build's make_icon, and
# each exe's version information.
set(VORNLISK_MAKE_ICON "" CACHE FILEPATH "make_icon of a native build (the Windows build runs it)")
if(NOT EXISTS "${VORNLISK_MAKE_ICON}")
  message(FATAL_ERROR "The Windows build needs -DVORNLISK_MAKE_ICON=<native build>/make_icon")
endif()
set(VORNLISK_ICO ${CMAKE_BINARY_DIR}/icon/vornlisk.ico)
file(GLOB ART_FILES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/art/*.txt)
add_custom_command(
  OUTPUT ${VORNLISK_ICO}
  COMMAND ${VORNLISK_MAKE_ICON} ${CMAKE_SOURCE_DIR}/art ${CMAKE_BINARY_DIR}/icon ${VORNLISK_ICO}
  DEPENDS ${VORNLISK_MAKE_ICON} ${ART_FILES}
  COMMENT "Drawing the Windows icon from the sprite art")
add_custom_target(windows_icon DEPENDS ${VORNLISK_ICO})
foreach(program vornlisk vornlisk-server)
  set(RC_NAME ${program})
  set(RC_FILE_NAME ${program}.exe)
  if(program STREQUAL "vornlisk")
    set(RC_DESCRIPTION "Vornlisk, a two-player spell duel")
  else()
    set(RC_DESCRIPTION "Vornlisk's room server")
  endif()
  set(RC_ICON_LINE "1 ICON \"${VORNLISK_ICO}\"")
  configure_file(${CMAKE_SOURCE_DIR}/packaging/windows/vornlisk.rc.in ${CMAKE_BINARY_DIR}/${program}.rc @ONLY)
  target_sources(${program} PRIVATE ${CMAKE_BINARY_DIR}/${program}.rc)
  set_source_files_properties(${CMAKE_BINARY_DIR}/${program}.rc PROPERTIES OBJECT_DEPENDS ${VORNLISK_ICO})
  add_dependencies(${program} windows_icon)
endforeach()

file(GLOB BUNDLED_SPRITES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/drive_a/*.gif)
file(GLOB LIBRARY_LICENCES CONFIGURE_DEPENDS ${VORNLISK_WINDOWS_LIBRARIES}/licences/*.txt)
set(ZIP_FILES)
macro(zip_file source destination)
  add_custom_command(
    OUTPUT ${VORNLISK_ZIP_FOLDER}/${destination}
    COMMAND ${CMAKE_COMMAND} -E copy ${source} ${VORNLISK_ZIP_FOLDER}/${destination}
    DEPENDS ${source})
  list(APPEND ZIP_FILES ${VORNLISK_ZIP_FOLDER}/${destination})
endmacro()
foreach(sprite IN LISTS BUNDLED_SPRITES)
  get_filename_component(name ${sprite} NAME)
  zip_file(${sprite} drive_a/${name})
endforeach()
foreach(licence IN LISTS LIBRARY_LICENCES)
  get_filename_component(name ${licence} NAME)
  zip_file(${licence} licences/${name})
endforeach()
zip_file(${CMAKE_SOURCE_DIR}/README.md README.txt)
zip_file(${CMAKE_SOURCE_DIR}/COPYING COPYING.txt)
zip_file(${VORNLISK_WINDOWS_LIBRARIES}/versions.txt licences/versions.txt)
add_custom_target(windows_folder ALL DEPENDS ${ZIP_FILES})
add_dependencies(vornlisk windows_folder)

add_custom_target(windows_zip
  COMMAND ${CMAKE_COMMAND} -E rm -f ${VORNLISK_ZIP_NAME}.zip
  COMMAND ${CMAKE_COMMAND} -E tar cf ${VORNLISK_ZIP_NAME}.zip --format=zip ${VORNLISK_ZIP_NAME}
  WORKING_DIRECTORY ${CMAKE_BINARY_DIR}
  DEPENDS vornlisk vornlisk-server windows_folder
  COMMENT "Packing ${VORNLISK_ZIP_NAME}.zip")
