// Reading inputs and walking directories, with the system's reasons on failure.
#pragma once

#include <functional>
#include <string>
#include <vector>

namespace vel_tool {

// Reads a whole file, or standard input for "-", into `data`, which is sized
// once from the file's size where it has one.  Reading stops at the first
// zero byte: a file that holds one is no text (a device, an image) and could
// be endless.  On failure returns false with `error` set to the system's
// reason; `zero` is set to the zero byte's offset, or to SIZE_MAX when there
// was none.  `sized`, when given, is told the size the file will take (0 when
// it is no regular file) before room for it is taken.
bool read_file(const std::string &path, std::string &data, size_t &zero, std::string &error,
               const std::function<void(size_t)> &sized = {});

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
