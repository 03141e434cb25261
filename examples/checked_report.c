/* Format strings that gcc and clang check as they compile, with the
 * vel_format plugin loaded: report() is marked with VEL_FORMAT_CHECKED(2).
 * Without the plugin the mark is empty and the file builds as it is. */
#include <inttypes.h>
#include <stdint.h>
#include <vel_format_checked.h>

struct out;
int report(struct out *o, const char *format, ...) VEL_FORMAT_CHECKED(2);

void report_disk(struct out *o, unsigned used, uint64_t blocks) {
    report(o, "{T:Disk}{[:wide}{:used/%u}{]:}\n", used);
    report(o, "{i:blocks/%" PRIx64 "}\n", blocks);
}
