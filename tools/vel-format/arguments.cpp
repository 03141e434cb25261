/*
 * Turns argv into an Options and holds the help texts. parse_arguments takes the command from the
 * first argument, then walks the rest once: flags are stored directly, operands are collected, and
 * an option of check with a long name and a value goes through a table, where option_value obtains
 * the text and the setter beside the name validates and stores it. Rules about combinations are
 * tested after the walk, so they do not depend on the order of the options. The first fault ends
 * the parse with false and a message in `error`, and the Options may then be partly filled.
 */
#include "arguments.hpp"

#include "function_specs.hpp"
#include "printable.hpp"

#include <algorithm>
#include <cstdlib>
#include <string_view>

namespace vel_tool {

namespace {

// A whole number from 0 to 9999, written in at most four decimal digits.
bool small_number(std::string_view digits, unsigned &n) {
    // `n` is written only on success, so a caller may pass a field that already holds a default.
    // The loop does not stop at a bad character; it only clears `ok`, and the useless value is
    // dropped at the end.
    unsigned value = 0;
    // The length is limited, not just the value: "0042" gives 42, but "00001" is refused for its
    // five digits.
    bool ok = !digits.empty() && digits.size() <= 4;
    for (const char c : digits) {
        ok = ok && c >= '0' && c <= '9';
        // For a character below '0' the cast wraps around, which is well defined for unsigned, as
        // is overflow on a long text; `ok` is already false in both cases.
        value = value * 10 + static_cast<unsigned>(c - '0');
    }
    if (ok)
        n = value;
    return ok;
}

} // namespace

// Adds the option name and the text at fault to the reason that read_function_spec gives. The text
// passes through printable() because it is repeated in a message.
bool parse_function(std::string_view text, FunctionSpec &f, std::string &error) {
    std::string problem;
    if (!read_function_spec(text, f.name, f.argument, problem)) {
        error = "--function '" + printable(text) + "': " + problem;
        return false;
    }
    return true;
}

namespace {

// Splits "--name=value" and takes the value of "--name value" from the next
// argument.
bool option_value(std::string_view arg, std::string_view name, int argc, char **argv, int &i,
                  std::string &value, bool &matched, std::string &error) {
    // There are three outcomes: true with `matched` false means the argument is not this option
    // and the next name may be tried; true with `matched` true means `value` is set; false means
    // the option is this one but its value is missing.
    matched = false;
    if (!arg.starts_with(name))
        return true;
    const std::string_view rest = arg.substr(name.size());
    // A longer word that merely begins with the name is not a match: "--formats" leaves "s" after
    // "--format", which is neither empty nor led by '='.
    if (!rest.empty() && rest[0] != '=')
        return true;
    matched = true;
    if (!rest.empty()) {
        // Only the first '=' is removed, so "--name=a=b" gives "a=b". "--name=" counts as a match
        // with an empty value, which is left to the setter to accept or refuse.
        value = std::string(rest.substr(1));
        return true;
    }
    if (i + 1 >= argc) {
        error = "option '" + std::string(name) + "' needs a value";
        return false;
    }
    // Moving `i`, which is the caller's loop index, keeps the value from being read again as an
    // operand or option. The next argument is taken whatever it looks like: in "--format --style"
    // the value is "--style", which set_format then refuses.
    value = argv[++i];
    return true;
}

// Unlike the other setters, which overwrite, this one appends, so each --function given adds to
// the list. Parsing into a local keeps a half-read spec out of the list.
bool set_function(const std::string &value, Options &o, std::string &error) {
    FunctionSpec f;
    if (!parse_function(value, f, error))
        return false;
    o.functions.push_back(f);
    return true;
}

// The names are compared exactly, so "JSON" or an empty value is an error. When the option is
// repeated, the last one counts.
bool set_format(const std::string &value, Options &o, std::string &error) {
    if (value == "gcc")
        o.format = OutputFormat::gcc;
    else if (value == "json")
        o.format = OutputFormat::json;
    else if (value == "sarif")
        o.format = OutputFormat::sarif;
    else {
        error = "--format takes gcc, json or sarif, not '" + printable(value) + "'";
        return false;
    }
    return true;
}

bool set_color(const std::string &value, Options &o, std::string &error) {
    if (value == "auto")
        o.color = ColorMode::automatic;
    else if (value == "always")
        o.color = ColorMode::always;
    else if (value == "never")
        o.color = ColorMode::never;
    else {
        error = "--color takes auto, always or never, not '" + printable(value) + "'";
        return false;
    }
    return true;
}

// 0, as make-like tools take it, is one job per processor, as without -j.
bool set_jobs(const std::string &value, Options &o, std::string &error) {
    // o.jobs can be passed straight in because small_number leaves it alone on failure. An empty
    // value, as from "--jobs=", is refused there too.
    if (!small_number(value, o.jobs)) {
        error = "--jobs takes a whole number from 1 to 9999, or 0 for one per processor, not '" +
                printable(value) + "'";
        return false;
    }
    return true;
}

bool set_assume_filename(const std::string &value, Options &o, std::string &error) {
    // An empty name could not be told from the option not being given, since an empty
    // assume_filename means none. "-" is the operand that stands for standard input itself, not a
    // file name.
    if (value.empty() || value == "-") {
        error = "--assume-filename takes the path of a file, not '" + printable(value) + "'";
        return false;
    }
    o.assume_filename = value;
    return true;
}

// The options of `check` that take a value, as "--name=value" or
// "--name value".
struct ValueOption {
    // The full option with its dashes but without '=', as option_value compares it with the start
    // of the argument.
    std::string_view name;
    // Called only once a value has been obtained; returns false with `error` set when the value is
    // not acceptable.
    bool (*apply)(const std::string &value, Options &o, std::string &error);
};

// A new option of check with a value needs a setter and a row here, and a line in check_help. The
// order of the rows does not matter, because option_value matches whole names only.
constexpr ValueOption value_options[] = {
    {"--function", set_function},
    {"--format", set_format},
    {"--color", set_color},
    {"--jobs", set_jobs},
    {"--assume-filename", set_assume_filename},
};

} // namespace

// The command is recognised only as the first argument. In "--help check" the word "check" becomes
// an operand and the command stays none, which is accepted because help was asked for.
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
            // Returns at once, so whatever follows "help" is neither read nor checked.
            o.help = true;
            return true;
        }
    }
    bool options_done = false;
    for (; i < argc; i++) {
        const std::string_view arg = argv[i];
        // A lone "-" is an operand, and so is an empty argument. After "--" everything is:
        // "inspect -- --x" has the operand "--x", and a second "--" is an operand as well.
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
        // Without a command only the options handled above are known. In "foo --style" this is
        // therefore the error reported, before "foo" can be named as an unknown command.
        if (o.command == Command::none) {
            error = "unknown option '" + printable(arg) + "'";
            return false;
        }
        // The last of --style and --no-style counts; --no-style also turns
        // off the style checks that a .vel-format turns on.
        if (arg == "--style" || arg == "--no-style") {
            o.style = arg == "--style";
            // Both fields stay false when neither option is given, which keeps "not asked for"
            // distinct from "turned off". Once either is given, exactly one of them is true.
            o.no_style = !o.style;
            continue;
        }
        // --json is the former name of --json-records.
        if (arg == "--json-records" || arg == "--json") {
            o.json_records = true;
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
            // "-j=4" is kept out of this branch and, as no name in the table fits it, ends as an
            // unknown option. "-j4" gives "4", and "-j 4" takes the next argument.
            if (arg == "-j" || (arg.starts_with("-j") && !arg.starts_with("-j="))) {
                // -j N and -jN, as make takes them.
                std::string value(arg.substr(2));
                if (value.empty()) {
                    if (i + 1 >= argc) {
                        error = "option '-j' needs a value";
                        return false;
                    }
                    value = argv[++i];
                }
                if (!set_jobs(value, o, error))
                    return false;
                continue;
            }
            bool matched = false;
            for (const ValueOption &v : value_options) {
                std::string value;
                if (!option_value(arg, v.name, argc, argv, i, value, matched, error))
                    return false;
                if (matched) {
                    if (!v.apply(value, o, error))
                        return false;
                    // Leaving the loop here matters: option_value clears `matched` on entry, so
                    // trying another name would make an option already applied look unknown.
                    break;
                }
            }
            if (matched)
                continue;
        }
        error = "unknown option '" + printable(arg) + "'";
        return false;
    }
    // Help and version need no command or operands, so the checks below are passed over. An
    // unknown option anywhere in the walk has already failed by now, even after --help.
    if (o.help || o.version)
        return true;
    // The first operand is taken to be the mistyped command: "chekc a.c" reports 'chekc'.
    if (o.command == Command::none) {
        error = o.operands.empty() ? "no command given"
                                   : "unknown command '" + printable(o.operands.front()) + "'";
        return false;
    }
    // Only check accepts --format, so this cannot arise for inspect. An explicit --format=gcc is
    // the same as the default and passes.
    if (o.json_records && o.format != OutputFormat::gcc) {
        error = "--json-records gives one object per string and cannot be combined with "
                "--format=json or --format=sarif";
        return false;
    }
    if (o.operands.empty()) {
        error = o.command == Command::inspect ? "inspect needs at least one FORMAT"
                                              : "check needs at least one PATH";
        return false;
    }
    // Tested after the walk so that "-" may stand before or after the option.
    if (!o.assume_filename.empty() &&
        std::find(o.operands.begin(), o.operands.end(), "-") == o.operands.end()) {
        error = "--assume-filename names what standard input holds, but no PATH is '-'";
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

// Backslashes are doubled here so that the user sees the escapes as typed: "\\n" in this text
// prints as \n instead of breaking the line.
const char *inspect_help() {
    return "Usage: vel-format inspect [--check] [--style] [--json-records] FORMAT...\n"
           "Parse each FORMAT and print its records and spec records.\n"
           "C escapes in FORMAT (\\n, \\t, \\\\, \\\", octal, \\x, \\u) are decoded.\n"
           "\n"
           "  --check         run the field checks\n"
           "  --style         also run the name style checks (implies --check)\n"
           "  --no-style      do not (the last of --style and --no-style counts)\n"
           "  --json-records  print one JSON object per string, with its records,\n"
           "                  instead of a table (--json is its former name)\n"
           "\n"
           "Diagnostics go to standard error as 'error: ...' and 'warning: ...'.\n"
           "Exit status: 0 every string parsed, 1 one failed, 2 usage or write error.\n";
}

// The defaults named here (gcc, auto, 0 jobs) are repeated from the initialisers in Options and
// must be changed together with them. Options with a value are listed as "--name=value", though
// option_value takes the value as a separate argument too.
const char *check_help() {
    return "Usage: vel-format check [OPTION]... PATH...\n"
           "Check every format string in the files given ('-' reads standard input;\n"
           "a directory is walked for C/C++ sources and .fmt files).\n"
           "Text files hold one format string per line, with C escapes; empty lines\n"
           "and lines starting with '#' are skipped.  A .vel-format file in the\n"
           "directory of a PATH or above it names functions ('function NAME[:N]') and\n"
           "the style checks ('style on'), one a line; '#' begins a comment.\n"
           "In a comment (not in a string), 'vel-format: ignore' suppresses the\n"
           "diagnostics of its own line and 'vel-format: ignore-next-line' those of the\n"
           "line after it; with a list, as 'vel-format: ignore[RULE,...]', only those of\n"
           "the rules named.  A malformed marker suppresses nothing and draws a warning\n"
           "[suppression].\n"
           "\n"
           "  --function NAME[:N]  check the calls of NAME (or ns::NAME) in C/C++ sources:\n"
           "                       argument N (from 1), or the first that can be a\n"
           "                       format string; repeatable, added to the functions\n"
           "                       of a .vel-format file\n"
           "  --style              also run the name style checks\n"
           "  --no-style           do not, even where a .vel-format says 'style on'\n"
           "  --werror             treat warnings as errors for the exit status\n"
           "  --format=FORMAT      the diagnostics as gcc (default), json (JSON Lines)\n"
           "                       or sarif (SARIF 2.1.0)\n"
           "  --json-records       one JSON object per string, with its records and\n"
           "                       diagnostics (--json is its former name)\n"
           "  --color=WHEN         auto (default), always or never\n"
           "  --verbose            say which calls were passed over and why, and count\n"
           "                       the diagnostics suppressed\n"
           "  -j, --jobs=N         check N files at once; 0 (the default) for one per\n"
           "                       processor\n"
           "  --assume-filename=FILE\n"
           "                       read standard input ('-') as the file FILE: its\n"
           "                       name says whether it is a C/C++ source, it is\n"
           "                       shown in the diagnostics, and its .vel-format applies\n"
           "\n"
           "Exit status: 0 no error, 1 an error (or a warning with --werror),\n"
           "2 usage or I/O error.\n";
}

} // namespace vel_tool
