#include "file_io.hpp"

#include "source_scanner.hpp"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <dirent.h>
#include <sys/stat.h>

namespace vel_tool {

namespace {

bool wanted_in_directory(const std::string &name) {
    return is_source_path(name) || (name.size() > 4 && name.ends_with(".fmt"));
}

void walk(const std::string &dir, std::vector<PathEntry> &out) {
    DIR *d = opendir(dir.c_str());
    if (d == nullptr) {
        out.push_back(PathEntry{dir, std::strerror(errno)});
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
        const std::string path = dir.ends_with("/") ? dir + name : dir + "/" + name;
        struct stat st {};
        if (stat(path.c_str(), &st) != 0) {
            out.push_back(PathEntry{path, std::strerror(errno)});
        } else if (S_ISDIR(st.st_mode)) {
            walk(path, out);
        } else if (wanted_in_directory(name)) {
            out.push_back(PathEntry{path, ""});
        }
    }
}

} // namespace

bool read_file(const std::string &path, std::string &data, std::string &error) {
    const bool from_stdin = path == "-";
    FILE *f = from_stdin ? stdin : std::fopen(path.c_str(), "rb");
    if (f == nullptr) {
        error = std::strerror(errno);
        return false;
    }
    data.clear();
    char buf[65536];
    size_t n = 0;
    while ((n = std::fread(buf, 1, sizeof buf, f)) > 0)
        data.append(buf, n);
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
    if (path != "-" && stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode))
        walk(path, out);
    else
        out.push_back(PathEntry{path, ""});
    return out;
}

} // namespace vel_tool
