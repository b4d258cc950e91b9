# What a cross build takes from the build machine: the header-only JSON
# library, GoogleTest's sources and a native copy of the asset generator.
# Debian packages none of these for mingw.

# nlohmann-json: an include folder holding only the `nlohmann` directory, so
# the target compiler never sees the host's C library headers in /usr/include.
find_path(FENMOR_NLOHMANN_HEADERS nlohmann/json.hpp
  PATHS /usr/include /usr/local/include NO_DEFAULT_PATH NO_CMAKE_FIND_ROOT_PATH)
if(NOT FENMOR_NLOHMANN_HEADERS)
  message(FATAL_ERROR "nlohmann/json.hpp not found (Debian package nlohmann-json3-dev)")
endif()
set(nlohmann_include "${CMAKE_BINARY_DIR}/nlohmann-include")
file(MAKE_DIRECTORY "${nlohmann_include}")
file(CREATE_LINK "${FENMOR_NLOHMANN_HEADERS}/nlohmann" "${nlohmann_include}/nlohmann" SYMBOLIC)
add_library(nlohmann_json::nlohmann_json INTERFACE IMPORTED)
set_target_properties(nlohmann_json::nlohmann_json PROPERTIES INTERFACE_INCLUDE_DIRECTORIES "${nlohmann_include}")

# GoogleTest built from Debian's sources with the cross compiler.
if(FENMOR_BUILD_TESTS)
  set(FENMOR_GTEST_SOURCE /usr/src/googletest CACHE PATH "GoogleTest sources (Debian package libgtest-dev)")
  set(BUILD_GMOCK OFF CACHE BOOL "" FORCE)
  set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
  add_subdirectory("${FENMOR_GTEST_SOURCE}" "${CMAKE_BINARY_DIR}/googletest" EXCLUDE_FROM_ALL SYSTEM)
  if(NOT TARGET GTest::gtest_main)
    add_library(GTest::gtest_main ALIAS gtest_main)
  endif()
endif()

# The asset generator for the build machine, configured without the toolchain.
include(ExternalProject)
set(host_tools_dir "${CMAKE_BINARY_DIR}/host-tools")
ExternalProject_Add(host_tools
  SOURCE_DIR "${CMAKE_CURRENT_SOURCE_DIR}/tools"
  BINARY_DIR "${host_tools_dir}"
  CMAKE_ARGS -DCMAKE_BUILD_TYPE=Release
  INSTALL_COMMAND ""
  BUILD_ALWAYS ON
  BUILD_BYPRODUCTS "${host_tools_dir}/embed_assets")
set(FENMOR_EMBED_ASSETS "${host_tools_dir}/embed_assets")
