/* A first parse: the fields of a format string, and an error report. */
#include <stdarg.h>
#include <stdio.h>
#include <vel_format.h>

/* Each report arrives as (opaque, "%s", message). */
VEL_PRINTF_LIKE(2, 3) static int print_report(void *opaque, const char *format, ...) {
    va_list args;
    va_start(args, format);
    fflush(stdout); /* keep the fields and the reports in order */
    fprintf(stderr, "%s: ", (const char *)opaque);
    vfprintf(stderr, format, args);
    fputc('\n', stderr);
    va_end(args);
    return 0;
}

int main(void) {
    vel_parse_handle h = {0};  /* no allocation hooks: realloc and free */
    h.flags = VEL_PARSE_CHECK; /* run the field checks */
    h.error_fn = print_report;
    h.error_opaque = "error";
    const char *fmt = "{T:Name}{:name/%-8s}\n";
    if (vel_parse_format(&h, fmt) != 0)
        return 1;
    for (uint32_t i = 0; i < h.field_count; i++) {
        const vel_field_rec *r = &h.fields[i];
        if (r->role == VEL_REC_TEXT || r->role == VEL_REC_NEWLINE || r->role == VEL_REC_BRACES)
            continue; /* literal text, a newline, doubled-brace text */
        /* Offsets count from fmt; VEL_OFF_NONE is an absent part, VEL_OFF_DEFAULT "%s". */
        printf("field %c '%.*s'", (int)r->role, r->content_len,
               r->content >= 0 ? fmt + r->content : "");
        if (r->format != VEL_OFF_NONE)
            printf(" format '%.*s'", r->format_len,
                   r->format >= 0 ? fmt + r->format : vel_default_format);
        printf(", spec records: %u\n", (unsigned)r->spec_count); /* at r->specs */
    }
    /* No closing brace: the parse fails, reports why, and leaves the handle empty. */
    return vel_parse_format(&h, "{:name/%-8s") == -1 && h.fields == NULL ? 0 : 1;
}
