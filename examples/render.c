/*
 * render - walks the records of format strings as a formatter would consume
 * them, without arguments to format.
 *
 *     render FORMAT...
 *
 * For each FORMAT it prints the string rendered: literal text as it stands,
 * each newline as a newline, doubled-brace text with single braces, and each
 * field as "[role content format]" with its format text resolved (the default
 * format included) and its encoding format after a '/'.  Then, for each field
 * that has spec records, a line names the pieces a formatter would walk:
 * literal runs quoted as written, and each conversion with its width,
 * precision and flags.  Reports of the parser go to stderr; a string that
 * fails to parse makes the exit status 1.
 */
#include <vel_format.h>

#include <stdarg.h>
#include <stdio.h>
#include <string.h>

static int report(void *opaque, const char *format, ...) {
    (void)format; /* always "%s"; the message is the next argument */
    va_list args;
    va_start(args, format);
    fprintf(stderr, "render: %s: %s\n", (const char *)opaque, va_arg(args, const char *));
    va_end(args);
    return 0;
}

/* The text at an offset of the format string, or of the default format. */
static const char *resolve(const char *format, int16_t offset) {
    if (offset >= 0)
        return format + offset;
    if (offset == VEL_OFF_DEFAULT)
        return vel_default_format;
    return NULL;
}

/* "[role content", the content left out when the field has none. */
static void open_field(const char *format, const vel_field_rec *rec) {
    printf("[%c", (int)rec->role);
    if (rec->content_len > 0)
        printf(" %.*s", rec->content_len, format + rec->content);
}

static void render_field(const char *format, const vel_field_rec *rec) {
    open_field(format, rec);
    const char *text = resolve(format, rec->format);
    if (text != NULL && rec->format_len > 0)
        printf(" %.*s", rec->format_len, text);
    else if (text != NULL)
        fputs(" \"\"", stdout); /* an empty format text of its own */
    if (rec->encoding_len > 0)
        printf(" /%.*s", rec->encoding_len, format + rec->encoding);
    putchar(']');
}

static void describe_spec(const char *text, const vel_spec_rec *spec) {
    if (spec->conv == VEL_REC_TEXT) {
        printf(" \"%.*s\"", spec->length, text + spec->offset);
        return;
    }
    printf(" %%%c", spec->conv);
    if (spec->left)
        fputs(" left", stdout);
    if (spec->zero_pad == 1)
        fputs(" zero", stdout);
    if (spec->alt)
        fputs(" alt", stdout);
    if (spec->width >= 0)
        printf(" width=%d", spec->width);
    else if (spec->star_at[0])
        fputs(" width=*", stdout);
    if (spec->precision >= 0)
        printf(" precision=%d", spec->precision);
    else if (spec->star_at[1])
        fputs(" precision=*", stdout);
    if (spec->l_count)
        printf(" l=%u", spec->l_count);
    if (spec->int_size)
        printf(" size=%u", spec->int_size);
}

static int render(const char *format) {
    vel_parse_handle h;
    memset(&h, 0, sizeof h);
    h.error_fn = report;
    h.error_opaque = "error";
    h.warn_fn = report;
    h.warn_opaque = "warning";
    h.flags = VEL_PARSE_CHECK;
    if (vel_parse_format(&h, format) != 0)
        return -1;

    int at_line_start = 1;
    for (uint32_t i = 0; i < h.field_count; i++) {
        const vel_field_rec *rec = &h.fields[i];
        switch (rec->role) {
        case VEL_REC_TEXT:
            printf("%.*s", rec->content_len, format + rec->content);
            break;
        case VEL_REC_NEWLINE:
            putchar('\n');
            break;
        case VEL_REC_BRACES:
            printf("%.*s", rec->text_len, format + rec->start);
            break;
        default:
            render_field(format, rec);
            break;
        }
        at_line_start = rec->role == VEL_REC_NEWLINE;
    }
    if (!at_line_start)
        putchar('\n');

    for (uint32_t i = 0; i < h.field_count; i++) {
        const vel_field_rec *rec = &h.fields[i];
        if (rec->specs == NULL)
            continue;
        printf("  record %u ", i + 1);
        open_field(format, rec);
        putchar(']');
        putchar(':');
        for (const vel_spec_rec *spec = rec->specs; spec->conv != 0; spec++)
            describe_spec(resolve(format, rec->format), spec);
        putchar('\n');
    }
    vel_parse_release(&h);
    return 0;
}

int main(int argc, char **argv) {
    if (argc < 2) {
        fputs("usage: render FORMAT...\n", stderr);
        return 2;
    }
    int status = 0;
    for (int i = 1; i < argc; i++) {
        if (render(argv[i]) != 0)
            status = 1;
    }
    return status;
}
