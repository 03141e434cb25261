/* A unit whose format strings the compiler checks through the installed
 * plugin; -DBAD adds a faulty one, which must fail the build. */
#include <vel_format_checked.h>

struct out;
int report(struct out *o, const char *format, ...) VEL_FORMAT_CHECKED(2);

void report_disk(struct out *o, unsigned used) {
    report(o, "{T:Disk}{:used/%u}\n", used);
#ifdef BAD
    report(o, "{T:Disk}{[:wide}{:used/%u}{]:}\n", used);
#endif
}
