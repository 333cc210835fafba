# The libraries of the Windows build, all static: the folder that
# scripts/windows_libraries.sh builds from Debian's source packages, under
# the target names the native build gets from pkg-config and CMake.
set(VORNLISK_WINDOWS_LIBRARIES "" CACHE PATH "The folder scripts/windows_libraries.sh built")
if(NOT EXISTS "${VORNLISK_WINDOWS_LIBRARIES}/versions.txt")
  message(FATAL_ERROR "The Windows build needs -DVORNLISK_WINDOWS_LIBRARIES=FOLDER, "
                      "made by scripts/windows_libraries.sh (bash scripts/setup.sh windows does both)")
endif()
set(libraries ${VORNLISK_WINDOWS_LIBRARIES})

# zlib is Debian's mingw package.
set(ZLIB_USE_STATIC_LIBS ON)
find_package(ZLIB REQUIRED)

add_library(PkgConfig::PNG INTERFACE IMPORTED)
target_include_directories(PkgConfig::PNG SYSTEM INTERFACE ${libraries}/include)
target_link_libraries(PkgConfig::PNG INTERFACE ${libraries}/lib/libpng16.a ZLIB::ZLIB)

# The OPL2 core, compiled as the page's build compiles it.
set(VORNLISK_ADPLUG_SOURCE ${libraries}/sources/adplug CACHE PATH "An unpacked adplug source tree" FORCE)
include(src/host/web/debian_sources.cmake)

set(enet_source ${libraries}/sources/enet)
add_library(enet STATIC
  ${enet_source}/callbacks.c ${enet_source}/compress.c ${enet_source}/host.c ${enet_source}/list.c
  ${enet_source}/packet.c ${enet_source}/peer.c ${enet_source}/protocol.c ${enet_source}/win32.c)
# Debian's code, compiled as it is: its warnings are not ours.
target_compile_options(enet PRIVATE -w)
target_include_directories(enet SYSTEM PUBLIC ${enet_source}/include)
target_link_libraries(enet PUBLIC ws2_32 winmm)
add_library(PkgConfig::ENET ALIAS enet)

# The program has its own main(), for the console subsystem.
add_library(PkgConfig::SDL2 INTERFACE IMPORTED)
target_include_directories(PkgConfig::SDL2 SYSTEM INTERFACE ${libraries}/include/SDL2)
target_compile_definitions(PkgConfig::SDL2 INTERFACE SDL_MAIN_HANDLED)
target_link_libraries(PkgConfig::SDL2 INTERFACE ${libraries}/lib/libSDL2.a
  m user32 gdi32 winmm imm32 ole32 oleaut32 version uuid advapi32 setupapi shell32 dinput8)

# Boost's headers are Debian's libboost1.74-dev, the same on every system;
# Asio needs Windows 10's socket calls and libraries.
add_library(Boost::headers INTERFACE IMPORTED)
target_include_directories(Boost::headers SYSTEM INTERFACE ${libraries}/include)
# Beast's files as Windows files (a HANDLE), not C streams.
target_compile_definitions(Boost::headers INTERFACE _WIN32_WINNT=0x0A00 BOOST_BEAST_USE_WIN32_FILE=1)
target_link_libraries(Boost::headers INTERFACE ws2_32 mswsock)
# OpenSSL for the room link's wss.
add_library(OpenSSL::Crypto INTERFACE IMPORTED)
target_include_directories(OpenSSL::Crypto SYSTEM INTERFACE ${libraries}/include)
target_link_libraries(OpenSSL::Crypto INTERFACE ${libraries}/lib/libcrypto.a ws2_32 crypt32 bcrypt)
add_library(OpenSSL::SSL INTERFACE IMPORTED)
target_link_libraries(OpenSSL::SSL INTERFACE ${libraries}/lib/libssl.a OpenSSL::Crypto)

add_library(toml11::toml11 INTERFACE IMPORTED)
target_include_directories(toml11::toml11 SYSTEM INTERFACE ${libraries}/include)

# mingw's gmtime_r and localtime_r, as POSIX systems have them.
add_compile_definitions(_POSIX_THREAD_SAFE_FUNCTIONS)

# One exe with nothing beside it: the C and C++ runtimes and the threads
# library linked in too; no debugging symbols in the zip.
add_link_options(-static -s)
