# The game's install, laid out as a Debian program, and the packages CPack makes of the game
# and of the toolkit.
#
# The game reads its assets from the folder that holds the program. On Windows they lie beside
# ztgame.exe in bin/. Elsewhere the program lives in lib/games/ztgame/, its music, samples and
# pictures in share/games/ztgame/ with links to them beside the program, and games/ztgame (where
# Debian keeps the games a player starts) is a link to the program; the game finds its folder
# through those links. The desktop entry, the
# icon (drawn at build time by tools/make_icon) and the manual page go where desktops and man
# look for them.

set(ZT_GAME_ASSET_FOLDERS BGM drum SE grp)
if(WIN32)
    install(TARGETS ztgame RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT game)
    install(FILES ${ZT_OPENAL_DLL} ${ZT_ALUT_DLL} DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT game)
    foreach(folder ${ZT_GAME_ASSET_FOLDERS})
        install(DIRECTORY ${PROJECT_BINARY_DIR}/${folder} DESTINATION ${CMAKE_INSTALL_BINDIR}
            COMPONENT game)
    endforeach()
    return()
endif()

set(ZT_GAME_PROGRAM_DIR lib/games/ztgame)
set(ZT_GAME_DATA_DIR share/games/ztgame)
set(ZT_GAME_LINK_DIR games)
set(ZT_PACKAGE_MAINTAINER "ZT developers <zt@example.org>" CACHE STRING
    "Maintainer named in the Debian packages")

install(TARGETS ztgame RUNTIME DESTINATION ${ZT_GAME_PROGRAM_DIR} COMPONENT game)
foreach(folder ${ZT_GAME_ASSET_FOLDERS})
    install(DIRECTORY ${PROJECT_BINARY_DIR}/${folder} DESTINATION ${ZT_GAME_DATA_DIR}
        COMPONENT game)
