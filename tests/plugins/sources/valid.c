/* Valid format strings of every shape draw nothing. */
#include <inttypes.h>
#include <vel_format_checked.h>

int emit(const char *format, ...) VEL_FORMAT_CHECKED(1);
static const char *const table[] = {"{T:Name}{:name/%-8s}\n", "{Lwc:Size}{:size/%6d}{Uw:kB}\n"};

void f(int n, uint64_t big) {
    /* Doubled braces are literal text, so {{total}} opens no field. */
    emit("{[:12}{:sum/%u}{]:} {{total}}\n", 1u);
    emit("{:big/%" PRIu64 "}", big);
    emit(n ? "{:one/%d}" : "{:two/%d}", n);
    /* The index is known only at run time, so either table entry may be the format. */
    emit(table[n]);
    emit("");
    emit("plain text\n");
}
