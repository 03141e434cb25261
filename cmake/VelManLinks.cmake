# Every exported name gets a manual page of its own that points at
# vel_format(3) (a ".so" link page), so that `man vel_parse_fields` finds the
# page.  The names come from the version script, the one list of what the
# library exports.
file(STRINGS "${PROJECT_SOURCE_DIR}/src/vel_format.map" vel_map_lines REGEX "^[ \t]*vel_[a-z0-9_]+;")
set(VEL_FORMAT_EXPORTED_NAMES "")
foreach(line IN LISTS vel_map_lines)
  string(REGEX REPLACE "^[ \t]*(vel_[a-z0-9_]+);.*" "\\1" name "${line}")
  list(APPEND VEL_FORMAT_EXPORTED_NAMES "${name}")
endforeach()
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${PROJECT_SOURCE_DIR}/src/vel_format.map")

set(vel_man_links "")
foreach(name IN LISTS VEL_FORMAT_EXPORTED_NAMES)
  set(link "${PROJECT_BINARY_DIR}/man3/${name}.3")
  file(CONFIGURE OUTPUT "${link}" CONTENT ".so man3/vel_format.3\n")
  list(APPEND vel_man_links "${link}")
endforeach()
install(FILES ${vel_man_links} DESTINATION ${CMAKE_INSTALL_MANDIR}/man3 COMPONENT doc)
