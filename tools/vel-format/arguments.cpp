#include "arguments.hpp"

#include <cstdlib>
#include <string_view>

namespace vel_tool {

namespace {

bool is_identifier(std::string_view s) {
    if (s.empty() || (s[0] >= '0' && s[0] <= '9'))
        return false;
    for (const char c : s) {
        if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
              c == '_' || c == '$'))
            return false;
    }
    return true;
}

bool parse_function(std::string_view text, FunctionSpec &f, std::string &error) {
    const size_t colon = text.rfind(':');
    f.name = std::string(text.substr(0, colon));
    f.argument = 0;
    if (colon != std::string_view::npos) {
        const std::string_view digits = text.substr(colon + 1);
        unsigned long n = 0;
        bool ok = !digits.empty() && digits.size() <= 4;
        for (const char c : digits) {
            ok = ok && c >= '0' && c <= '9';
            n = n * 10 + static_cast<unsigned long>(c - '0');
        }
        if (!ok || n == 0) {
            error = "--function '" + std::string(text) +
                    "': the argument number must be a whole number from 1";
            return false;
        }
        f.argument = static_cast<unsigned>(n);
    }
    if (!is_identifier(f.name)) {
        error = "--function '" + std::string(text) + "': '" + f.name + "' is not a function name";
        return false;
    }
    return true;
}

// Splits "--name=value" and takes the value of "--name value" from the next
// argument.
bool option_value(std::string_view arg, std::string_view name, int argc, char **argv, int &i,
                  std::string &value, bool &matched, std::string &error) {
    matched = false;
    if (!arg.starts_with(name))
        return true;
    const std::string_view rest = arg.substr(name.size());
    if (!rest.empty() && rest[0] != '=')
        return true;
    matched = true;
    if (!rest.empty()) {
        value = std::string(rest.substr(1));
        return true;
    }
    if (i + 1 >= argc) {
        error = "option '" + std::string(name) + "' needs a value";
        return false;
    }
    value = argv[++i];
    return true;
}

} // namespace

bool parse_arguments(int argc, char **argv, Options &o, std::string &error) {
    int i = 1;
    if (i < argc) {
        const std::string_view first = argv[i];
        if (first == "inspect") {
            o.command = Command::inspect;
            i++;
        } else if (first == "check") {
            o.command = Command::check;
            i++;
        } else if (first == "help") {
            o.help = true;
            return true;
        }
    }
    bool options_done = false;
    for (; i < argc; i++) {
        const std::string_view arg = argv[i];
        if (options_done || arg == "-" || !arg.starts_with("-")) {
            o.operands.emplace_back(arg);
            continue;
        }
        if (arg == "--") {
            options_done = true;
            continue;
        }
        if (arg == "--help" || arg == "-h") {
            o.help = true;
            continue;
        }
        if (arg == "--version") {
            o.version = true;
            continue;
        }
        if (o.command == Command::none) {
            error = "unknown option '" + std::string(arg) + "'";
            return false;
        }
        if (arg == "--style") {
            o.style = true;
            continue;
        }
        if (arg == "--json") {
            o.json = true;
            continue;
        }
        if (o.command == Command::inspect && arg == "--check") {
            o.check = true;
            continue;
        }
        if (o.command == Command::check) {
            if (arg == "--werror") {
                o.werror = true;
                continue;
            }
            if (arg == "--verbose" || arg == "-v") {
                o.verbose = true;
                continue;
            }
            std::string value;
            bool matched = false;
            if (!option_value(arg, "--function", argc, argv, i, value, matched, error))
                return false;
            if (matched) {
                FunctionSpec f;
                if (!parse_function(value, f, error))
                    return false;
                o.functions.push_back(f);
                continue;
            }
            if (!option_value(arg, "--format", argc, argv, i, value, matched, error))
                return false;
            if (matched) {
                if (value == "gcc")
                    o.format = OutputFormat::gcc;
                else if (value == "json")
                    o.format = OutputFormat::json;
                else if (value == "sarif")
                    o.format = OutputFormat::sarif;
                else {
                    error = "--format takes gcc, json or sarif, not '" + value + "'";
                    return false;
                }
                continue;
            }
            if (!option_value(arg, "--color", argc, argv, i, value, matched, error))
                return false;
            if (matched) {
                if (value == "auto")
                    o.color = ColorMode::automatic;
                else if (value == "always")
                    o.color = ColorMode::always;
                else if (value == "never")
                    o.color = ColorMode::never;
                else {
                    error = "--color takes auto, always or never, not '" + value + "'";
                    return false;
                }
                continue;
            }
        }
        error = "unknown option '" + std::string(arg) + "'";
        return false;
    }
    if (o.help || o.version)
        return true;
    if (o.command == Command::none) {
        error = o.operands.empty() ? "no command given"
                                   : "unknown command '" + o.operands.front() + "'";
        return false;
    }
    if (o.json && o.format != OutputFormat::gcc) {
        error = "--json gives one object per string and cannot be combined with --format";
        return false;
    }
    if (o.operands.empty()) {
        error = o.command == Command::inspect ? "inspect needs at least one FORMAT"
                                              : "check needs at least one PATH";
        return false;
    }
    return true;
}

const char *main_help() {
    return "Usage: vel-format COMMAND [OPTION]... ARG...\n"
           "Parse and check format strings of the vel format language.\n"
           "\n"
           "Commands:\n"
           "  inspect   print the records of format strings given as arguments\n"
           "  check     lint the format strings found in text files and C/C++ sources\n"
           "\n"
           "  --help     show this help ('vel-format COMMAND --help' for a command)\n"
           "  --version  show the version\n"
           "\n"
           "Exit status: 0 success, 1 a string failed or was at fault, 2 usage or I/O error.\n";
}

const char *inspect_help() {
    return "Usage: vel-format inspect [--check] [--style] [--json] FORMAT...\n"
           "Parse each FORMAT and print its records and spec records.\n"
           "C escapes in FORMAT (\\n, \\t, \\\\, \\\", octal, \\x, \\u) are decoded.\n"
           "\n"
           "  --check   run the field checks\n"
           "  --style   also run the name style checks (implies --check)\n"
           "  --json    print one JSON object per string instead of a table\n"
           "\n"
           "Diagnostics go to standard error as 'error: ...' and 'warning: ...'.\n"
           "Exit status: 0 every string parsed, 1 one failed, 2 usage or write error.\n";
}

const char *check_help() {
    return "Usage: vel-format check [OPTION]... PATH...\n"
           "Check every format string in the files given ('-' reads standard input;\n"
           "a directory is walked for C/C++ sources and .fmt files).\n"
           "Text files hold one format string per line, with C escapes; blank lines\n"
           "and lines starting with '#' are skipped.\n"
           "\n"
           "  --function NAME[:N]  check the calls of NAME in C/C++ sources: argument N\n"
           "                       (from 1), or the first that begins with a string\n"
           "                       literal; repeatable, required for C/C++ sources\n"
           "  --style              also run the name style checks\n"
           "  --werror             treat warnings as errors for the exit status\n"
           "  --format=FORMAT      gcc (default), json (JSON Lines) or sarif (SARIF 2.1.0)\n"
           "  --json               one JSON object per string, with its records\n"
           "  --color=WHEN         auto (default), always or never\n"
           "  --verbose            say which calls were passed over and why\n"
           "\n"
           "Exit status: 0 no error, 1 an error (or a warning with --werror),\n"
           "2 usage or I/O error.\n";
}

} // namespace vel_tool
