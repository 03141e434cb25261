/*
 * vel_format.h - parser of the vel structured-output format language.
 *
 * A format string mixes literal text with fields in braces:
 *
 *     "{T:Name}{:name/%-8s}\n"
 *
 * The parser cuts it into field records (literal text, newlines, doubled-brace
 * text and fields) and parses each field's printf-style format text into spec
 * records.  It produces no output; a formatter reads the records.
 *
 * Typical use:
 *
 *     vel_parse_handle h = {0};           // no hooks: realloc/free, no reports
 *     h.error_fn = my_report;             // optional
 *     if (vel_parse_format(&h, fmt) == 0) {
 *         for (uint32_t i = 0; i < h.field_count; i++) use(&h.fields[i]);
 *     }
 *     vel_parse_release(&h);
 *
 * Records hold offsets into the caller's string, never pointers to it: keep the
 * string alive and unchanged while reading them.  An offset of 0 or more is
 * string + offset; VEL_OFF_DEFAULT (only in `format`) is vel_default_format;
 * VEL_OFF_NONE means the part is absent.
 *
 * Threads: a handle serves one call at a time.  Distinct handles may be used on
 * distinct threads at once; the only shared state is read-only tables, and the
 * printable copies come from a ring of buffers private to each thread.
 */
#ifndef VEL_FORMAT_H
#define VEL_FORMAT_H

#include <stddef.h>
#include <stdint.h>
#include <sys/types.h>

/* VEL_FORMAT_VERSION_MAJOR, _MINOR, _PATCH and VEL_FORMAT_VERSION (major *
 * 10000 + minor * 100 + patch) of the library these headers came with. */
#include "vel_format_version.h"

