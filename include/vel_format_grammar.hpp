/*
 * vel_format_grammar.hpp - the grammar of the vel format language, written
 * once (header-only, C++20, constexpr, no C library and no allocation).
 *
 * The library's parser and the compile-time checker (vel_format_check.hpp)
 * both read format strings with these functions, in the order the data
 * flows: problems, descriptors, conversion specs, spec lists, fields, field
 * checks, the splitter, field numbers.  Each is a template on a scan policy
 * and a sink.  The scan policy says how bytes are found and where records
 * go: the library's uses its vector kernels and its arrays, the checker's
 * plain loops and a record and two spec slots that stand for the arrays.
 * The sink receives every problem the grammar finds together with the bytes
 * it is about, and decides what becomes of it: the library formats the
 * message of the table of problems and reports it through the handle; the
 * checker makes a vel::problem of it.  The sink's answer says whether the
 * reading goes on.
 *
 * The records the grammar fills are the library's own (vel_field_rec,
 * vel_spec_rec).  What each function takes from its policy and its sink is
 * listed before the first function that takes it.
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

/* ---- Problems ---- */

// A problem as the grammar hands it to its sink: its kind and the piece of
// the string it is about.  Conversions have their own (conversion_fault).
struct fault {
    problem_kind kind;
    const char *piece;                    // the bytes at fault
    std::size_t length;                   //   and how many
    std::uint32_t value = 0;              // the reused number, the int-group conversion
    const vel_field_rec *field = nullptr; // the field, for the checks' messages
};

// Hands a problem to the sink: whether the reading goes on.  A problem that
// fails the parse ends the reading whatever the sink says.  Inlined, so that
// a sink that always goes on leaves the reader no test of its answer.
template <class Sink> VEL_GRAMMAR_INLINE constexpr bool report(Sink &sink, const fault &f) {
    const bool goes_on = sink.problem(f);
    return goes_on && !fails_parse(f.kind);
}

/* ---- Descriptors ---- */

// What each byte of a descriptor means: the vocabulary's classes.
inline constexpr detail::descriptor_classes descriptor_class = detail::make_descriptor_classes();

// A sink is passed by reference, but by value to the readers kept out of
// line, so that a small sink travels in registers and the library's
// splitter need not keep one in memory.
//
// The readers below take from their scan policy `Scan`:
//   Scan::at(p, end)  the byte at `p`, or the zero byte at or past `end`,
//       the string's end (a reader of a zero-terminated string may ignore
//       `end`: it reads no further than the zero byte);
//   Scan::look_up_word(word, n)  what the long word of `n` bytes names, the
//       white space around it dropped: a word_meaning.

// What a descriptor's long word names: a role, else a modifier bit, else
// nothing (both 0).
struct word_meaning {
    std::uint64_t role;
    std::uint64_t modifier;
};

// Every long name of a descriptor, grouped by first byte, so that a word
// is compared only with the names that begin as it does.  Plain pointers
// and lengths: a compiler evaluates them in fewer steps than views.
struct word_entry {
    const char *text;
    std::size_t size;
    word_meaning meaning;
};

struct word_index {
    word_entry words[64];
    std::uint8_t first[257]; // the words of first byte c: [first[c], first[c + 1])
};

constexpr word_index make_word_index() noexcept {
    word_entry all[64] = {};
    std::size_t n = 0;
    for (const role_info &r : role_table)
        if (!r.name.empty())
            all[n++] = {r.name.data(), r.name.size(), {static_cast<unsigned char>(r.role), 0}};
    for (const modifier_info &m : modifier_table) {
        const word_meaning bit{0, static_cast<std::uint64_t>(m.bit)};
        all[n++] = {m.name.data(), m.name.size(), bit};
        if (!m.alias.empty())
            all[n++] = {m.alias.data(), m.alias.size(), bit};
    }
    word_index index{};
    std::size_t k = 0;
    for (unsigned c = 0; c < 256; c++) {
        index.first[c] = static_cast<std::uint8_t>(k);
        for (std::size_t i = 0; i < n; i++)
            if (static_cast<unsigned char>(all[i].text[0]) == c)
                index.words[k++] = all[i];
    }
    index.first[256] = static_cast<std::uint8_t>(k);
    return index;
}

inline constexpr word_index long_words = make_word_index();

// What the long word of `n` bytes at `word` names, the white space around
// it (Scan::is_space) dropped: a role, else a modifier bit, exactly and
// case-sensitively, as the library's name tables give them.
template <class Scan>
constexpr word_meaning look_up_word(const char *word, std::size_t n) noexcept {
    std::size_t from = 0;
    std::size_t to = n;
    while (from < to && Scan::is_space(static_cast<unsigned char>(word[from])))
        from++;
    while (to > from && Scan::is_space(static_cast<unsigned char>(word[to - 1])))
        to--;
    if (from == to)
        return {0, 0};
    const std::size_t size = to - from;
    const auto c = static_cast<unsigned char>(word[from]);
    for (unsigned i = long_words.first[c]; i < long_words.first[c + 1]; i++) {
        const word_entry &w = long_words.words[i];
        if (w.size != size)
            continue;
        std::size_t k = 1;
        while (k < size && w.text[k] == word[from + k])
            k++;
        if (k == size)
            return w.meaning;
    }
    return {0, 0};
}

