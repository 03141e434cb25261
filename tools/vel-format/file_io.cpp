#include "file_io.hpp"

#include "source_scanner.hpp"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <functional>
#include <set>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace vel_tool {

namespace {

bool wanted_in_directory(const std::string &name) {
    return is_source_path(name) || (name.size() > 4 && name.ends_with(".fmt"));
}

// A directory being walked, and the directories that lead to it: a symbolic
// link met on the way may point back at any of them.
struct WalkedDirectory {
    const std::string &path;
    dev_t device;
    ino_t inode;
    const WalkedDirectory *parent;
};

const WalkedDirectory *find_ancestor(const WalkedDirectory *dir, const struct stat &st) {
    for (; dir != nullptr; dir = dir->parent) {
        if (dir->device == st.st_dev && dir->inode == st.st_ino)
            return dir;
    }
    return nullptr;
}

// Each directory a walk has entered, by device and inode: links that fan out
// (two links in each of many directories to the next) would otherwise walk
// the last one once for every path to it, 2^n times.
using Visited = std::set<std::pair<dev_t, ino_t>>;

void walk(const WalkedDirectory &dir, Visited &visited, std::vector<PathEntry> &out) {
    DIR *d = opendir(dir.path.c_str());
    if (d == nullptr) {
        out.push_back(PathEntry{dir.path, std::strerror(errno)});
        return;
    }
    // Names with their type where the directory tells it, so that regular
    // files need no stat of their own.
    std::vector<std::pair<std::string, unsigned char>> names;
    while (const dirent *e = readdir(d)) {
        if (e->d_name[0] != '.')
            names.emplace_back(e->d_name, e->d_type);
    }
    closedir(d);
    std::sort(names.begin(), names.end());
    for (const auto &[name, type] : names) {
        if (type == DT_REG && !wanted_in_directory(name))
            continue;
        const std::string path = dir.path.ends_with("/") ? dir.path + name : dir.path + "/" + name;
        if (type == DT_REG) {
            out.push_back(PathEntry{path, ""});
            continue;
        }
        struct stat st {};
        if (stat(path.c_str(), &st) != 0) {
            // A dangling link is a problem only where its name says it would
            // have been checked; any other entry that cannot be looked at is.
            const int error = errno;
            struct stat link {};
            const bool dangling = lstat(path.c_str(), &link) == 0 && S_ISLNK(link.st_mode);
            if (!dangling || wanted_in_directory(name))
                out.push_back(PathEntry{path, std::strerror(error)});
        } else if (S_ISDIR(st.st_mode)) {
            // A link back to a directory on the way would walk the same
            // files again and again, until the path grew too long.
            if (const WalkedDirectory *loop = find_ancestor(&dir, st); loop != nullptr)
                out.push_back(PathEntry{path, "directory loop: it leads back to " + loop->path});
            else if (visited.emplace(st.st_dev, st.st_ino).second)
                walk(WalkedDirectory{path, st.st_dev, st.st_ino, &dir}, visited, out);
        } else if (S_ISREG(st.st_mode) && wanted_in_directory(name)) {
            // Only regular files: a FIFO would block the walk, and a device
            // or socket holds no text to check.
            out.push_back(PathEntry{path, ""});
        }
    }
}

} // namespace

bool read_file(const std::string &path, std::string &data, size_t &zero, std::string &error,
               const std::function<void(size_t)> &sized) {
    zero = SIZE_MAX;
    const bool from_stdin = path == "-";
    const int fd = from_stdin ? STDIN_FILENO : open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        error = std::strerror(errno);
        return false;
    }
    struct stat st {};
    // A regular file's size, and one byte more for the read that finds its
    // end; 0 when it has none.
    const size_t hint = fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_size > 0
                            ? static_cast<size_t>(st.st_size) + 1
                            : 0;
    if (sized)
        sized(hint);
    constexpr size_t chunk = 65536;
    data.clear();
    size_t used = 0;
    int failure = 0;
    for (;;) {
        if (used == data.size()) {
            // The first chunk is read before room for the whole file is
            // taken: a file that is no text shows it there.
            const size_t grown = used == 0 ? chunk : std::max(hint, used * 2);
            data.resize(grown);
        }
        const ssize_t got = read(fd, data.data() + used, data.size() - used);
        if (got < 0) {
            if (errno == EINTR)
                continue;
            failure = errno;
            break;
        }
        if (got == 0)
            break;
        const auto n = static_cast<size_t>(got);
        if (const void *z = std::memchr(data.data() + used, '\0', n); z != nullptr) {
            zero = static_cast<size_t>(static_cast<const char *>(z) - data.data());
            used = zero;
            break;
        }
        used += n;
    }
    data.resize(used);
    if (!from_stdin)
        close(fd);
    if (failure != 0) {
        error = std::strerror(failure);
        return false;
    }
    return true;
}

std::vector<PathEntry> expand_path(const std::string &path) {
    std::vector<PathEntry> out;
    struct stat st {};
    if (path != "-" && stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) {
        Visited visited{{st.st_dev, st.st_ino}};
        walk(WalkedDirectory{path, st.st_dev, st.st_ino, nullptr}, visited, out);
    } else
        out.push_back(PathEntry{path, ""});
    return out;
}

} // namespace vel_tool
