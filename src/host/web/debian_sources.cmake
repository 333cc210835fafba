# The OPL2 emulator of the web build: libadplug's YM3812 core (fmopl),
# compiled from Debian's adplug source package, as Debian builds adplug
# for no browser. scripts/debian_source.sh fetches the package by name into
# the build folder through a private apt configuration, at the version of the
# installed libadplug-dev where there is one, so that the page's synthesiser
# is the window's.
set(VORNLISK_ADPLUG_SOURCE "" CACHE PATH "An unpacked adplug source tree (default: fetched from Debian)")
if(NOT VORNLISK_ADPLUG_SOURCE)
  execute_process(COMMAND dpkg-query -W [=[-f=${source:Version}]=] libadplug-dev
                  OUTPUT_VARIABLE adplug_version ERROR_QUIET RESULT_VARIABLE not_installed)
  set(adplug_package adplug)
  if(NOT not_installed AND adplug_version)
    set(adplug_package "adplug=${adplug_version}")
  endif()
  execute_process(COMMAND bash ${CMAKE_SOURCE_DIR}/scripts/debian_source.sh ${adplug_package}
                          ${CMAKE_BINARY_DIR}/debian-sources
                  OUTPUT_VARIABLE adplug_tree OUTPUT_STRIP_TRAILING_WHITESPACE RESULT_VARIABLE fetch_failed)
  if(fetch_failed)
    message(FATAL_ERROR "Debian's adplug source package could not be fetched")
  endif()
  set(VORNLISK_ADPLUG_SOURCE ${adplug_tree} CACHE PATH "An unpacked adplug source tree" FORCE)
endif()

# Only the emulator, and its header under the name the platform includes it
# by (<adplug/fmopl.h>).
set(adplug_include ${CMAKE_BINARY_DIR}/adplug-include)
file(MAKE_DIRECTORY ${adplug_include}/adplug)
foreach(header fmopl.h)
  configure_file(${VORNLISK_ADPLUG_SOURCE}/src/${header} ${adplug_include}/adplug/${header} COPYONLY)
endforeach()
add_library(adplug_opl STATIC ${VORNLISK_ADPLUG_SOURCE}/src/fmopl.c)
# Debian's code, compiled as it is: its warnings are not ours.
target_compile_options(adplug_opl PRIVATE -w)
target_include_directories(adplug_opl SYSTEM PUBLIC ${adplug_include})