// Reads the descriptor at `descriptor`, in a string that ends at `end`,
// byte by byte, with every report of its rules, into the flags, role and
// number of `rec`.  Returns the position of the byte that ends it, or null
// when it fails the parse or the sink stops the reading.
template <class Scan, class Sink>
constexpr const char *read_descriptor_bytes(Sink &sink, const char *descriptor, const char *end,
                                            vel_field_rec &rec) {
    using detail::descriptor_byte;
    std::uint64_t flags = 0;
    std::uint32_t role = 0;
    std::uint8_t number = 0; // descriptor numbers count modulo 256
    const char *p = descriptor;
    for (;;) {
        const unsigned char c = Scan::at(p, end);
        const descriptor_byte kind = descriptor_class.kind[c];
        // Every descriptor ends here, most after a byte or two: tested first.
        if (kind == descriptor_byte::end) {
            rec.flags = flags;
            rec.role = role != 0 ? role : 'V';
            rec.number = number;
            return p;
        }
        // The classes in the order they are met, so that each byte takes
        // one or two well-predicted branches rather than an indirect jump.
        if (kind == descriptor_byte::role) {
            if (role != 0) {
                report(sink, {problem_kind::multiple_types, p, 1});
                return nullptr;
            }
            role = c;
        } else if (kind == descriptor_byte::letter) {
            flags |= descriptor_class.bit[c];
        } else if (kind == descriptor_byte::digit) {
            number = static_cast<std::uint8_t>(number * 10 + (c - '0'));
        } else if (kind == descriptor_byte::comma) {
            const char *word = p + 1;
            const char *q = word;
            while (!detail::ends_long_word(static_cast<char>(Scan::at(q, end))))
                q++;
            const auto n = static_cast<std::size_t>(q - word);
            if (n > 0) {
                const word_meaning meaning = Scan::look_up_word(word, n);
                if (meaning.role != 0)
                    role = static_cast<std::uint32_t>(meaning.role);
                else if (meaning.modifier != 0)
                    flags |= meaning.modifier;
                else if (!report(sink, {problem_kind::unknown_keyword, word, n}))
                    return nullptr;
            }
            p = q; // a comma here starts the next word
            continue;
        } else if (kind == descriptor_byte::backslash) {
            if (Scan::at(p + 1, end) == '\0') {
                report(sink, {problem_kind::descriptor_backslash_at_end, p, 1});
                return nullptr;
            }
            p += 2; // the escaped byte means nothing, whatever it is
            continue;
        } else if (!report(sink, {problem_kind::unknown_modifier, p, 1})) {
            return nullptr;
        }
        // The colon rule, after every byte taken on its own.
        if ((role == 'N' || role == 'U') && (flags & VEL_MOD_COLON) != 0) {
            flags &= ~std::uint64_t{VEL_MOD_COLON};
            if (!report(sink, {problem_kind::colon_on_note_or_units, p, 1}))
                return nullptr;
        }
        p++;
    }
}

// A descriptor of letters alone, as nearly all are: an optional role letter,
// then modifier letters, then the byte that ends every descriptor (the empty
// descriptor is one such).  Taken whole: its end, or null when it is not of
// that shape or the colon rule would report, for read_descriptor_bytes to
// read instead.
//
// Fast path: fuzz_field_paths proves that it agrees with
// read_descriptor_bytes.
template <class Scan>
VEL_GRAMMAR_INLINE constexpr const char *read_letter_descriptor(const char *p, const char *end,
                                                                vel_field_rec &rec) noexcept {
    using detail::descriptor_byte;
    unsigned char c = Scan::at(p, end);
    std::uint32_t role = 'V';
    if (descriptor_class.kind[c] == descriptor_byte::role) {
        role = c;
        c = Scan::at(++p, end);
    }
    std::uint64_t flags = 0;
    while (descriptor_class.kind[c] == descriptor_byte::letter) {
        flags |= descriptor_class.bit[c];
        c = Scan::at(++p, end);
    }
    if (descriptor_class.kind[c] != descriptor_byte::end)
        return nullptr;
    if ((flags & VEL_MOD_COLON) != 0 && (role == 'N' || role == 'U'))
        return nullptr;
    rec.flags = flags;
    rec.role = role;
    rec.number = 0;
    return p;
}

// A field's descriptor: the letters' fast path when `kLetters` is set and
// it takes the descriptor, else read_descriptor_bytes, kept out of line:
// nearly every descriptor is of letters, and inlined into the library's
// splitter the loop's live values took the registers of the splitter's
// own.  `numbered` is set when the descriptor gives a number other than 0.
template <class Scan, class Sink>
[[gnu::noinline]] constexpr const char *read_descriptor_slowly(Sink sink, const char *descriptor,
                                                               const char *end, vel_field_rec &rec,
                                                               bool &numbered) {
    const char *p = read_descriptor_bytes<Scan>(sink, descriptor, end, rec);
    if (p != nullptr && rec.number != 0)
        numbered = true;
    return p;
}