#ifdef __cplusplus
extern "C" {
#endif

#if defined(__GNUC__) || defined(__clang__)
#define VEL_PRINTF_LIKE(fmt, args) __attribute__((format(printf, fmt, args)))
#else
#define VEL_PRINTF_LIKE(fmt, args)
#endif

/* ---- Constants ---- */

/* Handle flags: run the field checks; within them, also the name style checks. */
#define VEL_PARSE_CHECK 0x1u
#define VEL_PARSE_CHECK_STYLE 0x2u

/* Offset sentinels: an absent part; the default format (`format` only). */
#define VEL_OFF_NONE (-1)
#define VEL_OFF_DEFAULT (-2)

/* Kinds of record that are not fields, kept in vel_field_rec.role. */
#define VEL_REC_TEXT '+'     /* literal text */
#define VEL_REC_NEWLINE '\n' /* one newline */
#define VEL_REC_BRACES '{'   /* text written with doubled braces */

/* vel_spec_rec.spec_flags: the letters 'J' 'N' appeared in the conversion. */
#define VEL_SPEC_JN 0x1u

#define VEL_MSG_MAX 512          /* bytes of one report, zero included */
#define VEL_MAX_RECORDS 8192     /* cap on each result array, in entries */
#define VEL_MAX_FORMAT_LEN 32000 /* longest format string, in bytes */
#define VEL_MIN_NAME_LEN 3       /* shortest field name the style check accepts */

/* Modifier bits of vel_field_rec.flags, with the descriptor letter that sets
 * each (none: long name only). */
#define VEL_MOD_COLON 0x1ull                /* c */
#define VEL_MOD_COMMA 0x2ull                /* none */
#define VEL_MOD_WHITE 0x4ull                /* w */
#define VEL_MOD_ENCODING 0x8ull             /* e */
#define VEL_MOD_QUOTES 0x10ull              /* q */
#define VEL_MOD_NO_QUOTES 0x20ull           /* n */
#define VEL_MOD_DISPLAY 0x40ull             /* d */
#define VEL_MOD_KEY 0x80ull                 /* k */
#define VEL_MOD_TRIM 0x1000ull              /* t */
#define VEL_MOD_LEAF_LIST 0x2000ull         /* l */
#define VEL_MOD_HUMANIZE 0x8000ull          /* h */
#define VEL_MOD_HN_SPACE 0x10000ull         /* none */
#define VEL_MOD_HN_DECIMAL 0x20000ull       /* none */
#define VEL_MOD_HN_1000 0x40000ull          /* none */
#define VEL_MOD_GETTEXT 0x80000ull          /* g */
#define VEL_MOD_PLURAL 0x100000ull          /* p */
#define VEL_MOD_ARGUMENT 0x200000ull        /* a */
#define VEL_MOD_ESCAPE_SLASH 0x400000ull    /* none */
#define VEL_MOD_ESCAPE_SQUARE 0x800000ull   /* none */
#define VEL_MOD_ESCAPE_PRIVATE 0x1000000ull /* none */
#define VEL_MOD_UNITS_ATTR 0x8000000ull     /* none */
#define VEL_MOD_FIRST_CAP 0x10000000ull     /* f */
#define VEL_MOD_INT_GROUP 0x20000000ull     /* i */

/* ---- Records ---- */

/* One conversion spec, or one literal run ('+'), of a format text.
 * A list of them ends with an all-zero slot (conv 0).  The numbers are kept
 * in 16 bits: one above 32767 wraps, and may then read as negative. */
typedef struct vel_spec_rec {
    uint8_t conv;        /* conversion character; '+' literal run; 0 terminator */
    uint8_t l_count;     /* 'l' letters (1 for 'D', 'O', 'U') */
    uint8_t h_count;     /* 'h' letters */
    uint8_t j_count;     /* 'j' letters */
    uint8_t t_count;     /* 't' letters */
    uint8_t z_count;     /* 'z' letters */
    uint8_t q_count;     /* 'q' letters */
    uint8_t left;        /* 1 when '-' was seen */
    int8_t zero_pad;     /* -1 no digit; 1 when the first digit is '0'; else 0 */
    uint8_t dots;        /* '.' seen, 0 to 2 */
    uint8_t alt;         /* 1 when '#' was seen */
    uint8_t stars;       /* '*' seen */
    uint8_t star_at[3];  /* star_at[k] is 1 when a '*' came while dots was k */
    uint8_t at_stars;    /* '*' inside a leading '@' group */
    int16_t width;       /* number before any '.', -1 when absent */
    int16_t precision;   /* number after the first '.', -1 when absent */
    int16_t max_width;   /* number after the second '.', else precision, else -1 */
    int16_t offset;      /* of the '%' or the run, from the format text's start */
    int16_t length;      /* from the '%' through the conversion character */
    int16_t at_length;   /* from the '%' to the '@' closing a leading group */
    uint8_t int_size;    /* 8, 16, 32 or 64 from '!'; 0 when none */
    uint32_t spec_flags; /* VEL_SPEC_JN */
} vel_spec_rec;

/* One piece of a format string: a field, or a record of kind VEL_REC_*.
 * The array of records ends with an all-zero record when there is room. */
typedef struct vel_field_rec {
    uint64_t flags;       /* VEL_MOD_* bits of a field; 0 otherwise */
    uint32_t role;        /* role character of a field, or VEL_REC_* */
    int16_t start;        /* offset of the record's text (after a field's '{') */
    int16_t content;      /* field content, or a literal run; else VEL_OFF_NONE */
    int16_t format;       /* format text, VEL_OFF_NONE or VEL_OFF_DEFAULT */
    int16_t encoding;     /* encoding format, or VEL_OFF_NONE */
    int16_t end;          /* offset after the record; VEL_OFF_NONE for a newline */
    int16_t text_len;     /* length at start (0 for literal text) */
    int16_t content_len;  /* 0 when absent */
    int16_t format_len;   /* 2 for the default format; 0 when absent */
    int16_t encoding_len; /* 0 when absent */
    uint32_t number;      /* field number, 1-based */
    vel_spec_rec *specs;  /* first spec record in the handle's array, or NULL */
    uint16_t spec_count;  /* spec records, literal runs included */
    uint16_t reserved[3]; /* always 0 */
} vel_field_rec;

/* One row of a name table; a table ends with a row whose name is NULL. */
typedef struct vel_name_entry {
    uint64_t value;   /* a role character or one modifier bit; never 0 */
    const char *name; /* long name */
} vel_name_entry;

/* ---- The handle ---- */

/* Allocation hook with realloc's contract; the parser always passes NULL and
 * the byte size.  Free hook with free's contract. */
typedef void *(*vel_alloc_fn)(void *ptr, size_t size);
typedef void (*vel_free_fn)(void *ptr);

/* Report callback.  Each report arrives as (opaque, "%s", message), the message
 * at most VEL_MSG_MAX - 1 bytes.  The result is ignored. */
typedef int (*vel_report_fn)(void *opaque, const char *format, ...) VEL_PRINTF_LIKE(2, 3);

/* Owned by the caller; zero it, set what you need, and pass it to the calls.
 * The parser leaves its results in the last six members. */
typedef struct vel_parse_handle {
    vel_alloc_fn alloc_fn;     /* NULL: realloc */
    vel_free_fn free_fn;       /* NULL: free */
    vel_report_fn error_fn;    /* NULL: errors are not reported */
    void *error_opaque;        /* first argument of error_fn */
    vel_report_fn warn_fn;     /* NULL: warnings are not reported */
    void *warn_opaque;         /* first argument of warn_fn */
    uint32_t flags;            /* VEL_PARSE_CHECK, VEL_PARSE_CHECK_STYLE */
    vel_field_rec *fields;     /* field records */
    uint32_t field_count;      /* records produced (capacity during a parse) */
    vel_spec_rec *specs;       /* spec records */
    uint32_t spec_count;       /* slots used, terminators included (capacity during a parse) */
    vel_field_rec *field_next; /* next field record to fill */
    vel_spec_rec *spec_next;   /* next spec slot to fill */
} vel_parse_handle;

/* ---- Data ---- */

/* The default format of fields that give none: "%s". */
extern const char vel_default_format[];

/* Long names of the roles, e.g. {'V', "value"}; 'G' has none. */
extern const vel_name_entry vel_role_names[];

/* ---- Main calls ---- */

/* Parses the zero-terminated `format` into the handle's arrays, releasing the
 * handle's previous results first.  Runs the field checks when the handle's
 * flags ask for them.  Returns 0 with `field_count` records in `fields` (each
 * field's spec records at its `specs`), or -1 with the handle emptied and the
 * reasons reported through error_fn.  A NULL handle or string gives -1 and
 * touches nothing.  Strings longer than VEL_MAX_FORMAT_LEN bytes fail, and so
 * do strings that need more than VEL_MAX_RECORDS records or spec slots. */
int vel_parse_format(vel_parse_handle *handle, const char *format);

/* Gives the handle's arrays back through free_fn and empties it.  NULL and an
 * already empty handle are harmless. */
void vel_parse_release(vel_parse_handle *handle);

/* Estimates the array sizes vel_parse_format obtains for `format`: with b = 1 +
 * the count of '{' and newlines and a = the count of '%', `*field_slots` =
 * 2b + 1 and `*spec_slots` = 2b + 2a + 3, each at most VEL_MAX_RECORDS.  Stores
 * the string's length in `*length` unless `length` is NULL.  `handle` is not
 * used. */
void vel_count_fields(vel_parse_handle *handle, const char *format, size_t *length,
                      uint32_t *field_slots, uint32_t *spec_slots);

/* ---- Stages of the parse, for callers that manage the arrays themselves ---- */

/* Splits `format` (of `length` bytes, its true length) into records from
 * `field_next`, which must equal `fields`, for at most `field_count` records,
 * and parses each field's format text into the spec array from `spec_next`.
 * Leaves `field_next` after the last record; writes an all-zero record after
 * it when there is room.  Reaching the capacity stops the pass without a
 * message.  A `length` or a string longer than VEL_MAX_FORMAT_LEN fails with
 * "format string too long (max 32000 bytes, len N)" before any record is
 * written: N is `length` when that is too long, and the string is then not
 * read; else the string is measured no further than VEL_MAX_FORMAT_LEN + 1
 * bytes, and N is that bound.  Returns 0, or -1 after reporting why. */
int vel_parse_fields(vel_parse_handle *handle, const char *format, size_t length);

/* Parses the format text [text, end) into spec records from the handle's
 * `spec_next`, followed by an all-zero terminator slot; `specs` and
 * `spec_count` (the capacity) bound the array.  The character at `end` must be
 * readable, and the text at most VEL_MAX_FORMAT_LEN bytes long, so that every
 * offset and length fits its 16-bit member.  Returns the number of records
 * written (terminator not counted) and moves `spec_next` past the terminator;
 * returns -1 when a conversion is rejected (reported), and -2, silently, when
 * the array has no room.  On -1 and -2 `spec_next` does not move. */
int vel_parse_fspecs(vel_parse_handle *handle, const char *text, const char *end);

/* Parses one conversion spec whose body follows `before` (its '%', or
 * the '@' that closes a leading '@' group) into `spec`, which must be a fresh
 * slot (all zero but width, precision, max_width and zero_pad at -1).  `end`
 * bounds the format text and is read when no conversion character comes;
 * `text`, zero-terminated, is shown in some reports.  Returns the position of
 * the conversion character, `end` when the text ended first (reported), or
 * NULL when the conversion is rejected (a third '.', 'n' or 'v'). */
const char *vel_parse_format_spec(vel_parse_handle *handle, vel_spec_rec *spec, const char *before,
                                  const char *end, const char *text);

/* Parses the field descriptor at `descriptor` (role, modifiers, number) into
 * `rec`'s flags, role ('V' when none is given) and number, writing nothing
 * else.  `format` is the whole string, shown in reports.  Returns the position
 * of the byte that ended the descriptor (zero, '/', ':' or '}'), or NULL with
 * `rec` untouched when it is rejected (a second role character, or a
 * backslash at the end of the string; a long name replaces a role silently).
 * A NULL `descriptor` sets flags 0, role 'V', number 0 and returns NULL. */
const char *vel_parse_roles(vel_parse_handle *handle, const char *format, const char *descriptor,
                            vel_field_rec *rec);

/* ---- Lookups and printable text ---- */

/* Looks up `word` of `len` bytes (negative: up to its zero byte), white space
 * around it dropped, in `table`.  A `len` of 0 or more is the word's length:
 * all `len` bytes must be readable, and a zero byte among them does not end
 * the word, though a name followed at once by a zero byte still matches
 * ("note\0xyz" finds 'N', "note \0" nothing).  Returns the entry's value, or
 * 0 when the word is not a name there.  Case-sensitive and exact. */
uint64_t vel_name_lookup(const vel_name_entry *table, const char *word, ssize_t len);

/* The long name of a role character, or NULL ('G', 0 and non-roles). */
const char *vel_lookup_role_name(uint32_t role);

/* 0 for the roles that take no default format ('C', 'G', '[', ']'), else 1. */
int vel_role_wants_default_format(uint32_t role);

/* A printable copy of at most `len` bytes of `text` (stopping at a zero byte),
 * with newline, carriage return and '"' escaped by a backslash, wrapped in
 * braces when `braces` is non-zero.  Copying stops once the copy holds 126
 * bytes, so a copy has at most 127, and one that reaches 126 has no closing
 * brace.  The copy lives in one of eight buffers of the calling thread and
 * stays valid until that thread's eighth next call.  NULL `text` gives "". */
const char *vel_printable2(const char *text, int32_t len, int braces);

/* vel_printable2(text, strlen(text), 0); NULL gives "". */
const char *vel_printable(const char *text);

#ifdef __cplusplus
}
#endif

#endif /* VEL_FORMAT_H */
