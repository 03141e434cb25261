#include "file_io.hpp"

#include "source_scanner.hpp"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <dirent.h>
#include <set>
#include <sys/stat.h>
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
    std::vector<std::string> names;
    while (const dirent *e = readdir(d)) {
        if (e->d_name[0] != '.')
            names.emplace_back(e->d_name);
    }
    closedir(d);
    std::sort(names.begin(), names.end());
    for (const std::string &name : names) {
        const std::string path = dir.path.ends_with("/") ? dir.path + name : dir.path + "/" + name;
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
            out.push_back(PathEntry{path, "", static_cast<size_t>(st.st_size)});
        }
    }
}

} // namespace

bool read_file(const std::string &path, std::string &data, size_t &zero, std::string &error) {
    zero = SIZE_MAX;
    const bool from_stdin = path == "-";
    FILE *f = from_stdin ? stdin : std::fopen(path.c_str(), "rb");
    if (f == nullptr) {
        error = std::strerror(errno);
        return false;
    }
    data.clear();
    char buf[65536];
    size_t n = 0;
    bool sized = false;
    while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) {
        if (const void *z = std::memchr(buf, '\0', n); z != nullptr) {
            const size_t in_chunk = static_cast<size_t>(static_cast<const char *>(z) - buf);
            zero = data.size() + in_chunk;
            data.append(buf, in_chunk);
            break;
        }
        // The first chunk is text: room for the whole file, in one piece.
        if (!sized) {
            sized = true;
            struct stat st {};
            if (fstat(fileno(f), &st) == 0 && S_ISREG(st.st_mode) && st.st_size > 0)
                data.reserve(static_cast<size_t>(st.st_size));
        }
        data.append(buf, n);
    }
    const bool failed = std::ferror(f) != 0;
    const int saved = errno;
    if (!from_stdin)
        std::fclose(f);
    if (failed) {
        error = std::strerror(saved);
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
    }
    else
        out.push_back(PathEntry{path, "", S_ISREG(st.st_mode) ? static_cast<size_t>(st.st_size) : 0});
    return out;
}

} // namespace vel_tool
