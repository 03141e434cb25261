# The compiler plugins (tools/gcc-plugin, tools/clang-plugin) need the plugin
# headers of the compiler they run in: gcc 12's (Debian's gcc-12-plugin-dev)
# and clang 14's (libclang-14-dev).  For each, this finds the compiler, its
# version and its headers, and sets VEL_FORMAT_GCC_PLUGIN_SKIP or
# VEL_FORMAT_CLANG_PLUGIN_SKIP to why the plugin is left out, or to nothing
# when it is built; the tests name that reason, as abi_unchanged does.
#
#   VEL_FORMAT_PLUGIN_GCC, _GXX      gcc and g++ the gcc plugin is for
#   VEL_FORMAT_PLUGIN_CLANG, _CLANGXX  clang and clang++ the clang plugin is for
#   VEL_FORMAT_GCC_PLUGIN_INCLUDE    gcc's plugin headers
#   VEL_FORMAT_CLANG_PLUGIN_INCLUDE  clang's (and LLVM's) headers
#   VEL_FORMAT_GCC_PLUGIN_VERSION, VEL_FORMAT_CLANG_PLUGIN_VERSION  12.2.0, 14.0.6
#   VEL_FORMAT_GCC_PLUGIN_DATE       the date gcc's plugin interface carries, 20220819
option(VEL_FORMAT_BUILD_PLUGINS "Build the gcc and clang plugins, each where its headers are found" ON)

set(vel_plugin_gcc_major 12)
set(vel_plugin_clang_major 14)

# The compiler `id` of `lang` that builds this project, else the first of
# `names` on the path.
function(vel_plugin_compiler out lang id)
  if(CMAKE_${lang}_COMPILER_ID STREQUAL "${id}")
    set(${out} "${CMAKE_${lang}_COMPILER}" PARENT_SCOPE)
  else()
    find_program(${out}_FOUND NAMES ${ARGN})
    mark_as_advanced(${out}_FOUND)
    set(${out} "${${out}_FOUND}" PARENT_SCOPE)
  endif()
endfunction()

function(vel_plugin_version out compiler)
  execute_process(COMMAND "${compiler}" -dumpfullversion -dumpversion
    OUTPUT_VARIABLE version OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET RESULT_VARIABLE rc)
  if(NOT rc EQUAL 0)
    set(version "")
  endif()
  set(${out} "${version}" PARENT_SCOPE)
endfunction()

set(VEL_FORMAT_GCC_PLUGIN_SKIP "")
set(VEL_FORMAT_CLANG_PLUGIN_SKIP "")
if(NOT VEL_FORMAT_BUILD_PLUGINS)
  set(VEL_FORMAT_GCC_PLUGIN_SKIP "VEL_FORMAT_BUILD_PLUGINS=OFF: the plugins are not built")
  set(VEL_FORMAT_CLANG_PLUGIN_SKIP "${VEL_FORMAT_GCC_PLUGIN_SKIP}")
elseif(CMAKE_CROSSCOMPILING)
  set(VEL_FORMAT_GCC_PLUGIN_SKIP "cross build: a plugin runs in the compiler of the build machine")
  set(VEL_FORMAT_CLANG_PLUGIN_SKIP "${VEL_FORMAT_GCC_PLUGIN_SKIP}")
endif()

