// C++: N counts the arguments as written, without `this`; the attribute
// before the declaration; a template's call once however often it is
// instantiated.
#include <vel_format_checked.h>

struct Log {
    int emit(int level, const char *format, ...) VEL_FORMAT_CHECKED(2);
    static int note(const char *format) VEL_FORMAT_CHECKED(1);
    int operator()(const char *format) VEL_FORMAT_CHECKED(1);
};
__attribute__((vel_format(1))) int scoped(const char *format);

template <typename T> void twice(Log &log, T value) {
    log.emit(1, "{h:twice}", value);
}

void f(Log &log) {
    log.emit(1, "{h:member}");
    Log::note("{h:static}");
    log("{h:call}");
    scoped("{h:scoped}");
    twice(log, 1);
    twice(log, 2.0);
}
