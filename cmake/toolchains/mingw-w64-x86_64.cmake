# Windows x64 with MinGW-w64 (Debian's g++-mingw-w64-x86-64-posix); the
# executables run under Wine (tools/wine_run.sh), so ctest works as on the host.
# GoogleTest comes from tools/install_deps.sh windows-x64.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR AMD64)

set(MORVENDA_CROSS_TRIPLE x86_64-w64-mingw32)
# The posix thread model: GoogleTest needs std::mutex, which the win32 model
# of this compiler lacks. The program links libwinpthread in statically.
set(CMAKE_C_COMPILER ${MORVENDA_CROSS_TRIPLE}-gcc-posix)
set(CMAKE_CXX_COMPILER ${MORVENDA_CROSS_TRIPLE}-g++-posix)
set(CMAKE_RC_COMPILER ${MORVENDA_CROSS_TRIPLE}-windres)

set(MORVENDA_CROSS_NAME windows-x64)
include(${CMAKE_CURRENT_LIST_DIR}/cross_target.cmake)

# Every executable (test discovery and ctest included) runs under Wine with a
# prefix of its own inside the build folder.
set(CMAKE_CROSSCOMPILING_EMULATOR ${MORVENDA_REPO_DIR}/tools/wine_run.sh
    --prefix ${CMAKE_BINARY_DIR}/wine-prefix)
