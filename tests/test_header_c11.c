/* The public header compiles as strict C11, and its calls link and run. */
#include "vel_format.h"

#include <stdio.h>
#include <string.h>

/* The version macros say what project() says; the build passes that in. */
_Static_assert(VEL_FORMAT_VERSION_MAJOR == VEL_TEST_PROJECT_MAJOR &&
                   VEL_FORMAT_VERSION_MINOR == VEL_TEST_PROJECT_MINOR &&
                   VEL_FORMAT_VERSION_PATCH == VEL_TEST_PROJECT_PATCH,
               "version macros differ from the project's version");
/* Version 1.2.3 must read 10203. The parts stay apart in that one number while minor and patch are
   below 100. */
_Static_assert(VEL_FORMAT_VERSION == VEL_TEST_PROJECT_MAJOR * 10000 + VEL_TEST_PROJECT_MINOR * 100 +
                                         VEL_TEST_PROJECT_PATCH,
               "VEL_FORMAT_VERSION is not major * 10000 + minor * 100 + patch");
#if !(VEL_FORMAT_VERSION >= 100)
#error "VEL_FORMAT_VERSION does not work in #if"
#endif

/* Has the shape error_fn needs: the handle's error_opaque comes back as the first argument, here
   the address of main's counter. Calls are counted and the text is ignored. */
static int count_reports(void *opaque, const char *format, ...) {
    (void)format;
    ++*(int *)opaque;
    return 0;
}

static int fail(const char *what) {
    fprintf(stderr, "header_c11: %s\n", what);
    return 1;
}

int main(void) {
    int errors = 0;
    vel_parse_handle h;
    /* Zeroing leaves the hooks and result pointers null. A parse first releases what the handle
       holds, so stray pointers here would be freed. */
    memset(&h, 0, sizeof h);
    h.error_fn = count_reports;
    h.error_opaque = &errors;
    h.flags = VEL_PARSE_CHECK | VEL_PARSE_CHECK_STYLE;

    if (vel_parse_format(&h, "{T:Name}{:name/%-8s}\n") != 0)
        return fail("parse failed");
    if (h.field_count != 3 || h.fields[1].role != 'V' || h.fields[1].specs[0].width != 8)
        return fail("unexpected records");
    vel_parse_release(&h);
    /* The counter is not reset after the first parse, so 1 also shows that the first string,
       parsed with both checks on, reported nothing. */
    if (vel_parse_format(&h, "{VV:x}") != -1 || errors != 1)
        return fail("bad descriptor not reported");

    if (strcmp(vel_printable2("a\nb", 3, 1), "{a\\nb}") != 0)
        return fail("printable copy");
    if (vel_name_lookup(vel_role_names, "label", -1) != 'L')
        return fail("role lookup");
    if (strcmp(vel_lookup_role_name('V'), "value") != 0 || vel_role_wants_default_format('C'))
        return fail("role queries");
    if (strcmp(vel_default_format, "%s") != 0 || VEL_OFF_DEFAULT != -2 ||
        VEL_MOD_INT_GROUP != 0x20000000ull)
        return fail("constants");
    return 0;
}
