#include "source_positions.hpp"

#include <cstring>

namespace vel_gcc {

location_t location_at(location_t near, const char *file, int line, int column) {
    const line_map_ordinary *map = nullptr;
    linemap_resolve_location(line_table, near, LRK_SPELLING_LOCATION, &map);
    if (map == nullptr || line < 1 || column < 1 ||
        ORDINARY_MAP_STARTING_LINE_NUMBER(map) > static_cast<linenum_type>(line))
        return UNKNOWN_LOCATION;
    const location_t loc = linemap_position_for_line_and_column(
        line_table, map, static_cast<linenum_type>(line), static_cast<unsigned>(column));
    // The map may end before that line (an #include, a #line), or have no
    // room for that column.
    const expanded_location e = expand_location(loc);
    if (e.file == nullptr || std::strcmp(e.file, file) != 0 || e.line != line || e.column != column)
        return UNKNOWN_LOCATION;
    return loc;
}

} // namespace vel_gcc
