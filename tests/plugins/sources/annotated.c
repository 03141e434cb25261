/* Calls of functions marked with VEL_FORMAT_CHECKED: each faulty format
 * string is reported at the piece at fault, whatever the compiler folded
 * it from. */
#include <inttypes.h>
#include <vel_format_checked.h>

#ifndef __VEL_FORMAT_PLUGIN__
#error "the plugin defines __VEL_FORMAT_PLUGIN__"
#endif

#define TITLE "{T:Title}{h:size}"

struct out;
int emit(struct out *o, const char *format, ...) VEL_FORMAT_CHECKED(2);
VEL_FORMAT_CHECKED(1) int emit_first(const char *format, ...);
int emit_second(int level, const char *format) __attribute__((vel_format(1 + 1)));
static const char *const formats[] = {"{:ok/%d}", "{:bad/%q}"};
static const char named[] = "{:num/%5.2.1.3f}";
static const char rows[][12] = {"{:ok}", "{:2bad}"};
static const char *plain_table[] = {"{:ok}", "{h:plain}"};

void f(struct out *o, int n, int64_t v) {
    emit(o, "{:name/%s}{:count/%u}\n", "x", 1u);
    emit(o, "{:open");
    emit(o, "{:value/%" PRId64 "}{i:v/%" PRIx64 "}", v, v);
    emit(o, "{i:a/" PRIx32 "}{i:b/" PRIx32 "}", 1u, 2u);
    emit(o, n ? "{[:wide}" : "{:ok}");
    emit(o, formats[n]);
    emit(o, named);
    emit(o, rows[1]);
    emit(o, plain_table[n]);
    emit(o, TITLE);
    emit_first("{h:first}");
    emit_second(1, "{h:second}");
    emit(o, "{hn-space:x/%d}{Uc:kB}"); /* each descriptor message at its byte */
}