if(VEL_FORMAT_GCC_PLUGIN_SKIP STREQUAL "")
  vel_plugin_compiler(VEL_FORMAT_PLUGIN_GCC C GNU gcc-${vel_plugin_gcc_major} gcc)
  vel_plugin_compiler(VEL_FORMAT_PLUGIN_GXX CXX GNU g++-${vel_plugin_gcc_major} g++)
  if(NOT VEL_FORMAT_PLUGIN_GCC OR NOT VEL_FORMAT_PLUGIN_GXX)
    set(VEL_FORMAT_GCC_PLUGIN_SKIP "needs gcc ${vel_plugin_gcc_major} and g++: apt-get install g++-${vel_plugin_gcc_major}")
  else()
    vel_plugin_version(VEL_FORMAT_GCC_PLUGIN_VERSION "${VEL_FORMAT_PLUGIN_GCC}")
    execute_process(COMMAND "${VEL_FORMAT_PLUGIN_GCC}" -print-file-name=plugin
      OUTPUT_VARIABLE vel_gcc_plugin_dir OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
    set(VEL_FORMAT_GCC_PLUGIN_INCLUDE "${vel_gcc_plugin_dir}/include")
    if(NOT VEL_FORMAT_GCC_PLUGIN_VERSION MATCHES "^${vel_plugin_gcc_major}\\.")
      set(VEL_FORMAT_GCC_PLUGIN_SKIP "gcc ${VEL_FORMAT_GCC_PLUGIN_VERSION}: the plugin is written for gcc ${vel_plugin_gcc_major}")
    elseif(NOT EXISTS "${VEL_FORMAT_GCC_PLUGIN_INCLUDE}/gcc-plugin.h")
      set(VEL_FORMAT_GCC_PLUGIN_SKIP "needs the gcc plugin headers: apt-get install gcc-${vel_plugin_gcc_major}-plugin-dev")
    else()
      file(STRINGS "${VEL_FORMAT_GCC_PLUGIN_INCLUDE}/plugin-version.h" vel_gcc_datestamp
           REGEX "datestamp\\[\\] = ")
      string(REGEX MATCH "\"([0-9]*)\"" vel_gcc_datestamp "${vel_gcc_datestamp}")
      set(VEL_FORMAT_GCC_PLUGIN_DATE "${CMAKE_MATCH_1}")
    endif()
  endif()
endif()

if(VEL_FORMAT_CLANG_PLUGIN_SKIP STREQUAL "")
  vel_plugin_compiler(VEL_FORMAT_PLUGIN_CLANG C Clang clang-${vel_plugin_clang_major} clang)
  vel_plugin_compiler(VEL_FORMAT_PLUGIN_CLANGXX CXX Clang clang++-${vel_plugin_clang_major} clang++)
  if(NOT VEL_FORMAT_PLUGIN_CLANG OR NOT VEL_FORMAT_PLUGIN_CLANGXX)
    set(VEL_FORMAT_CLANG_PLUGIN_SKIP "needs clang ${vel_plugin_clang_major}: apt-get install clang-${vel_plugin_clang_major}")
  else()
    vel_plugin_version(VEL_FORMAT_CLANG_PLUGIN_VERSION "${VEL_FORMAT_PLUGIN_CLANG}")
    # Debian keeps clang's headers beside its binary: /usr/lib/llvm-14/include.
    get_filename_component(vel_clang_bin "${VEL_FORMAT_PLUGIN_CLANG}" REALPATH)
    get_filename_component(vel_clang_bin "${vel_clang_bin}" DIRECTORY)
    get_filename_component(VEL_FORMAT_CLANG_PLUGIN_INCLUDE "${vel_clang_bin}/../include" ABSOLUTE)
    set(vel_clang_version_inc "${VEL_FORMAT_CLANG_PLUGIN_INCLUDE}/clang/Basic/Version.inc")
    if(NOT VEL_FORMAT_CLANG_PLUGIN_VERSION MATCHES "^${vel_plugin_clang_major}\\.")
      set(VEL_FORMAT_CLANG_PLUGIN_SKIP "clang ${VEL_FORMAT_CLANG_PLUGIN_VERSION}: the plugin is written for clang ${vel_plugin_clang_major}")
    elseif(NOT EXISTS "${VEL_FORMAT_CLANG_PLUGIN_INCLUDE}/clang/Frontend/FrontendPluginRegistry.h"
           OR NOT EXISTS "${vel_clang_version_inc}")
      set(VEL_FORMAT_CLANG_PLUGIN_SKIP "needs the clang plugin headers: apt-get install libclang-${vel_plugin_clang_major}-dev")
    else()
      file(STRINGS "${vel_clang_version_inc}" vel_clang_headers_version REGEX "define CLANG_VERSION_STRING")
      if(NOT vel_clang_headers_version MATCHES "\"${VEL_FORMAT_CLANG_PLUGIN_VERSION}\"")
        set(VEL_FORMAT_CLANG_PLUGIN_SKIP "the clang headers in ${VEL_FORMAT_CLANG_PLUGIN_INCLUDE} are not those of clang ${VEL_FORMAT_CLANG_PLUGIN_VERSION}")
      endif()
    endif()
  endif()
endif()

foreach(vel_plugin IN ITEMS GCC CLANG)
  if(NOT VEL_FORMAT_${vel_plugin}_PLUGIN_SKIP STREQUAL "" AND VEL_FORMAT_BUILD_PLUGINS
     AND NOT CMAKE_CROSSCOMPILING)
    string(TOLOWER "${vel_plugin}" vel_plugin_name)
    message(NOTICE "The ${vel_plugin_name} plugin is left out: ${VEL_FORMAT_${vel_plugin}_PLUGIN_SKIP}")
  endif()
endforeach()

# A plugin runs inside the compiler: position-independent code that hides
# everything but what the compiler looks up, without RTTI (neither compiler
# is built with it), and without sanitizers, whose runtimes the compiler
# does not load (a sanitizer build still checks the plugins this way).
function(vel_format_plugin_flags target)
  set_target_properties(${target} PROPERTIES POSITION_INDEPENDENT_CODE ON
    CXX_VISIBILITY_PRESET hidden VISIBILITY_INLINES_HIDDEN ON)
  target_compile_options(${target} PRIVATE -fno-rtti)
  if(NOT VEL_FORMAT_SANITIZE STREQUAL "")
    target_compile_options(${target} PRIVATE -fno-sanitize=all)
    target_link_options(${target} PRIVATE -fno-sanitize=all)
  endif()
endfunction()
