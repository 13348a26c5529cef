# What both cross toolchains share: the libraries built for the target by
# tools/install_deps.sh under build-deps/<name>, and the search of headers,
# libraries and packages in the target's folders only.
# Set MORVENDA_CROSS_TRIPLE and MORVENDA_CROSS_NAME before including it.
get_filename_component(MORVENDA_REPO_DIR ${CMAKE_CURRENT_LIST_DIR}/../.. ABSOLUTE)
set(MORVENDA_DEPS_PREFIX ${MORVENDA_REPO_DIR}/build-deps/${MORVENDA_CROSS_NAME}
    CACHE PATH "Prefix of the libraries built for this target")

set(CMAKE_FIND_ROOT_PATH /usr/${MORVENDA_CROSS_TRIPLE} ${MORVENDA_DEPS_PREFIX})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
