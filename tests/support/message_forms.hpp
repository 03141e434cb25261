// The library's messages held to the forms of the table of problems
// (vel_format_problems.hpp), for the tests and the fuzz harnesses: a form
// stands for every message it can print, each of its conversions for any
// text.
#pragma once

#include "vel_format.h"
#include "vel_format_problems.hpp"

#include <cstdarg>
#include <cstddef>
#include <cstdio>
#include <cstring>
#include <string>

namespace vel_test {

// Length of the printf conversion at `t` (which holds '%'), or 0 for "%%".
inline size_t conversion_length(const char *t) {
    if (t[1] == '%')
        return 0;
    size_t n = 1;
    while (strchr("cdsuz", t[n]) == nullptr)
        n++;
    if (t[n] == 'z') // %zu
        n++;
    return n + 1;
}

// True when `msg` can be `form` printed: literal text must match, each
// conversion matches any text.  A message cut at the library's buffer size
// (`cut`) only has to match as far as it goes.
inline bool matches_form(const char *msg, const char *form, bool cut) {
    while (*form != '\0') {
        if (*form == '%') {
            const size_t n = conversion_length(form);
            if (n == 0) {
                if (*msg == '\0')
                    return cut;
                if (*msg != '%')
                    return false;
                msg++;
                form += 2;
                continue;
            }
            for (const char *m = msg;; m++) {
                if (matches_form(m, form + n, cut))
                    return true;
                if (*m == '\0')
                    return false;
            }
        }
        if (*msg == '\0')
            return cut;
        if (*msg != *form)
            return false;
        msg++;
        form++;
    }
    return *msg == '\0';
}

// Whether `msg`, a message as the library sent it, can be the message of a
// problem of `kind`; a message of the library's longest is taken as cut.
inline bool is_message_of(const char *msg, vel::problem_kind kind) {
    return matches_form(msg, vel::message_form(kind), strlen(msg) == VEL_MSG_MAX - 1);
}

// A form of the table printed with `...`, into a buffer of the library's
// size (so cut where the library cuts a report).  The caller passes the
// arguments the form's conversions take: the form is known only at run
// time, so the compiler cannot check them.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-nonliteral"
inline std::string print_form(const char *form, ...) {
    char buf[VEL_MSG_MAX];
    va_list args;
    va_start(args, form);
    vsnprintf(buf, sizeof buf, form, args);
    va_end(args);
    return buf;
}
#pragma GCC diagnostic pop

} // namespace vel_test
