# Cross-compiles for 64-bit Windows with Debian's mingw-w64 compilers in their POSIX thread
# flavour (std::thread and friends need it). Libraries are searched for in the compilers' own
# root and in ZT_WINDOWS_PREFIX, the folder the Windows builds of the dependencies were
# installed into (given on the command line or in the environment).
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(ZT_MINGW_TRIPLET x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${ZT_MINGW_TRIPLET}-gcc-posix)
set(CMAKE_CXX_COMPILER ${ZT_MINGW_TRIPLET}-g++-posix)
set(CMAKE_RC_COMPILER ${ZT_MINGW_TRIPLET}-windres)
set(CMAKE_ASM_NASM_OBJECT_FORMAT win64)

if(NOT ZT_WINDOWS_PREFIX AND DEFINED ENV{ZT_WINDOWS_PREFIX})
    set(ZT_WINDOWS_PREFIX $ENV{ZT_WINDOWS_PREFIX})
endif()
# try_compile projects read this file again; they need the prefix too.
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES ZT_WINDOWS_PREFIX)

# Prefixes given in CMAKE_PREFIX_PATH, such as an installed toolkit, are searched as they are.
set(CMAKE_FIND_ROOT_PATH /usr/${ZT_MINGW_TRIPLET} ${ZT_WINDOWS_PREFIX} ${CMAKE_PREFIX_PATH})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
if(ZT_WINDOWS_PREFIX)
    list(APPEND CMAKE_PREFIX_PATH ${ZT_WINDOWS_PREFIX})
    # pkg-config reads the Windows libraries' .pc files only, never the build machine's.
    set(ENV{PKG_CONFIG_LIBDIR} ${ZT_WINDOWS_PREFIX}/lib/pkgconfig:/usr/${ZT_MINGW_TRIPLET}/lib/pkgconfig)
    set(ENV{PKG_CONFIG_PATH} "")
endif()

# Debian ships zlib for mingw-w64 as both a static and an import library; without this
# FindZLIB takes the import library and the programs would need zlib1.dll.
set(ZLIB_USE_STATIC_LIBS ON)

# The compilers' own runtime (libgcc, libstdc++, winpthread) goes into each program and DLL,
# so that nothing but the system's DLLs and the ones shipped beside the program is needed.
set(ZT_MINGW_STATIC_RUNTIME
    "-static-libgcc -static-libstdc++ -Wl,-Bstatic,--whole-archive -lwinpthread -Wl,--no-whole-archive,-Bdynamic")
set(CMAKE_EXE_LINKER_FLAGS_INIT "${ZT_MINGW_STATIC_RUNTIME}")
set(CMAKE_SHARED_LINKER_FLAGS_INIT "${ZT_MINGW_STATIC_RUNTIME}")
set(CMAKE_MODULE_LINKER_FLAGS_INIT "${ZT_MINGW_STATIC_RUNTIME}")