template <bool kLetters, class Scan, class Sink>
VEL_GRAMMAR_INLINE constexpr const char *read_descriptor(Sink &sink, const char *descriptor,
                                                         const char *end, vel_field_rec &rec,
                                                         bool &numbered) {
    if constexpr (kLetters) {
        if (const char *after = read_letter_descriptor<Scan>(descriptor, end, rec);
            after != nullptr)
            return after;
    }
    return read_descriptor_slowly<Scan>(sink, descriptor, end, rec, numbered);
}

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
VEL_GRAMMAR_INLINE constexpr bool report_conversion(Sink &sink, problem_kind kind, const char *text,
                                                    const char *percent, const char *before,
                                                    const char *last, const char *end) {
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

/* ---- Spec lists ---- */

// The format text of a field that has none and whose role takes one.  A
// pointer to a literal: g++ with sanitizers does not compare addresses in an
// inline array with null during constant evaluation.
inline constexpr const char *default_format = "%s";

// One flag per byte value.
struct byte_table {
    bool on[256];
};

// The table that is set for the zero byte and the bytes of `Set`.
template <char... Set> constexpr byte_table make_stop_bytes() noexcept {
    byte_table bytes{};
    bytes.on[0] = true;
    ((bytes.on[static_cast<unsigned char>(Set)] = true), ...);
    return bytes;
}

template <char... Set> inline constexpr byte_table stop_bytes = make_stop_bytes<Set...>();

// The bytes that end a stretch of a literal run in a spec list: '%' and the
// backslash, and the bytes that may stand at a text's end.
inline constexpr const byte_table &spec_run_stops = stop_bytes<'%', '\\', '}', '/'>;

// Whether the byte at a text's end stops every scan of its spec list by
// itself: the zero byte that ends a string, or the '}' or '/' that closes a
// field's format text.  None of them is '%', a backslash, a conversion
// character or a byte a conversion goes on with, so the scans need not test
// their place against `end` before each byte.
constexpr bool ends_at_stop_byte(const char *end) noexcept {
    return stop_bytes<'}', '/'>.on[static_cast<unsigned char>(*end)];
}

// Whether `p` may be read and lies in the text.  With `kEndStops` the byte at
// `end` is known to stop every scan of a spec list by itself (see
// ends_at_stop_byte), so the scans test the byte they read and not its place.
template <bool kEndStops> constexpr bool in_text(const char *p, const char *end) noexcept {
    return kEndStops || p < end;
}

// The byte at `p` when it lies in the text, else the zero byte, which the
// readers below take for no part of a conversion.  The byte at `end` may
// always be read.
template <bool kEndStops> constexpr unsigned char byte_at(const char *p, const char *end) noexcept {
    return in_text<kEndStops>(p, end) ? static_cast<unsigned char>(*p) : 0;
}

// The position after the backslash at `p` in a spec list's text and the
// byte it takes with it, unless that is the text's end or the string's zero
// byte.
constexpr const char *past_escape(const char *p, const char *end) noexcept {
    return p + ((p + 1 < end && p[1] != '\0') ? 2 : 1);
}

// What the common-shape reader does with a byte after the numbers: ends the
// conversion with it (kPlainConversion), gives up (kPlainRefuse), or adds
// one to a length letter's counter, the member that
// plain_spec_actions.counter[action] names.  'D', 'O' and 'U', which also
// set `l_count`, are rare enough to be left to the general reader.
inline constexpr std::uint8_t kPlainRefuse = 0;
inline constexpr std::uint8_t kPlainConversion = 0xff;

// Each length letter's class, from action 1 on; action 0 gives up.
inline constexpr detail::spec_byte kPlainLetters[] = {
    detail::spec_byte::skip, detail::spec_byte::h, detail::spec_byte::j, detail::spec_byte::l,
    detail::spec_byte::q,    detail::spec_byte::t, detail::spec_byte::z,
};

inline constexpr std::size_t kPlainLetterCount = sizeof kPlainLetters / sizeof kPlainLetters[0];

// The action of each byte, and the member that counts each length letter's
// action.  Both in one table, so that the reader finds them from one
// address.
struct plain_actions {
    std::uint8_t action[256];
    std::uint8_t vel_spec_rec::*counter[kPlainLetterCount];
};

constexpr plain_actions make_plain_spec_actions() noexcept {
    plain_actions t{{},
                    {
                        nullptr,
                        &vel_spec_rec::h_count,
                        &vel_spec_rec::j_count,
                        &vel_spec_rec::l_count,
                        &vel_spec_rec::q_count,
                        &vel_spec_rec::t_count,
                        &vel_spec_rec::z_count,
                    }};
    for (int c = 0; c < 256; c++) {
        if (spec_class.kind[c] == detail::spec_byte::conversion)
            t.action[c] = kPlainConversion;
        for (std::uint8_t k = 1; k < kPlainLetterCount; k++) {
            if (spec_class.kind[c] == kPlainLetters[k])
                t.action[c] = k;
        }
        if (is_long_conversion(static_cast<unsigned char>(c)))
            t.action[c] = kPlainRefuse;
    }
    return t;
}

inline constexpr plain_actions plain_spec_actions = make_plain_spec_actions();

// The common-shape reader's flags ('-' and '#'), its '.' and its digits all
// lie at or below this byte, and every byte that it gives an action (a
// conversion character or a length letter) above it, so that a byte above it
// goes straight to the action table.
inline constexpr unsigned char kLastFlagOrDigit = '9';

constexpr bool splits_flags_from_actions() noexcept {
    for (int c = 0; c <= kLastFlagOrDigit; c++) {
        if (plain_spec_actions.action[c] != kPlainRefuse)
            return false;
    }
    for (const char *c = "-#.0123456789"; *c != '\0'; c++) {
        if (static_cast<unsigned char>(*c) > kLastFlagOrDigit)
            return false;
    }
    return true;
}

static_assert(splits_flags_from_actions());

// The common-shape reader compares its flags and its '.' by value, so it
// holds them to their classes here.
static_assert(spec_class.kind[static_cast<unsigned char>('-')] == detail::spec_byte::left &&
              spec_class.kind[static_cast<unsigned char>('#')] == detail::spec_byte::alt &&
              spec_class.kind[static_cast<unsigned char>('.')] == detail::spec_byte::dot);

// Reads the number of at most four digits that starts at `p`, whose first
// digit is `c`, into `value`, and leaves in `c` the byte after it.  Four
// digits cannot wrap a 16-bit slot, so none needs the wrap rule.  Returns the
// position after the digits, or null at a fifth digit.
template <bool kEndStops>
VEL_GRAMMAR_INLINE constexpr const char *read_plain_number(const char *p, const char *end,
                                                           unsigned char &c, int &value) noexcept {
    int n = c - '0';
    c = byte_at<kEndStops>(++p, end);
    for (int digits = 1; is_decimal_digit(static_cast<char>(c)); digits++) {
        if (digits == 4)
            return nullptr;
        n = n * 10 + (c - '0');
        c = byte_at<kEndStops>(++p, end);
    }
    value = n;
    return p;
}

// The shape that nearly every conversion takes: '%', an optional '-' and
// '#' in that order, an optional width, an optional '.' with an optional
// precision, any length letters, and a conversion character other than 'D',
// 'O' or 'U', each number of at most four digits.  On a fresh slot this adds
// what the general reader would add for such a text, applies the
// completion's rule for `max_width`, and returns the conversion character's
// position.  Anything else (another character, a fifth digit, a second '.',
// the text's end) returns null with the slot partly written, to be made
// fresh again and read by the general reader from the start.  Nothing here
// reports, so no message can be lost or moved.  Each byte is read once, into
// `c`: the record's byte members may alias the text, so a byte read again
// after a store would be loaded again.
//
// Fast path: fuzz_spec_paths proves that it gives what read_conversion gives.
template <bool kEndStops>
VEL_GRAMMAR_INLINE constexpr const char *parse_plain_spec(vel_spec_rec &spec, const char *percent,
                                                          const char *end) noexcept {
    const char *p = percent + 1;
    unsigned char c = byte_at<kEndStops>(p, end);
    // A conversion without flags or numbers, the most frequent, passes them
    // by with one test (see kLastFlagOrDigit).
    if (c <= kLastFlagOrDigit) {
        if (c == '-') {
            spec.left = 1;
            c = byte_at<kEndStops>(++p, end);
        }
        if (c == '#') {
            spec.alt = 1;
            c = byte_at<kEndStops>(++p, end);
        }
        // `zero_pad` tells whether the first digit of the conversion is a '0'.
        if (is_decimal_digit(static_cast<char>(c))) {
            spec.zero_pad = c == '0' ? 1 : 0;
            int width = 0;
            p = read_plain_number<kEndStops>(p, end, c, width);
            if (p == nullptr)
                return nullptr;
            spec.width = static_cast<std::int16_t>(width);
        }
        if (c == '.') {
            spec.dots = 1;
            c = byte_at<kEndStops>(++p, end);
            if (is_decimal_digit(static_cast<char>(c))) {
                if (spec.zero_pad < 0)
                    spec.zero_pad = c == '0' ? 1 : 0;
                int precision = 0;
                p = read_plain_number<kEndStops>(p, end, c, precision);
                if (p == nullptr)
                    return nullptr;
                spec.precision = spec.max_width = static_cast<std::int16_t>(precision);
            }
        }
    }
    // The end of the text, and the stop byte at `end`, give no action.  Most
    // conversions have no length letter, so the conversion character is the
    // path laid out straight.
    for (;; c = byte_at<kEndStops>(++p, end)) {
        const std::uint8_t action = plain_spec_actions.action[c];
        if (action == kPlainConversion) [[likely]] {
            spec.conv = c;
            return p;
        }
        if (action == kPlainRefuse)
            return nullptr;
        spec.*plain_spec_actions.counter[action] += 1; // a length letter's counter
    }
}

// Writes the literal run [run, run_end) of the text at `text` into `slot`.
template <class Slot>
constexpr void write_run(Slot slot, const char *text, const char *run,
                         const char *run_end) noexcept {
    *slot = vel_spec_rec{};
    slot->conv = '+';
    slot->offset = static_cast<std::int16_t>(run - text);
    slot->length = static_cast<std::int16_t>(run_end - run);
}

// The scans of a spec list take, from their scan policy `Scan`:
//   Scan::run_stop<kEndStops>(lo, p, end)  where the scan of a literal run
//       stops next: the first '%' or backslash from `p` on, or `end`; with
//       `kEndStops` also a zero byte, '}' or '/' before it, since the byte
//       at `end` is one of those;
//   Scan::write_fresh(slot)   makes the slot a fresh spec slot;
//   Scan::has_slot_after(slot, array_end)  whether the slot after `slot`,
//       for the terminator, also lies inside the array.
// Slots are reached through `Slot`, a pointer into the spec array or a
// cursor that behaves as one.  A list is written from `next`, which it
// moves past its terminator; `array_end` ends the array.

// The spec list reader proper.  `lo` is the lowest address the scans may
// load from: the text's start for a caller's text, the string's start
// within a field.  `kEndStops` says that the text ends at a stop byte (see
// ends_at_stop_byte).  `resume`, when given, is where the scan goes on after
// the text's first record, a conversion that the caller has written into the
// cursor's slot and completed as the scan would (read_leading_plain_spec).
// Returns the records written, -2 when the array has no room for them
// (nothing is then moved), or -1 when a conversion fails the parse.
//
// Fast path: each conversion is read first by the common-shape reader
// (parse_plain_spec), and by the general reader (read_conversion) only when
// that reader refuses it.  fuzz_spec_paths proves that both give the same
// records, and that every list agrees with the list of the general reader
// alone, with the text ending at a stop byte and not, with room and without.
template <bool kEndStops, bool kAmple, bool kPlain, class Scan, class Sink, class Slot>
VEL_GRAMMAR_INLINE constexpr int scan_spec_list(Sink &sink, Slot &next, const char *text,
                                                const char *end, const char *lo, Slot array_end,
                                                const char *resume) {
    const Slot first = next;
    Slot slot = first;
    // The room rule: a record may take a slot only when the slot after it,
    // for the terminator, also lies inside the array.  Counted as a distance,
    // since `slot + 1` would point beyond the array when the cursor is at its
    // end.  With `kAmple` the caller has found a slot for every byte of the
    // text and one for the terminator, so no test can fail.
    auto has_room = [&] { return kAmple || array_end - slot > 1; };
    // Where the open literal run starts, or the run that the next byte would
    // open: the text's start, the byte after the last record, or the second
    // '%' of a "%%" that opened it.  A run is open once the scan has passed
    // it; after a conversion that ends at `end` it lies beyond the text.
    const char *run = text;
    const char *p = text;
    if (resume != nullptr) {
        slot++;
        p = run = resume;
    }
    // With `kEndStops` the scan leaves the loop where its search stops at
    // `end`, or where a conversion leaves nothing after it.
    while (kEndStops || p < end) {
        const char *stop = Scan::template run_stop<kEndStops>(lo, p, end);
        if constexpr (kEndStops) {
            // The byte at `end` is no '%' and no backslash, so a '%' is told
            // by one test.
            if (*stop != '%') {
                if (*stop == '\\') {
                    p = past_escape(stop, end);
                    continue;
                }
                if (stop == end)
                    break;
                p = stop + 1; // a zero byte, '}' or '/' inside a caller's text
                continue;
            }
        } else {
            if (stop == end)
                break;
            if (*stop == '\\') {
                p = past_escape(stop, end);
                continue;
            }
        }
        // A run is open at this '%' whenever the scan passed over a stretch
        // of it to get here.
        const bool run_open = run != stop;
        p = stop;
        // A "%%" is no conversion: the run goes on over it, and a run that it
        // opens starts at its second '%'.
        if (in_text<kEndStops>(p + 1, end) && p[1] == '%') {
            if (!run_open)
                run = p + 1;
            p += 2;
            continue;
        }
        if (run_open) {
            if (!has_room())
                return -2;
            write_run(slot++, text, run, p);
        }
        if (!has_room())
            return -2;
        Scan::write_fresh(slot);
        const char *r = kPlain ? parse_plain_spec<kEndStops>(*slot, p, end) : nullptr;
        if (r != nullptr) {
            slot->offset = static_cast<std::int16_t>(p - text);
            slot->length = static_cast<std::int16_t>(r + 1 - p);
        } else {
            if (kPlain)
                Scan::write_fresh(slot); // the reader may have written part of it
            bool ends_list = false;
            r = read_conversion(sink, *slot, text, p, end, ends_list);
            if (r == nullptr)
                return -1;
            if (ends_list || (kEndStops && r == end)) {
                // Nothing after the conversion is scanned, or it ran to `end`.
                slot++;
                run = end;
                break;
            }
        }
        // The common-shape reader ends a conversion before `end`, whose
        // byte is none of a conversion's; when nothing is left after it, the
        // next search stops at `end` at once.
        slot++;
        p = run = r + 1;
    }
    if (run < end) {
        if (!has_room())
            return -2;
        write_run(slot++, text, run, end);
    }
    *slot = vel_spec_rec{};
    next = slot + 1;
    return static_cast<int>(slot - first);
}

// The list of an empty text: its terminator alone, under the room rule.
template <class Slot> constexpr int write_empty_list(Slot &next, Slot array_end) noexcept {
    const Slot slot = next;
    if (!(slot < array_end))
        return -2;
    *slot = vel_spec_rec{};
    next = slot + 1;
    return 0;
}

// Most format texts that begin with a conversion begin with one of the
// common shape, and many are nothing more.  This reads such a first
// conversion into the cursor's slot, under the scan's own room test, and
// completes it as the scan would.  True when it is the whole text: the list
// and its terminator are then written and the cursor moved.  Otherwise the
// scan must run, from `resume` when it is set (after the record written
// here), else from the start (the slot, perhaps written in part, is then
// written whole again by the scan before the list ends).
//
// Fast path: proven against the general reader by fuzz_spec_paths like the
// scan's own use of the common-shape reader.
template <bool kEndStops, class Scan, class Slot>
VEL_GRAMMAR_INLINE constexpr bool read_leading_plain_spec(Slot &next, const char *text,
                                                          const char *end, Slot array_end,
                                                          const char *&resume) noexcept {
    const Slot slot = next;
    // With `kEndStops` the first byte may be read even in an empty text: it
    // is then the stop byte at `end`, no '%'.  A '%' that ends the text is
    // refused by the common-shape reader.
    if (!(in_text<kEndStops>(text, end) && text[0] == '%' && Scan::has_slot_after(slot, array_end)))
        return false;
    Scan::write_fresh(slot);
    const char *r = parse_plain_spec<kEndStops>(*slot, text, end);
    if (r == nullptr)
        return false;
    const char *after = r + 1;
    slot->length = static_cast<std::int16_t>(after - text); // `offset` is 0
    if (after < end) {
        resume = after;
        return false;
    }
    slot[1] = vel_spec_rec{};
    next = slot + 2;
    return true;
}

// The whole spec list of a field's format text [text, end), whose end is the
// '}' or '/' that closes it, so that an empty text shows no '%' to the first
// test: a first conversion of the common shape that is the whole text, then
// the empty text, then the scan, which the scan policy runs:
//   Scan::scan_field_specs(sink, next, text, end, lo, array_end, resume)
//       scan_spec_list<true, false, true, Scan> with those arguments, or a
//       call that does what it does (the library keeps it out of line).
// `lo` is the string's start.
template <class Scan, class Sink, class Slot>
VEL_GRAMMAR_INLINE constexpr int field_spec_list(Sink &sink, Slot &next, const char *text,
                                                 const char *end, const char *lo, Slot array_end) {
    const char *resume = nullptr;
    if (read_leading_plain_spec<true, Scan>(next, text, end, array_end, resume))
        return 1;
    if (!(text < end))
        return write_empty_list(next, array_end);
    return Scan::scan_field_specs(sink, next, text, end, lo, array_end, resume);
}

/* ---- Field checks ---- */

// The checks take from their scan policy `Scan` the character classes of
// the reader (the library asks the current locale, the checker takes the
// "C" locale's) and a search:
//   Scan::is_digit(c), Scan::is_upper(c), Scan::is_space(c);
//   Scan::find_first<Set...>(lo, p, end)  the first byte of the set in
//       [p, end), or `end`; `lo` is the lowest address it may load from.
// Each check reads a finished field record `rec` of the string `format`,
// and returns whether the reading goes on.

// The piece of the int-group checks: the field's own format text, else the
// whole field from its '{' through its '}'.
constexpr fault int_group_fault(problem_kind kind, const char *format, const vel_field_rec &rec,
                                std::uint32_t value = 0) noexcept {
    if (rec.format >= 0)
        return {kind, format + rec.format, static_cast<std::size_t>(rec.format_len), value, &rec};
    return {kind, format + rec.start - 1, static_cast<std::size_t>(rec.end - (rec.start - 1)),
            value, &rec};
}

// The walk over a field name when the style checks are asked for, which is
// rare: kept out of line so that the plain check below stays small.
template <class Scan, class Sink>
[[gnu::noinline]] constexpr bool check_name_style(Sink sink, const char *format,
                                                  const vel_field_rec &rec) {
    const char *name = format + rec.content;
    const int n = rec.content_len;
    const auto length = static_cast<std::size_t>(n);
    bool percent = false;
    bool underscore = false;
    bool upper = false;
    for (int i = 0; i < n; i++) {
        const unsigned char c = static_cast<unsigned char>(name[i]);
        if (c == '%' && !percent) {
            percent = true;
            if (!report(sink, {problem_kind::name_contains_percent, name, length, 0, &rec}))
                return false;
        }
        if (c == '_' && !underscore) {
            underscore = true;
            if (!report(sink, {problem_kind::name_has_underscore, name, length, 0, &rec}))
                return false;
        }
        if (Scan::is_upper(c) && !upper) {
            upper = true;
            if (!report(sink, {problem_kind::name_not_lower_case, name, length, 0, &rec}))
                return false;
        }
    }
    if (n < VEL_MIN_NAME_LEN && !percent)
        return report(sink, {problem_kind::name_too_short, name, length, 0, &rec});
    return true;
}

// The name checks of a value field with content.  Without the style checks
// a name takes one digit test and one search for a percent sign.
//
// Fast path: that search in place of the style checks' walk.
// fuzz_field_paths proves that it reports what the walk reports, less the
// style warnings.
template <class Scan, class Sink>
VEL_GRAMMAR_INLINE constexpr bool check_name(Sink &sink, const char *format,
                                             const vel_field_rec &rec, bool style) {
    const char *name = format + rec.content;
    const int n = rec.content_len;
    const auto length = static_cast<std::size_t>(n);
    if (Scan::is_digit(static_cast<unsigned char>(name[0])) &&
        !report(sink, {problem_kind::name_starts_with_digit, name, length, 0, &rec}))
        return false;
    if (style)
        return check_name_style<Scan>(sink, format, rec);
    // Only the percent sign is looked for: one search, not a walk.
    if (Scan::template find_first<'%'>(format, name, name + n) != name + n)
        return report(sink, {problem_kind::name_contains_percent, name, length, 0, &rec});
    return true;
}

// The int-group checks: one conversion, 'd', 'i' or 'u', without leading
// zeroes.  Kept out of line, as the anchor checks are: few fields need them.
template <class Sink>
[[gnu::noinline]] constexpr bool check_int_group(Sink sink, const char *format,
                                                 const vel_field_rec &rec) {
    if (rec.spec_count != 1)
        return report(sink, int_group_fault(problem_kind::int_group_invalid_format, format, rec));
    const vel_spec_rec &spec = rec.specs[0];
    if (spec.conv != 'd' && spec.conv != 'i' && spec.conv != 'u')
        return report(
            sink, int_group_fault(problem_kind::int_group_invalid_type, format, rec, spec.conv));
    if (spec.zero_pad == 1)
        return report(sink, int_group_fault(problem_kind::int_group_leading_zeroes, format, rec));
    return true;
}

// True when the anchor's format text is '%d', '%u', or a plain decimal
// number read to its very end as strtol reads one: white space, an optional
// sign, at least one digit.  The text is not zero-terminated at `len`, but
// the byte there is the '/' or '}' that closed it, which ends any such
// reading.
template <class Scan> constexpr bool is_anchor_format(const char *text, int len) noexcept {
    if (len == 2 && text[0] == '%' && (text[1] == 'd' || text[1] == 'u'))
        return true;
    const char *p = text;
    while (Scan::is_space(static_cast<unsigned char>(*p)))
        p++;
    if (*p == '+' || *p == '-')
        p++;
    const char *digits = p;
    while (is_decimal_digit(*p))
        p++;
    return p > digits && p == text + len;
}

// The anchor checks: a content of a decimal width, a format of '%d' or
// '%u' or a number, not both.
template <class Scan, class Sink>
[[gnu::noinline]] constexpr bool check_anchor(Sink sink, const char *format,
                                              const vel_field_rec &rec) {
    if (rec.content >= 0) {
        const char *content = format + rec.content;
        for (int i = content[0] == '-' ? 1 : 0; i < rec.content_len; i++) {
            if (!Scan::is_digit(static_cast<unsigned char>(content[i]))) {
                if (!report(sink, {problem_kind::anchor_content_not_width, content,
                                   static_cast<std::size_t>(rec.content_len), 0, &rec}))
                    return false;
                break;
            }
        }
    }
    if (rec.format >= 0 && rec.format_len > 0) {
        const char *text = format + rec.format;
        const auto length = static_cast<std::size_t>(rec.format_len);
        if (rec.content >= 0 &&
            !report(sink, {problem_kind::anchor_width_and_format, text, length, 0, &rec}))
            return false;
        if (!is_anchor_format<Scan>(text, rec.format_len))
            return report(sink, {problem_kind::anchor_format_invalid, text, length, 0, &rec});
    }
    return true;
}

// Runs the checks of one finished field; false when the parse fails or the
// sink stops the reading.  Most fields only pass its tests on role and
// flags.
template <class Scan, class Sink>
VEL_GRAMMAR_INLINE constexpr bool check_field(Sink &sink, const char *format,
                                              const vel_field_rec &rec, bool style) {
    if (rec.role == 'V') {
        if (rec.content >= 0 && !check_name<Scan>(sink, format, rec, style))
            return false;
        if ((rec.flags & VEL_MOD_INT_GROUP) != 0 && !check_int_group(sink, format, rec))
            return false;
    }
    if ((rec.role == '[' || rec.role == ']') && !check_anchor<Scan>(sink, format, rec))
        return false;
    if ((rec.flags & VEL_MOD_HUMANIZE) != 0 && rec.format < 0) {
        const char *brace = format + rec.start - 1;
        return report(sink, {problem_kind::humanize_without_format, brace,
                             static_cast<std::size_t>(format + rec.end - brace), 0, &rec});
    }
    return true;
}

/* ---- Fields ---- */

// The field reader takes from its scan policy `Scan`, besides what the
// descriptor and spec list readers take:
//   Scan::part_state  what one scan of a field's part leaves for the next;
//   Scan::part_end(sink, format, p, end, state)  where the content or the
//       format text from `p` ends: at the first '}', '/' or zero byte that
//       a backslash does not escape, or `end`; null after reporting
//       backslash_at_end (report_backslash_at_end) for a backslash that
//       ends the string.

// Reports a backslash at `p` that ends the string within a field's part.
template <class Sink>
VEL_GRAMMAR_INLINE constexpr void report_backslash_at_end(Sink &sink, const char *p) {
    report(sink, {problem_kind::backslash_at_end, p, 1});
}

// Reads a field's encoding, which starts at `encoding` and ends at the next
// '}' or at `end`, into `rec`; returns where it ends, or null when the sink
// stops.  Kept out of line: few fields have one, and its report, after
// which the parse goes on, would otherwise keep the field's values alive
// across a call.
template <class Scan, class Sink>
[[gnu::noinline]] constexpr const char *read_encoding(Sink sink, const char *format,
                                                      const char *encoding, const char *end,
                                                      vel_field_rec &rec) {
    const char *p = Scan::template find_first<'}'>(format, encoding, end);
    if (p == encoding) {
        if (!report(sink, {problem_kind::empty_encoding, encoding - 1, 1}))
            return nullptr;
    } else {
        rec.encoding = static_cast<std::int16_t>(encoding - format);
        rec.encoding_len = static_cast<std::int16_t>(p - encoding);
    }
    return p;
}

// Reads the spec list of a field: its format text [text, text_end), or the
// default format when it has none and its role takes one, into the slots
// from `next`.  Sets the record's list and format members.  Returns false
// when a conversion fails the parse or the sink stops; `specs_lost`, when
// given, is set when the list found no room.
template <class Scan, class Sink, class Slot>
VEL_GRAMMAR_INLINE constexpr bool
read_field_specs(Sink &sink, Slot &next, Slot spec_end, const char *format, const char *text,
                 const char *text_end, vel_field_rec &rec, bool *specs_lost) {
    // The spec list's records, -2 when it found no room, or kNoList.
    constexpr int kNoList = -3;
    int n = kNoList;
    const Slot first = next;
    if (text != nullptr) {
        rec.format = static_cast<std::int16_t>(text - format);
        rec.format_len = static_cast<std::int16_t>(text_end - text);
        // A format text ends at the '/' or '}' that closes it (a field cut
        // short by the string's end has failed before), a byte that stops
        // every scan.  The scans may load from the string's start.
        n = field_spec_list<Scan>(sink, next, text, text_end, format, spec_end);
        if (n == -1)
            return false;
    } else if ((rec.content_len > 0 || (rec.flags & VEL_MOD_ARGUMENT) != 0) &&
               role_takes_default_format(rec.role)) {
        rec.format = VEL_OFF_DEFAULT;
        rec.format_len = 2;
        n = field_spec_list<Scan>(sink, next, default_format, default_format + 2, default_format,
                                  spec_end);
    } else {
        rec.format_len = 0;
    }
    if (n < 0) {
        // -2: no room in the spec array; the field keeps its format text.
        rec.specs = nullptr;
        rec.spec_count = 0;
        if (n == -2 && specs_lost != nullptr)
            *specs_lost = true;
    } else {
        rec.specs = &*first;
        rec.spec_count = static_cast<std::uint16_t>(n); // at most one a byte: fits
    }
    return true;
}

// Reads the field whose '{' is at `brace`, in the string [format, end),
// into `rec`, whose parts the caller has marked absent, and its spec list
// into the slots from the sink's cursor, sink.next(); runs the field checks
// when the sink's sink.flags() asks for them (VEL_PARSE_CHECK,
// VEL_PARSE_CHECK_STYLE).  Both are the sink's, read where they are needed,
// so that nothing holds them meanwhile.  Returns the position
// after its closing '}', or null when the parse fails or the sink stops.
// `numbered` is set when the field has a number, and `specs_lost`, when
// given, when its spec list found no room.
template <bool kLetters, class Scan, class Sink, class Slot>
VEL_GRAMMAR_INLINE constexpr const char *
read_field(Sink &sink, Slot spec_end, const char *format, const char *end, const char *brace,
           vel_field_rec &rec, bool &numbered, bool *specs_lost) {
    rec.start = static_cast<std::int16_t>(brace + 1 - format);
    const char *p = read_descriptor<kLetters, Scan>(sink, brace + 1, end, rec, numbered);
    if (p == nullptr)
        return nullptr;
    if (Scan::at(p, end) != ':') {
        report(sink, {problem_kind::missing_content, p, Scan::at(p, end) != '\0' ? 1u : 0u});
        return nullptr;
    }

    const char *content = p + 1;
    typename Scan::part_state seen{};
    p = Scan::part_end(sink, format, content, end, seen);
    if (p == nullptr)
        return nullptr;
    rec.content_len = static_cast<std::int16_t>(p - content);
    if (p != content)
        rec.content = static_cast<std::int16_t>(content - format);

    const char *text = nullptr;
    const char *text_end = nullptr;
    if (Scan::at(p, end) == '/') {
        text = p + 1;
        p = Scan::part_end(sink, format, text, end, seen);
        if (p == nullptr)
            return nullptr;
        text_end = p;
    }

    rec.encoding_len = 0;
    if (text != nullptr && Scan::at(p, end) == '/') {
        p = read_encoding<Scan>(sink, format, p + 1, end, rec);
        if (p == nullptr)
            return nullptr;
    }

    if (Scan::at(p, end) != '}') {
        report(sink, {problem_kind::missing_closing_brace, brace, 1});
        return nullptr;
    }
    rec.text_len = static_cast<std::int16_t>(p - (brace + 1));
    rec.end = static_cast<std::int16_t>(p + 1 - format);

    if (!read_field_specs<Scan>(sink, sink.next(), spec_end, format, text, text_end, rec,
                                specs_lost))
        return nullptr;
    const std::uint32_t flags = sink.flags();
    if ((flags & VEL_PARSE_CHECK) != 0 &&
        !check_field<Scan>(sink, format, rec, (flags & VEL_PARSE_CHECK_STYLE) != 0))
        return nullptr;
    return p + 1;
}

/* ---- The splitter ---- */

// A record as the splitter opens it: its parts absent until the pass finds
// them, every other member 0.
constexpr vel_field_rec make_open_record() noexcept {
    vel_field_rec rec{};
    rec.content = VEL_OFF_NONE;
    rec.format = VEL_OFF_NONE;
    rec.encoding = VEL_OFF_NONE;
    rec.end = VEL_OFF_NONE;
    return rec;
}

inline constexpr vel_field_rec open_record = make_open_record();

// The splitter takes from its scan policy `Scan`, besides what the field
// reader takes:
//   Scan::open_record<kFresh>(rec)  opens the record at `rec`: its parts
//       absent, and with `kFresh` every other member 0 (the arrays of a
//       parse entry, which it has not cleared), else `reserved` 0 and the
//       members a kind of record does not use as the array held them;
//   Scan::text_end(format, p, end, no_breaks)  where the literal text whose
//       first byte is at `p` (no '{', newline or zero byte) ends: at the
//       next '{', newline or zero byte; `no_breaks` says that the string
//       holds no '{' and no newline;
// and from its sink:
//   sink.record_opens(first)  before each record, its first byte (the '{'
//       of a field or of doubled braces);
//   sink.record_read(index, first, after, number)  after each record, the
//       bytes [first, after) it took and the number its descriptor gave (0
//       for none), for a sink that checks the numbers as the pass goes.
// Records are reached through `Rec`, a pointer into the field array or a
// cursor that behaves as one.

// The pass over the string [format, end): each record from `next` on,
// until the string or the array that `records_end` ends runs out, and the
// terminator after them when there is room.  Returns where the pass
// stopped (`end` when it read the whole string), or null when the parse
// fails or the sink stops.  `next` is left after the last record;
// `numbered` is set when a field has a number; `specs_lost`, when given,
// when a field's spec list found no room.
template <bool kFresh, class Scan, class Sink, class Rec, class Slot>
VEL_GRAMMAR_INLINE constexpr const char *
split_fields(Sink &sink, Rec &next, Rec records_end, Slot spec_end, const char *format,
             const char *end, bool &numbered, bool *specs_lost, bool no_breaks) {
    const Rec records = next;
    Rec rec = records;
    if (Scan::at(format, end) == '\0') {
        if (rec < records_end)
            *rec = vel_field_rec{};
        return format;
    }
    const char *p = format;
    while (rec < records_end) {
        // Each kind of record writes its own `start` below (a field's in
        // read_field).
        Scan::template open_record<kFresh>(rec);
        const char *const first = p;
        sink.record_opens(first);
        if (*p == '\n') {
            rec->start = static_cast<std::int16_t>(p - format);
            rec->role = VEL_REC_NEWLINE;
            rec->flags = 0;
            rec->number = 0;
            rec->text_len = 1;
            p++;
        } else if (*p == '{' && Scan::at(p + 1, end) == '{') {
            rec->start = static_cast<std::int16_t>(p + 1 - format);
            rec->role = VEL_REC_BRACES;
            rec->flags = 0;
            rec->number = 0;
            const char *q = Scan::template find_first<'}'>(format, p + 2, end);
            while (q != end && Scan::at(q + 1, end) != '}')
                q = Scan::template find_first<'}'>(format, q + 1, end);
            if (q == end) {
                report(sink, {problem_kind::missing_closing_double_brace, p, 2});
                return nullptr;
            }
            rec->text_len = static_cast<std::int16_t>((q + 1) - (p + 1));
            rec->end = static_cast<std::int16_t>(q + 2 - format);
            p = q + 2;
        } else if (*p == '{') {
            p = read_field<true, Scan>(sink, spec_end, format, end, p, *rec, numbered, specs_lost);
            if (p == nullptr)
                return nullptr;
        } else {
            const char *q = Scan::text_end(format, p, end, no_breaks);
            rec->start = static_cast<std::int16_t>(p - format);
            rec->role = VEL_REC_TEXT;
            rec->flags = 0;
            rec->number = 0;
            rec->content = static_cast<std::int16_t>(p - format);
            rec->content_len = static_cast<std::int16_t>(q - p);
            rec->end = static_cast<std::int16_t>(q - format);
            p = q;
        }
        sink.record_read(rec - records, first, p, rec->number);
        rec++;
        if (Scan::at(p, end) == '\0')
            break;
    }
    if (rec < records_end)
        *rec = vel_field_rec{};
    next = rec;
    return p;
}

/* ---- Field numbers ---- */

// The rule of the numbers, checked as the records come, in order: a field
// whose descriptor gives no number takes its position (1 up); the pass
// fails at the first record whose given number exceeds the record count,
// or whose number up to 64 an earlier record holds.  Numbers above 64 are
// never compared.  Only a string with a numbered field is checked.
class numbering {
  public:
    // Notes the record at `index`, the bytes [start, start + length) of the
    // string, with the number its descriptor gave (0 for none).
    constexpr void note(std::size_t index, std::size_t start, std::size_t length,
                        unsigned given) noexcept {
        if (given != 0 && !started_) {
            // The records before this one take their positions as numbers,
            // 1 up: distinct, and none beyond the count.
            started_ = true;
            used_ = index >= 64 ? ~std::uint64_t{0} : (std::uint64_t{1} << index) - 1;
        }
        if (!started_)
            return;
        const std::size_t number = given != 0 ? given : index + 1;
        // The count is known only at the end, so each record that could
        // exceed it (a number above its own position) is kept; those stand
        // among the first 255 records, numbers being at most 255.
        if (given > index + 1)
            exceeding_[exceeding_count_++] = pack(index, start, length, given);
        if (number <= 64 && reused_.number == 0) {
            const std::uint64_t bit = std::uint64_t{1} << (number - 1);
            if ((used_ & bit) != 0)
                reused_ = {index, start, length, static_cast<unsigned>(number)};
            used_ |= bit;
        }
    }

    constexpr bool started() const noexcept {
        return started_;
    }

    // Reports the first refused number of the string at `format`, whose
    // records number `count`: false when the parse fails (or the sink
    // stopped).
    template <class Sink>
    constexpr bool verdict(Sink &sink, const char *format, std::size_t count) {
        for (std::size_t k = 0; k < exceeding_count_; k++) {
            const kept r = unpack(exceeding_[k]);
            if (r.number > count) {
                if (reused_.number != 0 && reused_.index < r.index)
                    break;
                return report(sink,
                              {problem_kind::field_number_exceeds, format + r.start, r.length});
            }
        }
        if (reused_.number != 0)
            return report(sink, {problem_kind::field_number_reused, format + reused_.start,
                                 reused_.length, reused_.number});
        return true;
    }

  private:
    struct kept {
        std::size_t index;
        std::size_t start;
        std::size_t length;
        unsigned number;
    };

    // A kept record in one word: its index and number take 8 bits each
    // (index below 255, number at most 255), its start and length 16 each
    // (the string has at most 32000 bytes).  An array of words left without
    // initialisers costs a compiler nothing until a word is stored there,
    // unlike one of structures.
    static constexpr std::uint64_t pack(std::size_t index, std::size_t start, std::size_t length,
                                        unsigned number) noexcept {
        return std::uint64_t{index} | std::uint64_t{number} << 8 | std::uint64_t{start} << 16 |
               std::uint64_t{length} << 32;
    }
    static constexpr kept unpack(std::uint64_t w) noexcept {
        return {static_cast<std::size_t>(w & 0xff), static_cast<std::size_t>(w >> 16 & 0xffff),
                static_cast<std::size_t>(w >> 32 & 0xffff), static_cast<unsigned>(w >> 8 & 0xff)};
    }

    bool started_ = false;
    std::uint64_t used_ = 0;  // numbers 1 to 64 taken so far
    kept reused_{0, 0, 0, 0}; // number 0: none
    std::uint64_t exceeding_[256];
    std::size_t exceeding_count_ = 0;
};

} // namespace vel::grammar

#endif /* VEL_FORMAT_GRAMMAR_HPP */
