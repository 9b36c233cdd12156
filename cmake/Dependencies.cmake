# The system libraries the toolkit builds on, found the same way for the toolkit's own build
# and for a game that uses the installed package.
include_guard(GLOBAL)
find_package(PkgConfig REQUIRED)
find_package(OpenGL REQUIRED COMPONENTS OpenGL)
find_package(PNG REQUIRED)
find_package(Freetype REQUIRED)
find_package(JPEG REQUIRED)
find_package(Fontconfig REQUIRED)
find_package(X11 REQUIRED)
pkg_check_modules(ZT_AUDIO REQUIRED IMPORTED_TARGET openal freealut vorbisfile ogg)

# FLTK 1.3 on Debian ships no CMake package; its two libraries and headers are found directly.
find_library(ZT_FLTK_LIBRARY fltk REQUIRED)
find_library(ZT_FLTK_GL_LIBRARY fltk_gl REQUIRED)
find_path(ZT_FLTK_INCLUDE_DIR FL/Fl.H REQUIRED)

if(NOT TARGET zt_deps::fltk)
    add_library(zt_deps::fltk INTERFACE IMPORTED)
    set_target_properties(zt_deps::fltk PROPERTIES
        INTERFACE_INCLUDE_DIRECTORIES ${ZT_FLTK_INCLUDE_DIR}
        INTERFACE_LINK_LIBRARIES "${ZT_FLTK_GL_LIBRARY};${ZT_FLTK_LIBRARY};X11::X11")
endif()
if(NOT TARGET zt_deps::audio)
    add_library(zt_deps::audio INTERFACE IMPORTED)
    set_target_properties(zt_deps::audio PROPERTIES INTERFACE_LINK_LIBRARIES PkgConfig::ZT_AUDIO)
endif()
