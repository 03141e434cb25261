// What the harnesses share: a check that aborts with the broken condition, a
// buffer against inaccessible pages for the input, a report collector that
// holds every message to the library's own limits and to the forms and
// severities of the table of problems, and allocation hooks that count and
// size what they hand out.
#pragma once

#include "guarded_pages.hpp"
#include "message_forms.hpp"
#include "vel_format.h"
#include "vel_format_problems.hpp"
#include "vel_format_vocabulary.hpp"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <string_view>
#include <vector>

// Aborts the run when an invariant breaks, naming it, so that libFuzzer keeps
// the input as a crash.
#define FUZZ_CHECK(cond)                                                                           \
    do {                                                                                           \
        if (!(cond)) {                                                                             \
            fprintf(stderr, "%s:%d: invariant broken: %s\n", __FILE__, __LINE__, #cond);           \
            abort();                                                                               \
        }                                                                                          \
    } while (0)

namespace vel_fuzz {

using vel_test::is_message_of;
using vel_test::matches_form;

// Whether no form's text before its first '%' starts another form's, among
// the forms with a '%' (one without is a whole message): then one form at
// most fits a message, even one cut at the buffer's size.
constexpr bool forms_start_apart() {
    for (size_t i = 1; i < vel::problem_kind_count; i++) {
        const std::string_view a(vel::problem_table[i].form);
        if (a.find('%') == std::string_view::npos)
            continue;
        for (size_t j = 1; j < vel::problem_kind_count; j++) {
            const std::string_view b(vel::problem_table[j].form);
            if (i != j && b.substr(0, b.find('%')).starts_with(a.substr(0, a.find('%'))))
                return false;
        }
    }
    return true;
}
static_assert(forms_start_apart(), "two forms of the table start alike: catalogue_severity "
                                   "takes the first that fits a message");

// The letter of the callback a message of the library arrives on, 'E' for
// error_fn or 'W' for warn_fn, as the table of problems says for the kind
// whose form can print it ('E' for the out-of-memory report); 0 when no
// message the library can report is `msg`.  One form at most fits a
// message (forms_start_apart).
inline char catalogue_severity(const char *msg) {
    if (strcmp(msg, vel::out_of_memory_message) == 0)
        return 'E';
    const bool cut = strlen(msg) == VEL_MSG_MAX - 1;
    for (size_t k = 1; k < vel::problem_kind_count; k++) {
        const vel::problem_info &row = vel::problem_table[k];
        if (matches_form(msg, row.form, cut))
            return row.severity == vel::problem_severity::warning ? 'W' : 'E';
    }
    return 0;
}

// Whether `line`, a report as Reports keeps it ("E:" or "W:", then the
// message), is a report of `kind`: on the callback of the kind's severity,
// with a message the kind's form can print.
inline bool is_report_of(const std::string &line, vel::problem_kind kind) {
    const char letter = vel::severity_of(kind) == vel::problem_severity::warning ? 'W' : 'E';
    return line.size() >= 2 && line[0] == letter && line[1] == ':' &&
           is_message_of(line.c_str() + 2, kind);
}

// Collects reports as "E:" / "W:" lines, checking that each one arrives as
// ("%s", message) with at most VEL_MSG_MAX - 1 bytes and is a known message,
// on the callback its kind's severity names.  A harness that holds every
// line to its own message form and severity clears check_catalogue, since
// the catalogue search costs most of the time on long strings with
// thousands of reports.
struct Reports {
    std::vector<std::string> lines;
    bool check_catalogue = true;

    void attach(vel_parse_handle &h) {
        h.error_fn = &Reports::on_error;
        h.error_opaque = this;
        h.warn_fn = &Reports::on_warning;
        h.warn_opaque = this;
    }

    static int on_error(void *opaque, const char *format, ...) {
        va_list args;
        va_start(args, format);
        static_cast<Reports *>(opaque)->add("E:", format, args);
        va_end(args);
        return 0;
    }

    static int on_warning(void *opaque, const char *format, ...) {
        va_list args;
        va_start(args, format);
        static_cast<Reports *>(opaque)->add("W:", format, args);
        va_end(args);
        return 0;
    }

  private:
    void add(const char *kind, const char *format, va_list args) {
        FUZZ_CHECK(strcmp(format, "%s") == 0);
        const char *msg = va_arg(args, const char *);
        FUZZ_CHECK(msg != nullptr);
        FUZZ_CHECK(strlen(msg) <= VEL_MSG_MAX - 1);
        FUZZ_CHECK(!check_catalogue || catalogue_severity(msg) == kind[0]);
        lines.push_back(kind + std::string(msg));
    }
};

// Allocation hooks that remember the size of every live block, so that a
// harness knows each array's capacity and that nothing is freed twice or
// leaked.  One instance at a time (the hooks take no opaque pointer).
struct Heap {
    std::map<void *, size_t> live;
    unsigned allocs = 0;
    unsigned frees = 0;

    static Heap *&current() {
        static Heap *heap = nullptr;
        return heap;
    }

    static void *alloc(void *ptr, size_t size) {
        FUZZ_CHECK(ptr == nullptr);
        void *p = malloc(size);
        FUZZ_CHECK(p != nullptr);
        current()->live[p] = size;
        current()->allocs++;
        return p;
    }

    static void release(void *ptr) {
        FUZZ_CHECK(current()->live.erase(ptr) == 1);
        current()->frees++;
        free(ptr);
    }

    size_t size_of(const void *p) const {
        auto it = live.find(const_cast<void *>(p));
        FUZZ_CHECK(it != live.end());
        return it->second;
    }

    void attach(vel_parse_handle &h) {
        current() = this;
        h.alloc_fn = &Heap::alloc;
        h.free_fn = &Heap::release;
    }
};

// Member by member, so that padding never decides.
inline bool same_spec(const vel_spec_rec &a, const vel_spec_rec &b) {
    return a.conv == b.conv && a.l_count == b.l_count && a.h_count == b.h_count &&
           a.j_count == b.j_count && a.t_count == b.t_count && a.z_count == b.z_count &&
           a.q_count == b.q_count && a.left == b.left && a.zero_pad == b.zero_pad &&
           a.dots == b.dots && a.alt == b.alt && a.stars == b.stars &&
           a.star_at[0] == b.star_at[0] && a.star_at[1] == b.star_at[1] &&
           a.star_at[2] == b.star_at[2] && a.at_stars == b.at_stars && a.width == b.width &&
           a.precision == b.precision && a.max_width == b.max_width && a.offset == b.offset &&
           a.length == b.length && a.at_length == b.at_length && a.int_size == b.int_size &&
           a.spec_flags == b.spec_flags;
}

// Compares two field records; their spec pointers are compared as indexes
// into their own spec arrays.
inline bool same_field(const vel_field_rec &a, const vel_spec_rec *a_specs, const vel_field_rec &b,
                       const vel_spec_rec *b_specs) {
    const long ai = a.specs == nullptr ? -1 : a.specs - a_specs;
    const long bi = b.specs == nullptr ? -1 : b.specs - b_specs;
    return a.flags == b.flags && a.role == b.role && a.start == b.start && a.content == b.content &&
           a.format == b.format && a.encoding == b.encoding && a.end == b.end &&
           a.text_len == b.text_len && a.content_len == b.content_len &&
           a.format_len == b.format_len && a.encoding_len == b.encoding_len &&
           a.number == b.number && ai == bi && a.spec_count == b.spec_count &&
           a.reserved[0] == b.reserved[0] && a.reserved[1] == b.reserved[1] &&
           a.reserved[2] == b.reserved[2];
}

inline bool is_terminator(const vel_spec_rec &s) {
    return same_spec(s, vel_spec_rec{});
}

inline bool is_terminator(const vel_field_rec &r) {
    return same_field(r, nullptr, vel_field_rec{}, nullptr);
}

inline bool is_role(uint32_t role) {
    for (const vel::role_info &r : vel::role_table) {
        if (static_cast<unsigned char>(r.role) == role)
            return true;
    }
    return false;
}

// Every bit that a modifier of the vocabulary stands for.
constexpr uint64_t all_modifier_bits() {
    uint64_t bits = 0;
    for (const vel::modifier_info &m : vel::modifier_table)
        bits |= static_cast<uint64_t>(m.bit);
    return bits;
}

constexpr uint64_t kAllModifiers = all_modifier_bits();

// Whether `c` is a conversion character, which ends a conversion spec.
inline bool is_conversion_character(unsigned char c) {
    return c != 0 &&
           vel::conversion_characters.find(static_cast<char>(c)) != std::string_view::npos;
}

// Checks one spec list of `n` records and its terminator, parsed from the
// format text `text` of `text_len` characters: offsets and lengths stay inside the text (a
// conversion that ran out of text takes in the one character at its end),
// literal runs carry nothing else, and the counters keep their ranges.
inline void check_spec_list(const vel_spec_rec *list, int n, const char *text, int text_len) {
    for (int k = 0; k < n; k++) {
        const vel_spec_rec &s = list[k];
        FUZZ_CHECK(s.offset >= 0 && s.length >= 1);
        // A literal run carries nothing but its place.  (A conversion cut
        // short by a '+' at the text's end also has conv '+', but its number
        // slots never read as a run's zeros.)
        vel_spec_rec run{};
        run.conv = '+';
        run.offset = s.offset;
        run.length = s.length;
        if (same_spec(run, s)) {
            FUZZ_CHECK(s.offset + s.length <= text_len);
            continue;
        }
        FUZZ_CHECK(s.offset + s.length <= text_len + 1);
        FUZZ_CHECK(s.dots <= 2 && s.left <= 1 && s.alt <= 1);
        FUZZ_CHECK(s.zero_pad >= -1 && s.zero_pad <= 1);
        FUZZ_CHECK(s.int_size == 0 || s.int_size == 8 || s.int_size == 16 || s.int_size == 32 ||
                   s.int_size == 64);
        FUZZ_CHECK((s.spec_flags & ~VEL_SPEC_JN) == 0);
        FUZZ_CHECK(s.at_length >= 0 && s.at_length <= s.length);
        FUZZ_CHECK(s.at_stars <= s.at_length);
        FUZZ_CHECK(s.star_at[0] <= 1 && s.star_at[1] <= 1 && s.star_at[2] <= 1);
        if (s.star_at[0] == 0 && s.star_at[1] == 0 && s.star_at[2] == 0)
            FUZZ_CHECK(s.stars == 0);
        if (vel::is_long_conversion(s.conv))
            FUZZ_CHECK(s.l_count == 1);
        if (s.dots == 0)
            FUZZ_CHECK(s.precision == -1 && s.max_width == -1);
        if (s.precision >= 0 && s.dots < 2)
            FUZZ_CHECK(s.max_width == s.precision);
        // The conversion ends with its conversion character, or takes in the
        // character at the text's end when it ran out of text.
        const int last = s.offset + s.length - 1;
        FUZZ_CHECK(text[s.offset] == '%');
        FUZZ_CHECK(s.conv == static_cast<unsigned char>(text[last]));
        if (last < text_len)
            FUZZ_CHECK(s.conv == 0 || is_conversion_character(s.conv));
    }
    FUZZ_CHECK(is_terminator(list[n]));
}

// Checks the records of a finished split of `format` (`len` bytes): `count`
// records from `fields`, which cover the string from its start without gaps
// (up to where they stop), each kind with the members it must have.  Returns
// the offset at which the records stop.
inline long check_records(const char *format, long len, const vel_field_rec *fields, uint32_t count,
                          const vel_spec_rec *specs, const vel_spec_rec *spec_end) {
    long pos = 0;
    for (uint32_t i = 0; i < count; i++) {
        const vel_field_rec &r = fields[i];
        FUZZ_CHECK(r.reserved[0] == 0 && r.reserved[1] == 0 && r.reserved[2] == 0);
        FUZZ_CHECK(pos < len);
        switch (r.role) {
        case VEL_REC_TEXT:
            FUZZ_CHECK(r.flags == 0 && r.start == pos && r.content == pos);
            FUZZ_CHECK(r.content_len >= 1 && r.end == pos + r.content_len && r.end <= len);
            FUZZ_CHECK(r.format == VEL_OFF_NONE && r.encoding == VEL_OFF_NONE);
            for (long k = r.content; k < r.end; k++)
                FUZZ_CHECK(format[k] != '{' && format[k] != '\n');
            FUZZ_CHECK(r.end == len || format[r.end] == '{' || format[r.end] == '\n');
            pos = r.end;
            break;
        case VEL_REC_NEWLINE:
            FUZZ_CHECK(r.flags == 0 && r.start == pos && format[pos] == '\n');
            FUZZ_CHECK(r.text_len == 1 && r.end == VEL_OFF_NONE && r.content == VEL_OFF_NONE);
            FUZZ_CHECK(r.format == VEL_OFF_NONE && r.encoding == VEL_OFF_NONE);
            pos++;
            break;
        case VEL_REC_BRACES:
            FUZZ_CHECK(r.flags == 0 && r.start == pos + 1);
            FUZZ_CHECK(format[pos] == '{' && format[pos + 1] == '{');
            FUZZ_CHECK(r.text_len >= 2 && r.end == r.start + r.text_len + 1 && r.end <= len);
            FUZZ_CHECK(format[r.end - 2] == '}' && format[r.end - 1] == '}');
            FUZZ_CHECK(r.content == VEL_OFF_NONE && r.format == VEL_OFF_NONE &&
                       r.encoding == VEL_OFF_NONE);
            pos = r.end;
            break;
        default: {
            FUZZ_CHECK(is_role(r.role));
            FUZZ_CHECK((r.flags & ~kAllModifiers) == 0);
            FUZZ_CHECK(format[pos] == '{' && r.start == pos + 1);
            FUZZ_CHECK(r.text_len >= 1 && r.end == r.start + r.text_len + 1 && r.end <= len);
            FUZZ_CHECK(format[r.end - 1] == '}');
            const long inner_end = r.start + r.text_len;
            // Content, format text and encoding lie between the braces, in
            // that order.
            if (r.content == VEL_OFF_NONE) {
                FUZZ_CHECK(r.content_len == 0);
            } else {
                FUZZ_CHECK(r.content > r.start && r.content_len >= 1);
                FUZZ_CHECK(r.content + r.content_len <= inner_end);
            }
            if (r.format >= 0) {
                FUZZ_CHECK(r.format > r.start && r.format_len >= 0);
                FUZZ_CHECK(r.format + r.format_len <= inner_end);
                FUZZ_CHECK(format[r.format - 1] == '/');
                if (r.content != VEL_OFF_NONE)
                    FUZZ_CHECK(r.content + r.content_len < r.format);
            } else if (r.format == VEL_OFF_DEFAULT) {
                FUZZ_CHECK(r.format_len == 2);
                FUZZ_CHECK(r.content != VEL_OFF_NONE || (r.flags & VEL_MOD_ARGUMENT) != 0);
                FUZZ_CHECK(vel_role_wants_default_format(r.role));
            } else {
                FUZZ_CHECK(r.format == VEL_OFF_NONE && r.format_len == 0);
            }
            if (r.encoding == VEL_OFF_NONE) {
                FUZZ_CHECK(r.encoding_len == 0);
            } else {
                FUZZ_CHECK(r.format >= 0 && r.encoding > r.format + r.format_len);
                FUZZ_CHECK(r.encoding_len >= 1 && r.encoding + r.encoding_len == inner_end);
            }
            if (r.format == VEL_OFF_NONE) {
                FUZZ_CHECK(r.specs == nullptr && r.spec_count == 0);
            } else if (r.specs != nullptr) {
                FUZZ_CHECK(r.specs >= specs && r.specs + r.spec_count < spec_end);
                const char *text = r.format >= 0 ? format + r.format : vel_default_format;
                check_spec_list(r.specs, r.spec_count, text, r.format_len);
            } else {
                FUZZ_CHECK(r.spec_count == 0);
            }
            pos = r.end;
            break;
        }
        }
    }
    return pos;
}

using vel_test::Edge;
using vel_test::kEdges;

// The placements of vel_test::GuardedPages, for what a harness hands the
// library: a copy against an inaccessible page, valid until the next one.  A
// copy that cannot be made ends the run.
class GuardedBuffer {
  public:
    const char *place(const void *bytes, size_t n, Edge edge) {
        return made(pages_.place(bytes, n, edge));
    }
    const char *place_string(const void *bytes, size_t n, Edge edge) {
        return made(pages_.place_string(bytes, n, edge));
    }

  private:
    vel_test::GuardedPages pages_;

    static const char *made(const char *copy) {
        FUZZ_CHECK(copy != nullptr);
        return copy;
    }
};

// The buffer the harnesses place their input in, one per process.
inline GuardedBuffer &guarded_input() {
    static GuardedBuffer buffer;
    return buffer;
}

} // namespace vel_fuzz
