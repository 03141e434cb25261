// Collects the reports a handle makes, in the order they arrive, as
// "error: ..." and "warning: ..." lines.
#pragma once

#include "vel_format.h"

#include <cstdarg>
#include <cstdio>
#include <string>
#include <vector>

namespace vel_test {

struct Capture {
    std::vector<std::string> messages;    // "error: ..." / "warning: ..."
    std::vector<std::string> raw_formats; // the format each callback received

    // Points the handle's callbacks at this capture.
    void attach(vel_parse_handle &h) {
        h.error_fn = &Capture::on_error;
        h.error_opaque = this;
        h.warn_fn = &Capture::on_warning;
        h.warn_opaque = this;
    }

    __attribute__((format(printf, 2, 3))) static int on_error(void *opaque, const char *format,
                                                              ...) {
        va_list args;
        va_start(args, format);
        static_cast<Capture *>(opaque)->add("error: ", format, args);
        va_end(args);
        return 0;
    }

    __attribute__((format(printf, 2, 3))) static int on_warning(void *opaque, const char *format,
                                                                ...) {
        va_list args;
        va_start(args, format);
        static_cast<Capture *>(opaque)->add("warning: ", format, args);
        va_end(args);
        return 0;
    }

  private:
    __attribute__((format(printf, 3, 0))) void add(const char *prefix, const char *format,
                                                   va_list args) {
        char buf[2048];
        vsnprintf(buf, sizeof buf, format, args);
        messages.push_back(prefix + std::string(buf));
        raw_formats.emplace_back(format);
    }
};

} // namespace vel_test
