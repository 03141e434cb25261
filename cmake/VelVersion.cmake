# The version macros of vel_format.h come from the version in project(), the
# one place that holds it: vel_format_version.h is generated into the build
# tree, found there through the library's include path, and installed beside
# vel_format.h.
if(PROJECT_VERSION_MINOR GREATER 99 OR PROJECT_VERSION_PATCH GREATER 99)
  message(FATAL_ERROR "VEL_FORMAT_VERSION has two digits for the minor and patch numbers; "
                      "${PROJECT_VERSION} does not fit")
endif()
set(VEL_FORMAT_GENERATED_INCLUDE_DIR "${PROJECT_BINARY_DIR}/include")
configure_file(cmake/vel_format_version.h.in
  "${VEL_FORMAT_GENERATED_INCLUDE_DIR}/vel_format_version.h" @ONLY)
target_include_directories(vel_format PUBLIC $<BUILD_INTERFACE:${VEL_FORMAT_GENERATED_INCLUDE_DIR}>)
