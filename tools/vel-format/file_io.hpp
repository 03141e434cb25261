// Reading inputs and walking directories, with the system's reasons on failure.
#pragma once

#include <string>
#include <vector>

namespace vel_tool {

// Reads a whole file, or standard input for "-".  On failure returns false
// with `error` set to the system's reason.
bool read_file(const std::string &path, std::string &data, std::string &error);

struct PathEntry {
    std::string path;
    std::string error; // empty, or why the path cannot be used
};

// The files to check for one PATH operand: the path itself when it is not a
// directory, or, for a directory, the C/C++ sources and .fmt files below it in
// name order, hidden entries (names starting with '.') left out.  Entries that
// cannot be listed come with their error.
std::vector<PathEntry> expand_path(const std::string &path);

} // namespace vel_tool
