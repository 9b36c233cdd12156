# Installs the built toolkit into a fresh prefix, then builds and runs a small consumer against
# that prefix alone, once through the CMake package and once through pkg-config.
# Inputs: BUILD_DIR, SOURCE_DIR, WORK_DIR, CXX, SANITIZE; for a cross-built Windows toolkit also
# TOOLCHAIN (its toolchain file), WINDOWS_PREFIX (its libraries), EMULATOR (what runs its
# programs) and RUNTIME_LINK_FLAGS (the toolchain's link flags for the compilers' runtime).
cmake_minimum_required(VERSION 3.25)

function(step)
    execute_process(COMMAND ${ARGN} RESULT_VARIABLE result OUTPUT_VARIABLE out ERROR_VARIABLE err)
    if(NOT result EQUAL 0)
        list(JOIN ARGN " " command)
        message(FATAL_ERROR "failed (${result}): ${command}\n${out}\n${err}")
    endif()
    # Windows programs end their lines with CR LF.
    string(REPLACE "\r\n" "\n" out "${out}")
    set(STEP_OUTPUT "${out}" PARENT_SCOPE)
endfunction()

set(prefix ${WORK_DIR}/prefix)
set(expected "zt_Consumer::main -- ErrorCode 1\nInstalled Package Works.\n")
set(link_flags "")
if(SANITIZE)
    set(link_flags "-fsanitize=address,undefined")
endif()
set(compiler_args -DCMAKE_CXX_COMPILER=${CXX} -DCMAKE_EXE_LINKER_FLAGS=${link_flags})
set(suffix "")
set(pc_link_flags "${link_flags}")
if(TOOLCHAIN)
    set(compiler_args -DCMAKE_TOOLCHAIN_FILE=${TOOLCHAIN} -DZT_WINDOWS_PREFIX=${WINDOWS_PREFIX})
    # The CMake consumer gets the runtime flags from the toolchain file; the other one names them.
    set(pc_link_flags "${RUNTIME_LINK_FLAGS}")
    set(suffix .exe)
endif()
file(REMOVE_RECURSE ${WORK_DIR})

step(${CMAKE_COMMAND} --install ${BUILD_DIR} --prefix ${prefix})
foreach(file include/zt/base/ErrorService.h include/zt/app/GameWindow.h lib/pkgconfig/zt.pc
             lib/cmake/zt/ztConfig.cmake)
    if(NOT EXISTS ${prefix}/${file})
        message(FATAL_ERROR "not installed: ${file}")
    endif()
endforeach()

# The CMake package, with nothing but the prefix to find it by.
step(${CMAKE_COMMAND} -S ${SOURCE_DIR}/examples/consumer -B ${WORK_DIR}/cmake-build
     -DCMAKE_PREFIX_PATH=${prefix} -DCMAKE_FIND_USE_PACKAGE_REGISTRY=OFF
     ${compiler_args})
step(${CMAKE_COMMAND} --build ${WORK_DIR}/cmake-build)
# On Windows the package's zt_copy_runtime_dlls put the DLLs beside the program: none is copied
# here, and the program would not start without them.
if(TOOLCHAIN)
    foreach(dll OpenAL32.dll libalut.dll)
        if(NOT EXISTS ${WORK_DIR}/cmake-build/${dll})
            message(FATAL_ERROR "the CMake-built consumer did not get ${dll} beside it")
        endif()
    endforeach()
endif()
step(${EMULATOR} ${WORK_DIR}/cmake-build/zt_consumer${suffix})
if(NOT STEP_OUTPUT STREQUAL expected)
    message(FATAL_ERROR "the CMake-built consumer printed:\n${STEP_OUTPUT}")
endif()

# pkg-config, pointed into the prefix only.
if(TOOLCHAIN)
    set(ENV{PKG_CONFIG_PATH} "")
    set(ENV{PKG_CONFIG_LIBDIR}
        ${prefix}/lib/pkgconfig:${WINDOWS_PREFIX}/lib/pkgconfig:/usr/x86_64-w64-mingw32/lib/pkgconfig)
else()
    set(ENV{PKG_CONFIG_PATH} ${prefix}/lib/pkgconfig)
endif()
step(pkg-config --cflags zt)
string(STRIP "${STEP_OUTPUT}" cflags)
separate_arguments(cflags UNIX_COMMAND "${cflags}")
step(pkg-config --libs zt)
string(STRIP "${STEP_OUTPUT}" libs)
separate_arguments(libs UNIX_COMMAND "${libs}")
separate_arguments(pc_link_flags UNIX_COMMAND "${pc_link_flags}")
step(${CXX} -std=c++17 ${cflags} ${SOURCE_DIR}/examples/consumer/main.cpp -o
     ${WORK_DIR}/pc_consumer ${libs} ${pc_link_flags})
# pkg-config knows nothing of DLLs: the toolkit's folder of them is on the program's search
# path instead, as a developer would put it on PATH.
if(TOOLCHAIN)
    set(ENV{WINEPATH} ${prefix}/bin)
endif()
step(${EMULATOR} ${WORK_DIR}/pc_consumer${suffix})
if(NOT STEP_OUTPUT STREQUAL expected)
    message(FATAL_ERROR "the pkg-config-built consumer printed:\n${STEP_OUTPUT}")
endif()

file(REMOVE_RECURSE ${WORK_DIR})
