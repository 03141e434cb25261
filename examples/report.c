/* report: checks a few format strings at start-up and prints what it found.
 * `vel-format check --function report_format examples/report.c` finds the
 * same problems without running the program. */
#include "vel_format.h"

#include <stdarg.h>
#include <stdio.h>

VEL_PRINTF_LIKE(2, 3) static int print_report(void *opaque, const char *format, ...) {
    va_list args;
    va_start(args, format);
    fprintf(stderr, "%s: ", (const char *)opaque);
    vfprintf(stderr, format, args);
    fputc('\n', stderr);
    va_end(args);
    return 0;
}

static void report_format(const char *format) {
    vel_parse_handle h = {0};
    h.error_fn = print_report;
    h.error_opaque = "error";
    h.warn_fn = print_report;
    h.warn_opaque = "warning";
    h.flags = VEL_PARSE_CHECK;
    if (vel_parse_format(&h, format) == 0)
        printf("%u records\n", (unsigned)h.field_count);
    else
        printf("failed\n");
    vel_parse_release(&h);
}

int main(void) {
    report_format("{T:Name}{:name/%-8s}\n");
    report_format("{L:Used}{:used/%5d}"
                  "\t{L:Free}{:free/%5d}\n");
    /* The anchor takes a decimal width: "wide" draws an error. */
    report_format("{[:wide}{:title/%s}{]:}\n");
    return 0;
}
