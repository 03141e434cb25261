// The command line of vel-format.
#pragma once

#include "source_scanner.hpp"

#include <string>
#include <string_view>
#include <vector>

namespace vel_tool {

enum class Command { none, inspect, check };
enum class OutputFormat { gcc, json, sarif };
enum class ColorMode { automatic, always, never };

struct Options {
    Command command = Command::none;
    bool help = false;
    bool version = false;
    bool check = false;        // inspect --check
    bool style = false;        // --style (implies the checks for inspect)
    bool no_style = false;     // --no-style, given after any --style: no style checks
    bool json_records = false; // --json-records (formerly --json): one object per string
    bool werror = false;       // check --werror
    bool verbose = false;      // check --verbose
    unsigned jobs = 0; // check -j N: files checked at once; 0 (the default) one per processor
    OutputFormat format = OutputFormat::gcc;
    ColorMode color = ColorMode::automatic;
    // check --assume-filename=PATH: the name of what standard input holds,
    // shown for it and telling its language; empty for none.
    std::string assume_filename;
    std::vector<FunctionSpec> functions;
    std::vector<std::string> operands; // format strings or paths
};

// Reads "NAME" or "NAME:N" (N from 1) as given to --function or in a
// .vel-format file; on an error returns false with `error` set.
bool parse_function(std::string_view text, FunctionSpec &f, std::string &error);

// Fills `options` from argv.  On a usage error returns false with `error` set
// to a message without the program name.
bool parse_arguments(int argc, char **argv, Options &options, std::string &error);

// The texts of --help.
const char *main_help();
const char *inspect_help();
const char *check_help();

} // namespace vel_tool
