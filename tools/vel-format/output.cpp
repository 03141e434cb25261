#include "output.hpp"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <unistd.h>

namespace vel_tool {
namespace {

// The reason of the first failed write or flush; 0 before any, or when the
// stream's error indicator was the only sign of one.
int first_failure = 0;
bool failed = false;

void note_failure() {
    if (failed)
        return;
    failed = true;
    first_failure = errno;
}

} // namespace

void write_output(const std::string &text) {
    write_output(text.c_str());
}

void write_output(const char *text) {
    if (std::fputs(text, stdout) == EOF)
        note_failure();
}

void flush_output() {
    if (std::fflush(stdout) == EOF)
        note_failure();
}

int finish_output(int status) {
    flush_output();
    // Diagnostics and the summary go to standard error: losing them is a
    // write error too, though there is nowhere left to say so.
    if (std::fflush(stderr) == EOF || std::ferror(stderr) != 0)
        return 2;
    if (!failed && std::ferror(stdout) == 0)
        return status;
    if (first_failure != 0)
        std::fprintf(stderr, "vel-format: write error: %s\n", std::strerror(first_failure));
    else
        std::fputs("vel-format: write error\n", stderr);
    return 2;
}

void out_of_memory() {
    std::fflush(stdout);
    static const char message[] = "vel-format: out of memory\n";
    if (write(STDERR_FILENO, message, sizeof message - 1) < 0)
        _exit(2); // nowhere left to say it
    _exit(2);
}

} // namespace vel_tool
