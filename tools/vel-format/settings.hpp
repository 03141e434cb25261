// A project's own settings: the .vel-format file of the tree being checked.
#pragma once

#include "arguments.hpp"

#include <map>
#include <string>
#include <vector>

namespace vel_tool {

// What the checks of one PATH operand use: the functions and the style
// checks of its .vel-format file, with those of the command line added.
struct Settings {
    std::vector<FunctionSpec> functions;
    bool style = false;
    std::string file; // the .vel-format file read, or empty
};

// Finds and reads the settings of PATH operands, each .vel-format file once.
class SettingsFinder {
  public:
    explicit SettingsFinder(const Options &options) : options_(options) {}

    // The settings for `operand`: from the .vel-format file in the directory
    // it is or lies in, or in the nearest parent that has one, plus the
    // command line.  A byte-order mark before its first line is skipped.
    // Null, with `error` set ("FILE:LINE: ..." or "FILE: ..."), when that
    // file cannot be read, is no regular file (a directory, a FIFO, a
    // dangling link) or holds a line that is no setting.
    const Settings *find(const std::string &operand, std::string &error);

  private:
    const Options &options_;
    std::map<std::string, Settings> read_; // by the directory searched from
};

} // namespace vel_tool
