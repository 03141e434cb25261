#include "settings.hpp"

#include "input.hpp"
#include "printable.hpp"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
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
        dir = slash == 0 ? "/" : operand.substr(0, slash);
    }
    // A directory that does not exist (that of a file --assume-filename
    // names, not yet saved) is looked for from its nearest parent that does.
    for (;;) {
        const std::unique_ptr<char, decltype(&std::free)> real(realpath(dir.c_str(), nullptr),
                                                               &std::free);
        if (real != nullptr)
            return real.get();
        if (errno != ENOENT || dir == "." || dir == "/")
            return {};
        const size_t slash = dir.rfind('/');
        dir = slash == std::string::npos ? "." : slash == 0 ? "/" : dir.substr(0, slash);
    }
}

// What a file that is not a regular one is, for a message.
const char *kind_of(mode_t mode) {
    if (S_ISDIR(mode))
        return "a directory";
    if (S_ISFIFO(mode))
        return "a FIFO";
    if (S_ISSOCK(mode))
        return "a socket";
    return "a device";
}

// Reads the settings file `file` into `data`.  It must be a regular file or
// a link to one: anything else there is a broken configuration, and
// `error` says what it is.  A FIFO is never opened, nor waited on.
bool read_whole(const std::string &file, std::string &data, std::string &error) {
    const std::string cannot = file + ": cannot be read as settings: ";
    struct stat st {};
    if (stat(file.c_str(), &st) != 0) {
        const int failure = errno;
        char target[4096];
        const ssize_t n = readlink(file.c_str(), target, sizeof target);
        if (failure == ENOENT && n >= 0)
            error = cannot + "it is a symbolic link to '" +
                    printable(std::string_view(target, static_cast<size_t>(n))) +
                    "', which does not exist";
        else
            error = file + ": " + std::strerror(failure);
        return false;
    }
    if (!S_ISREG(st.st_mode)) {
        error = cannot + "it is " + kind_of(st.st_mode);
        return false;
    }
    // Without waiting, should a FIFO have taken the file's place since.
    const int fd = open(file.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        error = file + ": " + std::strerror(errno);
        return false;
    }
    bool ok = fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
    if (!ok)
        error = cannot + "it is " + kind_of(st.st_mode);
    char buffer[4096];
    while (ok) {
        const ssize_t got = read(fd, buffer, sizeof buffer);
        if (got > 0) {
            data.append(buffer, static_cast<size_t>(got));
        } else if (got == 0) {
            break;
        } else if (errno != EINTR) {
            error = file + ": " + std::strerror(errno);
            ok = false;
        }
    }
    close(fd);
    return ok;
}

bool read_settings(const std::string &file, Settings &s, std::string &error) {
    std::string data;
    if (!read_whole(file, data, error))
        return false;
    // An editor's byte-order mark before the first line is no part of it.
    std::string_view rest = std::string_view(data).substr(byte_order_mark_size(data));
    for (size_t number = 1; !rest.empty(); number++) {
        const size_t nl = rest.find('\n');
        const std::string_view line = rest.substr(0, nl);
        rest = nl == std::string_view::npos ? std::string_view() : rest.substr(nl + 1);
        // A '#' at the start of the line or after a blank begins a comment
        // that runs to the line's end.
        size_t hash = line.find('#');
        while (hash != std::string_view::npos && hash > 0 && line[hash - 1] != ' ' &&
               line[hash - 1] != '\t')
            hash = line.find('#', hash + 1);
        const std::string_view text = trim(line.substr(0, hash));
        if (text.empty())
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
            s.style = value == "on";
        } else {
            error = where + "not a setting: '" + printable(text) +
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
        // Whatever stands there under the name is this tree's settings: a
        // directory, a FIFO or a dangling link is reported, not passed over
        // for a parent's file.
        struct stat st {};
        if (lstat(file.c_str(), &st) == 0) {
            if (!read_settings(file, s, error))
                return nullptr;
            s.file = file;
            break;
        }
        if (errno != ENOENT && errno != ENOTDIR) {
            error = file + ": " + std::strerror(errno);
            return nullptr;
        }
        if (dir == "/")
            break;
        const size_t slash = dir.rfind('/');
        dir = slash == 0 ? "/" : dir.substr(0, slash);
    }
    s.functions.insert(s.functions.end(), options_.functions.begin(), options_.functions.end());
    s.style = !options_.no_style && (s.style || options_.style);
    return &read_.emplace(from, std::move(s)).first->second;
}

} // namespace vel_tool
