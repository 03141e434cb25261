/*
 * vel_format_grammar.hpp - the grammar of the vel format language, written
 * once (header-only, C++20, constexpr, no C library and no allocation).
 *
 * The library's parser and the compile-time checker (vel_format_check.hpp)
 * both read format strings with these functions.  Each is a template on a
 * sink, the reader's owner, which receives every problem the grammar finds
 * together with the bytes it is about, and decides what becomes of it: the
 * library formats the message of the table of problems and reports it
 * through the handle; the checker makes a vel::problem of it.  The sink's
 * answer says whether the reading goes on.
 *
 * The records the grammar fills are the library's own (vel_spec_rec); the
 * checker keeps each in a local and drops it when the next begins.
 */
#ifndef VEL_FORMAT_GRAMMAR_HPP
#define VEL_FORMAT_GRAMMAR_HPP

#if __cplusplus < 202002L
#error "vel_format_grammar.hpp needs C++20"
#endif

#include "vel_format.h"
#include "vel_format_problems.hpp"
#include "vel_format_vocabulary.hpp"

#include <cstddef>
#include <cstdint>

// The library's parser inlines the grammar into its loops; at compile time
// the attribute means nothing.
#if defined(__GNUC__) || defined(__clang__)
#define VEL_GRAMMAR_INLINE [[gnu::always_inline]] inline
#else
#define VEL_GRAMMAR_INLINE inline
#endif