endforeach()
# Relative links, so that the tree works wherever it is unpacked.
install(CODE "
    set(root \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}\")
    foreach(folder ${ZT_GAME_ASSET_FOLDERS})
        file(CREATE_LINK ../../../${ZT_GAME_DATA_DIR}/\${folder}
            \${root}/${ZT_GAME_PROGRAM_DIR}/\${folder} SYMBOLIC)
    endforeach()
    file(MAKE_DIRECTORY \${root}/${ZT_GAME_LINK_DIR})
    file(CREATE_LINK ../${ZT_GAME_PROGRAM_DIR}/ztgame \${root}/${ZT_GAME_LINK_DIR}/ztgame SYMBOLIC)
    message(STATUS \"Linked: \${root}/${ZT_GAME_LINK_DIR}/ztgame and the asset folders\")
" COMPONENT game)

install(FILES packaging/ztgame.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications
    COMPONENT game)
install(DIRECTORY ${PROJECT_BINARY_DIR}/icons/hicolor DESTINATION ${CMAKE_INSTALL_DATADIR}/icons
    COMPONENT game)

# Debian keeps the manual page and the changelog compressed at the highest level, without a
# time stamp; the copyright and changelog lie in each package's own doc folder.
set(ZT_PACKAGE_FILES ${PROJECT_BINARY_DIR}/packaging)
file(MAKE_DIRECTORY ${ZT_PACKAGE_FILES})
function(zt_gzip_file source output)
    configure_file(${source} ${ZT_PACKAGE_FILES}/${output} @ONLY)
    execute_process(COMMAND gzip -9nf ${ZT_PACKAGE_FILES}/${output} RESULT_VARIABLE failed)
    if(failed)
        message(FATAL_ERROR "could not compress ${output}")
    endif()
endfunction()
set(ZT_GAME_FILES ${CMAKE_INSTALL_PREFIX}/${ZT_GAME_PROGRAM_DIR})
zt_gzip_file(packaging/ztgame.6 ztgame.6)
install(FILES ${ZT_PACKAGE_FILES}/ztgame.6.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man6
    COMPONENT game)
foreach(component game dev)
    if(component STREQUAL game)
        set(ZT_PACKAGE ztgame)
    else()
        set(ZT_PACKAGE libzt-dev)
    endif()
    file(MAKE_DIRECTORY ${ZT_PACKAGE_FILES}/${ZT_PACKAGE})
    zt_gzip_file(packaging/changelog ${ZT_PACKAGE}/changelog)
    install(FILES packaging/copyright ${ZT_PACKAGE_FILES}/${ZT_PACKAGE}/changelog.gz
        DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/doc/${ZT_PACKAGE} COMPONENT ${component})
endforeach()
# A stripped install (cpack's, or cmake --install --strip) strips the static library of its
# debugging sections as Debian does; its symbols stay for the programs that link it.
install(CODE "
    if(CMAKE_INSTALL_DO_STRIP)
        execute_process(COMMAND \"${CMAKE_STRIP}\" --strip-debug
            \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_LIBDIR}/$<TARGET_FILE_NAME:zt>\")
    endif()
" COMPONENT dev)
# The API reference, when it has been built (cmake --build build --target docs).
install(DIRECTORY ${PROJECT_BINARY_DIR}/docs/html DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/doc/libzt-dev
    COMPONENT dev OPTIONAL)

# ---- the packages: cpack in the build folder makes the two .deb files and one .tar.gz -----
set(CPACK_PACKAGE_NAME zt)
set(CPACK_PACKAGE_VENDOR "the ZT developers")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
# Each package's description carries its own summary line.
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "")
set(CPACK_PACKAGE_CONTACT "${ZT_PACKAGE_MAINTAINER}")
set(CPACK_GENERATOR DEB TGZ)
set(CPACK_STRIP_FILES ON)
set(CPACK_COMPONENTS_ALL game dev)
set(CPACK_PACKAGE_DIRECTORY ${PROJECT_BINARY_DIR}/packages)
# The .tar.gz holds both parts in one tree with the prefix as its root; the .deb files are one
# a part and install under /usr.
set(CPACK_PROJECT_CONFIG_FILE ${PROJECT_SOURCE_DIR}/cmake/PackagingGenerators.cmake)
set(CPACK_ARCHIVE_COMPONENT_INSTALL OFF)
set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_COMPRESSION_TYPE xz)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${ZT_PACKAGE_MAINTAINER}")

set(CPACK_DEBIAN_GAME_PACKAGE_NAME ztgame)
set(CPACK_DEBIAN_GAME_PACKAGE_SECTION games)
# The shared libraries' packages come from dpkg-shlibdeps; the font that its Japanese text
# needs is no library.
set(CPACK_DEBIAN_GAME_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_GAME_PACKAGE_DEPENDS "fonts-ipafont-gothic | fonts-japanese-gothic")
set(CPACK_DEBIAN_GAME_DESCRIPTION "small real-time 3D game: a sphere over a row of blocks
The player steers a sphere with the arrow keys over a row of ten blocks,
jumps onto them and dashes, plays two drums and starts streamed music.
A picture, a cell of a bitmap font and two lines of Japanese text are
drawn over the scene. Built on the ZT toolkit.")

set(CPACK_DEBIAN_DEV_PACKAGE_NAME libzt-dev)
set(CPACK_DEBIAN_DEV_PACKAGE_SECTION libdevel)
# The library is static: a program built on it links the libraries below it itself.
set(CPACK_DEBIAN_DEV_PACKAGE_DEPENDS "libfltk1.3-dev, libgl-dev, libglu1-mesa-dev, libopenal-dev, libalut-dev, libvorbis-dev, libogg-dev, libpng-dev, libjpeg-dev, libfreetype-dev, libfontconfig-dev, libx11-dev")
set(CPACK_DEBIAN_DEV_PACKAGE_SUGGESTS "pkg-config, cmake")
set(CPACK_DEBIAN_DEV_DESCRIPTION "small real-time 3D game toolkit (development files)
ZT is a C++17 toolkit for real-time 3D games on the desktop: an FLTK window
with an OpenGL 1.x fixed-function view, a scene graph of models, meshes,
lights, textures, sprites, TrueType text with Japanese encodings, OpenAL
sound and streamed Ogg music, frame pacing and key states.
.
This package holds the static library, its headers, its CMake package and
pkg-config file, and the API reference in HTML.")
include(CPack)
