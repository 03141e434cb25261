# Install rules: the library (shared with its soname links, or static), its
# headers, a pkg-config file, a CMake package exporting vel_format::vel_format,
# the man pages, and the README, the licence and the example programs under
# the doc folder.  The compiler plugins install themselves (tools/*-plugin);
# the pkg-config file and the package say where.
# GNUInstallDirs is included by the top-level CMakeLists.txt.
include(CMakePackageConfigHelpers)

set(VEL_FORMAT_CMAKE_DIR "${CMAKE_INSTALL_LIBDIR}/cmake/vel_format"
    CACHE STRING "Where the CMake package files are installed, under the prefix")

install(TARGETS vel_format EXPORT vel_formatTargets
  LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR} COMPONENT runtime NAMELINK_COMPONENT development
  ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR} COMPONENT development
  RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT runtime)
install(FILES include/vel_format.h include/vel_format.hpp include/vel_format_vocabulary.hpp
              include/vel_format_problems.hpp include/vel_format_grammar.hpp
              include/vel_format_check.hpp include/vel_format_checked.h
              "${VEL_FORMAT_GENERATED_INCLUDE_DIR}/vel_format_version.h"
  DESTINATION ${CMAKE_INSTALL_INCLUDEDIR} COMPONENT development)

# pkg-config: the paths are spelled relative to ${prefix} so that a moved
# prefix keeps working; absolute install dirs are used as they are.
foreach(dir LIBDIR INCLUDEDIR)
  if(IS_ABSOLUTE "${CMAKE_INSTALL_${dir}}")
    set(VEL_FORMAT_PC_${dir} "${CMAKE_INSTALL_${dir}}")
  else()
    set(VEL_FORMAT_PC_${dir} "\${prefix}/${CMAKE_INSTALL_${dir}}")
  endif()
endforeach()
# The plugins' paths, empty for a plugin the build left out.
foreach(compiler IN ITEMS gcc clang)
  string(TOUPPER ${compiler} upper)
  set(VEL_FORMAT_PC_${upper}_PLUGIN "")
  set(VEL_FORMAT_${upper}_PLUGIN_FILE "") # for the CMake package
  set(VEL_FORMAT_${upper}_PLUGIN_FOR "")  # the compiler version it runs in
  if(TARGET vel_format_${compiler}_plugin)
    set(VEL_FORMAT_PC_${upper}_PLUGIN "\${libdir}/vel_format/${compiler}/vel_format.so")
    set(VEL_FORMAT_${upper}_PLUGIN_FILE "${CMAKE_INSTALL_LIBDIR}/vel_format/${compiler}/vel_format.so")
    set(VEL_FORMAT_${upper}_PLUGIN_FOR "${VEL_FORMAT_${upper}_PLUGIN_VERSION}")
  endif()
endforeach()
# The file is written at install time, so that the prefix it names is the one
# installed into, also with `cmake --install ... --prefix DIR`.
install(CODE "
  set(PROJECT_DESCRIPTION [[${PROJECT_DESCRIPTION}]])
  set(PROJECT_VERSION [[${PROJECT_VERSION}]])
  set(VEL_FORMAT_PC_LIBDIR [[${VEL_FORMAT_PC_LIBDIR}]])
  set(VEL_FORMAT_PC_INCLUDEDIR [[${VEL_FORMAT_PC_INCLUDEDIR}]])
  set(VEL_FORMAT_PC_GCC_PLUGIN [[${VEL_FORMAT_PC_GCC_PLUGIN}]])
  set(VEL_FORMAT_PC_CLANG_PLUGIN [[${VEL_FORMAT_PC_CLANG_PLUGIN}]])
  configure_file([[${PROJECT_SOURCE_DIR}/cmake/vel_format.pc.in]]
                 [[${PROJECT_BINARY_DIR}/vel_format.pc]] @ONLY)
  " COMPONENT development)
install(FILES "${PROJECT_BINARY_DIR}/vel_format.pc"
  DESTINATION ${CMAKE_INSTALL_LIBDIR}/pkgconfig COMPONENT development)

# CMake package: find_package(vel_format CONFIG) gives vel_format::vel_format.
install(EXPORT vel_formatTargets NAMESPACE vel_format::
  DESTINATION ${VEL_FORMAT_CMAKE_DIR} COMPONENT development)
configure_package_config_file(cmake/vel_formatConfig.cmake.in
  "${PROJECT_BINARY_DIR}/vel_formatConfig.cmake"
  INSTALL_DESTINATION ${VEL_FORMAT_CMAKE_DIR})
write_basic_package_version_file("${PROJECT_BINARY_DIR}/vel_formatConfigVersion.cmake"
  VERSION ${PROJECT_VERSION} COMPATIBILITY SameMajorVersion)
install(FILES "${PROJECT_BINARY_DIR}/vel_formatConfig.cmake"
              "${PROJECT_BINARY_DIR}/vel_formatConfigVersion.cmake"
  DESTINATION ${VEL_FORMAT_CMAKE_DIR} COMPONENT development)

install(FILES docs/vel_format.3 docs/vel_format.hpp.3 docs/vel_format_check.3
  DESTINATION ${CMAKE_INSTALL_MANDIR}/man3 COMPONENT doc)
install(FILES docs/vel_format_plugin.7 DESTINATION ${CMAKE_INSTALL_MANDIR}/man7 COMPONENT doc)
install(FILES README.md LICENSE DESTINATION ${CMAKE_INSTALL_DOCDIR} COMPONENT doc)
# The example programs that the README and the manual pages name, beside them.
install(FILES examples/first_parse.c examples/first_parse.cpp examples/checked_emit.cpp
              examples/parse_fields.cpp examples/render.c
  DESTINATION ${CMAKE_INSTALL_DOCDIR}/examples COMPONENT doc)
install(FILES examples/hello/hello.c examples/hello/CMakeLists.txt
  DESTINATION ${CMAKE_INSTALL_DOCDIR}/examples/hello COMPONENT doc)
