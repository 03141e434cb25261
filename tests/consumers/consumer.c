/* An installed-library consumer: parses one string and checks its records. */
#include <vel_format.h>

#include <stdio.h>
#include <string.h>

/* Turns one literal into records through the C interface and compares them with values counted by
   hand from the string. Each check that fails passes through fail, whose return of 1 becomes the
   exit status of main. */
static int fail(const char *what) {
    fprintf(stderr, "consumer: %s\n", what);
    return 1;
}

int main(void) {
    const char *fmt = "{T:Name}{:name/%-8s}\n";
    vel_parse_handle h;
    memset(&h, 0, sizeof h);
    h.flags = VEL_PARSE_CHECK;
    if (vel_parse_format(&h, fmt) != 0)
        return fail("parse failed");
    if (h.field_count != 3)
        return fail("expected three records");
    const vel_field_rec *name = &h.fields[1];
    /* Offsets count from the start of fmt: name begins at 10, after the title's eight characters
       and "{:", and %-8s fills 15 to 18. */
    if (name->role != 'V' || name->content != 10 || name->content_len != 4 || name->format != 15 ||
        name->format_len != 4 || name->spec_count != 1)
        return fail("unexpected value field");
    if (name->specs[0].conv != 's' || name->specs[0].width != 8 || name->specs[0].left != 1)
        return fail("unexpected spec record");
    if (h.fields[0].format != VEL_OFF_DEFAULT || strcmp(vel_default_format, "%s") != 0)
        return fail("title lacks the default format");
    if (h.fields[2].role != VEL_REC_NEWLINE)
        return fail("expected a newline record");
    vel_parse_release(&h);
    puts("consumer: ok");
    return 0;
}