namespace vel::grammar {

/* ---- Conversion specs ---- */

// What each byte of a conversion means: the vocabulary's classes.
inline constexpr detail::spec_classes spec_class = detail::make_spec_classes();

// A fresh spec slot: no digit, no width, no precision, no maximum width.
constexpr vel_spec_rec make_fresh_spec() noexcept {
    vel_spec_rec spec{};
    spec.zero_pad = -1;
    spec.width = -1;
    spec.precision = -1;
    spec.max_width = -1;
    return spec;
}

inline constexpr vel_spec_rec fresh_spec = make_fresh_spec();

constexpr bool is_decimal_digit(char c) noexcept {
    return c >= '0' && c <= '9';
}

// A problem of one conversion, as the grammar hands it to its sink.  The
// messages show the conversion from `before` or the format text from
// `text`; the piece at fault runs from `percent` through `last`, when that
// is known, else through the byte that ends the conversion (conversion_end).
struct conversion_fault {
    problem_kind kind;
    const char *text;    // the format text's start
    const char *percent; // the conversion's '%'
    const char *before;  // the byte before its body: the '%', or the '@' closing a group
    const char *last;    // the piece's last byte, or null
    const char *end;     // the format text's end
};

// Where the conversion whose body follows `before` ends, in a format text
// that ends at `end`: its conversion character, the zero byte, the byte
// that rejects it (an unsupported character, or a third '.'), or `end`.
constexpr const char *conversion_end(const char *before, const char *end) noexcept {
    int dots = 0;
    for (const char *p = before + 1; p < end; p++) {
        const detail::spec_byte kind = spec_class.kind[static_cast<unsigned char>(*p)];
        if (kind == detail::spec_byte::conversion || kind == detail::spec_byte::nul ||
            kind == detail::spec_byte::unsupported)
            return p;
        if (kind == detail::spec_byte::dot && dots++ == 2)
            return p;
    }
    return end;
}

// Hands a conversion's problem to the sink: whether the reading goes on.
// A problem that fails the parse ends the reading whatever the sink says.
template <class Sink>
constexpr bool report_conversion(Sink &sink, problem_kind kind, const char *text,
                                 const char *percent, const char *before, const char *last,
                                 const char *end) {
    const bool goes_on =
        sink.conversion_problem(conversion_fault{kind, text, percent, before, last, end});
    return goes_on && !fails_parse(kind);
}

// Reads the digits after the '!' at `bang` and records a valid integer
// size.  Returns where the reading goes on, or null when the sink stops it.
template <class Sink>
constexpr const char *read_int_size(Sink &sink, vel_spec_rec &spec, const char *text,
                                    const char *percent, const char *before, const char *bang,
                                    const char *end) {
    const char *p = bang + 1;
    unsigned value = 0;
    while (p < end && is_decimal_digit(*p)) {
        // Saturate: any number past 64 is just as invalid as a huge one.
        value = value > 1000 ? value : value * 10 + static_cast<unsigned>(*p - '0');
        p++;
    }
    if (p == bang + 1) {
        if (!report_conversion(sink, problem_kind::missing_integer_size, text, percent, before,
                               nullptr, end))
            return nullptr;
    } else if (value == 8 || value == 16 || value == 32 || value == 64) {
        spec.int_size = static_cast<std::uint8_t>(value);
    } else if (!report_conversion(sink, problem_kind::invalid_integer_size, text, percent, before,
                                  nullptr, end)) {
        return nullptr;
    }
    return p;
}

// Adds a digit to a number slot.  An absent (-1) or wrapped-negative slot
// starts afresh; the result is kept to 16 bits.
constexpr void add_digit(std::int16_t &slot, int digit) noexcept {
    slot =
        static_cast<std::int16_t>(static_cast<std::uint16_t>((slot < 0 ? 0 : slot) * 10 + digit));
}

// Reads the body of the conversion whose '%' is at `percent` into `spec`:
// the bytes after `before` (the '%', or the '@' that closes a leading
// group) up to its conversion character or a zero byte, which ends it with
// `conv` 0.  The format text, which starts at `text`, ends at `end`.
// Returns the position of the conversion's last byte (its conversion
// character, or `end` when it has none, `conv` then taking the byte
// there), or null when the conversion is rejected or the sink stops.
template <class Sink>
VEL_GRAMMAR_INLINE constexpr const char *read_spec_body(Sink &sink, vel_spec_rec &spec,
                                                        const char *text, const char *percent,
                                                        const char *before, const char *end) {
    using detail::spec_byte;
    // The byte's class is looked up where it is tested rather than kept: a
    // compiler evaluating the reading counts each statement as a step.
    for (const char *p = before + 1; p < end; p++) {
        const unsigned char c = static_cast<unsigned char>(*p);
        if (spec_class.kind[c] == spec_byte::conversion || spec_class.kind[c] == spec_byte::nul) {
            spec.conv = c;
            return p;
        }
        if (spec_class.kind[c] == spec_byte::digit) {
            if (spec.zero_pad < 0)
                spec.zero_pad = c == '0' ? 1 : 0;
            add_digit(spec.dots == 0   ? spec.width
                      : spec.dots == 1 ? spec.precision
                                       : spec.max_width,
                      c - '0');
            continue;
        }
        switch (spec_class.kind[c]) {
        case spec_byte::digit:
        case spec_byte::skip:
        case spec_byte::conversion:
        case spec_byte::nul:
            break; // the first three above; a skipped byte means nothing
        case spec_byte::left:
            spec.left = 1;
            break;
        case spec_byte::alt:
            spec.alt = 1;
            break;
        case spec_byte::dot:
            if (spec.dots == 2) {
                report_conversion(sink, problem_kind::too_many_dots, text, percent, before, p, end);
                return nullptr;
            }
            spec.dots++;
            break;
        case spec_byte::int_size:
            p = read_int_size(sink, spec, text, percent, before, p, end);
            if (p == nullptr)
                return nullptr;
            p--; // the loop steps on
            break;
        case spec_byte::jn:
            if (p + 1 < end && p[1] == 'N')
                spec.spec_flags |= VEL_SPEC_JN;
            else if (!report_conversion(sink, problem_kind::unknown_j_flag, text, percent, before,
                                        nullptr, end))
                return nullptr;
            break; // an 'N' after it is passed over as an ordinary letter
        case spec_byte::h:
            spec.h_count++;
            break;
        case spec_byte::j:
            spec.j_count++;
            break;
        case spec_byte::l:
            spec.l_count++;
            break;
        case spec_byte::q:
            spec.q_count++;
            break;
        case spec_byte::t:
            spec.t_count++;
            break;
        case spec_byte::z:
            spec.z_count++;
            break;
        case spec_byte::star:
            spec.stars++;
            spec.star_at[spec.dots] = 1;
            break;
        case spec_byte::unsupported:
            report_conversion(sink, problem_kind::unsupported_format, text, percent, before, p,
                              end);
            return nullptr;
        }
    }
    if (!report_conversion(sink, problem_kind::missing_format_character, text, percent, before, end,
                           end))
        return nullptr;
    spec.conv = static_cast<std::uint8_t>(*end);
    return end;
}

// Fills in what follows from the whole conversion once it has ended at
// `last`: the maximum width from the precision, the 'l' of 'D', 'O' and
// 'U', and the record's place in the format text that starts at `text`.
constexpr void complete_spec(vel_spec_rec &spec, const char *text, const char *percent,
                             const char *last) noexcept {
    if (spec.max_width < 0 && spec.precision >= 0)
        spec.max_width = spec.precision;
    if (is_long_conversion(spec.conv))
        spec.l_count = 1;
    spec.offset = static_cast<std::int16_t>(percent - text);
    spec.length = static_cast<std::int16_t>(last - percent + 1);
}

// Reads the conversion whose '%' is at `percent`, in the format text
// [text, end), into the fresh slot `spec`, after its leading '@' group if it
// has one, and completes it.  Returns the position of its last byte (its
// conversion character, or `end`), or null when it is rejected or the sink
// stops.  An '@' group that is not closed leaves no body to read: the record
// then ends at `end` like a conversion without a conversion character, and
// `ends_list` is set, since nothing after it is scanned.
template <class Sink>
constexpr const char *read_conversion(Sink &sink, vel_spec_rec &spec, const char *text,
                                      const char *percent, const char *end, bool &ends_list) {
    const char *before = percent;
    if (percent + 1 < end && percent[1] == '@') {
        const char *q = percent + 2;
        while (q < end && *q != '@') {
            if (*q == '*')
                spec.at_stars++;
            q++;
        }
        spec.at_length = static_cast<std::int16_t>(q - percent);
        if (q == end) {
            spec.conv = static_cast<std::uint8_t>(*end);
            complete_spec(spec, text, percent, end);
            ends_list = true;
            return end;
        }
        before = q;
    }
    const char *last = read_spec_body(sink, spec, text, percent, before, end);
    if (last == nullptr)
        return nullptr;
    complete_spec(spec, text, percent, last);
    return last;
}

} // namespace vel::grammar

#endif /* VEL_FORMAT_GRAMMAR_HPP */
