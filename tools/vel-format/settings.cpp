/*
 * Works out the settings of an operand by resolving it to a real directory, climbing from there to
 * the nearest .vel-format file, parsing that file and adding the command line's options.
 * Successful results are cached by starting directory, so operands in the same directory share one
 * Settings object. A failed read is not cached.
 */
#include "settings.hpp"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>

namespace vel_tool {

namespace {

// Taking '\r' as blank lets files with CRLF line ends parse like others.
std::string_view trim(std::string_view s) {
    const size_t from = s.find_first_not_of(" \t\r");
    if (from == std::string_view::npos)
        return {};
    const size_t to = s.find_last_not_of(" \t\r");
    return s.substr(from, to - from + 1);
}

// The absolute directory from which a PATH operand's settings are looked for.
std::string start_directory(const std::string &operand) {
    std::string dir = ".";
    struct stat st {};
    if (operand != "-" && stat(operand.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) {
        dir = operand;
    } else if (const size_t slash = operand.rfind('/');
               operand != "-" && slash != std::string::npos) {
        // "src/a.c" gives "src" and "/a.c" gives "/"; a bare name or "-" keeps ".".
        dir = slash == 0 ? "/" : operand.substr(0, slash);
    }
    // The climb in find cuts text at slashes, which needs an absolute path without "..". If
    // resolving fails, the empty result makes find skip the search and use the command line alone.
    const std::unique_ptr<char, decltype(&std::free)> real(realpath(dir.c_str(), nullptr),
                                                           &std::free);
    return real != nullptr ? std::string(real.get()) : std::string();
}

bool read_settings(const std::string &file, Settings &s, std::string &error) {
    std::ifstream in(file);
    if (!in) {
        error = file + ": " + std::strerror(errno);
        return false;
    }
    std::string line;
    // Blank and comment lines are counted too, so errors show the real line number.
    for (size_t number = 1; std::getline(in, line); number++) {
        const std::string_view text = trim(line);
        if (text.empty() || text.front() == '#')
            continue;
        const std::string where = file + ":" + std::to_string(number) + ": ";
        const size_t space = text.find_first_of(" \t");
        const std::string_view key = text.substr(0, space);
        const std::string_view value =
            space == std::string_view::npos ? std::string_view() : trim(text.substr(space));
        if (key == "function") {
            FunctionSpec f;
            std::string why;
            if (!parse_function(value, f, why)) {
                error = where + why;
                return false;
            }
            s.functions.push_back(f);
        } else if (key == "style" && (value == "on" || value == "off")) {
            // The last style line of a file wins.
            s.style = value == "on";
        } else {
            error = where + "not a setting: '" + std::string(text) +
                    "' (settings are 'function NAME[:N]' and 'style on|off')";
            return false;
        }
    }
    return true;
}

} // namespace

const Settings *SettingsFinder::find(const std::string &operand, std::string &error) {
    const std::string from = start_directory(operand);
    if (const auto it = read_.find(from); it != read_.end())
        return &it->second;
    Settings s;
    for (std::string dir = from; !dir.empty();) {
        const std::string file = (dir == "/" ? "" : dir) + "/.vel-format";
        struct stat st {};
        // Anything but a regular file of this name is passed over, and the climb goes on.
        if (stat(file.c_str(), &st) == 0 && S_ISREG(st.st_mode)) {
            if (!read_settings(file, s, error))
                return nullptr;
            s.file = file;
            // Files further up are not merged in.
            break;
        }
        if (dir == "/")
            break;
        const size_t slash = dir.rfind('/');
        // "/a/b" leads to "/a", then "/", where the check above ends the loop.
        dir = slash == 0 ? "/" : dir.substr(0, slash);
    }
    s.functions.insert(s.functions.end(), options_.functions.begin(), options_.functions.end());
    // A "style off" in the file cannot undo style checks asked for on the command line.
    s.style = s.style || options_.style;
    // Map entries stay in place as others are added, so returned pointers remain valid for the
    // finder's lifetime.
    return &read_.emplace(from, std::move(s)).first->second;
}

} // namespace vel_tool
