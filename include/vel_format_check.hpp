/*
 * vel_format_check.hpp - format strings checked by the C++ compiler (C++20,
 * header-only).
 *
 * The library's own grammar (vel_format_grammar.hpp), read with a sink that
 * builds no records: it finds the problems vel_parse_format would report for
 * a string, in the order the library reports them, each with its kind and
 * the place of the piece at fault.  It runs at compile time (constexpr,
 * consteval) as well as at run time, and needs neither exceptions nor
 * allocation nor the C library.
 *
 *     // Refuses at compile time any literal that draws an error report.
 *     template <class... Args> void emit(vel::checked fmt, Args &&...args);
 *     emit("{:name/%-8s}\n", name);           // compiles
 *     emit("{:name/%-8s\n", name);            // does not: missing_closing_brace
 *     emit(vel::runtime(user_format), name);  // not a literal: not checked
 *
 *     // At run time, or in a tool: every problem, in the library's order.
 *     vel::check_all(text, VEL_PARSE_CHECK, [](const vel::problem &p) {
 *         std::printf("%s at %zu\n", vel::problem_name(p.kind).data(), p.offset);
 *     });
 *
 * Character classes are those of the "C" locale: white space is space, tab,
 * newline, vertical tab, form feed and carriage return; digits are '0' to
 * '9'; upper-case letters 'A' to 'Z'.  The library asks the current locale,
 * so the two agree whenever the program runs in the "C" locale (the default
 * until it calls setlocale).
 *
 * The string ends at its first zero byte, as the library's C string does.
 */
#ifndef VEL_FORMAT_CHECK_HPP
#define VEL_FORMAT_CHECK_HPP

#if __cplusplus < 202002L
#error "vel_format_check.hpp needs C++20 (consteval); vel_format.hpp serves C++17"
#endif

#include "vel_format.h"
#include "vel_format_grammar.hpp"
#include "vel_format_problems.hpp"
#include "vel_format_vocabulary.hpp"

#include <concepts>
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <type_traits>

namespace vel {

/* ---- Problems ---- */

// One problem the library would report.  Offsets are byte offsets in the
// string; a field is taken from its '{' through its '}'.
struct problem {
    problem_kind kind = problem_kind::none;
    problem_severity severity = problem_severity::error;
    bool fails = false;      // the library's parse fails with this report
    std::size_t offset = 0;  // the piece at fault (see the table of problems)
    std::size_t length = 0;  //   and its length in bytes
    std::size_t record = 0;  // where the record being read begins: a field's
                             // or doubled braces' '{', else its first byte
    std::uint32_t value = 0; // the reused number, the int-group conversion

    constexpr explicit operator bool() const noexcept {
        return kind != problem_kind::none;
    }
};

/* ---- The reading ---- */

namespace detail {

// The "C" locale's classes.
constexpr bool is_space(char c) noexcept {
    return c == ' ' || (c >= '\t' && c <= '\r');
}
constexpr bool is_digit(char c) noexcept {
    return c >= '0' && c <= '9';
}
constexpr bool is_upper(char c) noexcept {
    return c >= 'A' && c <= 'Z';
}

// The checker keeps no spec list: a cursor over two slots stands for the
// library's spec array, so that the record a list writes last before its
// terminator stays readable after it.  It counts its place as the library's
// cursor would, which is all the room rule needs.
struct ring_slot {
    vel_spec_rec *ring;
    std::ptrdiff_t index;

    constexpr vel_spec_rec &operator*() const noexcept {
        return ring[index & 1];
    }
    constexpr vel_spec_rec *operator->() const noexcept {
        return &ring[index & 1];
    }
    constexpr vel_spec_rec &operator[](std::ptrdiff_t k) const noexcept {
        return ring[(index + k) & 1];
    }
    constexpr ring_slot &operator++() noexcept {
        ++index;
        return *this;
    }
    constexpr ring_slot operator++(int) noexcept {
        ring_slot before = *this;
        ++index;
        return before;
    }
    constexpr ring_slot operator+(std::ptrdiff_t k) const noexcept {
        return {ring, index + k};
    }
    constexpr std::ptrdiff_t operator-(const ring_slot &other) const noexcept {
        return index - other.index;
    }
    constexpr bool operator<(const ring_slot &other) const noexcept {
        return index < other.index;
    }
};

// The checker keeps no records either: a cursor over one record stands for
// the library's field array, counting its place.
struct record_slot {
    vel_field_rec *one;
    std::ptrdiff_t index;

    constexpr vel_field_rec &operator*() const noexcept {
        return *one;
    }
    constexpr vel_field_rec *operator->() const noexcept {
        return one;
    }
    constexpr record_slot operator++(int) noexcept {
        record_slot before = *this;
        ++index;
        return before;
    }
    constexpr std::ptrdiff_t operator-(const record_slot &other) const noexcept {
        return index - other.index;
    }
    constexpr bool operator<(const record_slot &other) const noexcept {
        return index < other.index;
    }
};

// The checker's scan policy for the grammar: the string's bytes within its
// length, plain loops over them, which a compiler evaluates in few steps,
// and the two slots.  The checker
// reads the conversion lists of fields alone, whose texts end at the '}' or '/'
// that closes them.
struct constant_scan {
    template <bool kEndStops>
    static constexpr const char *run_stop(const char *, const char *p, const char *end) noexcept {
        if constexpr (kEndStops) {
            while (!grammar::spec_run_stops.on[static_cast<unsigned char>(*p)])
                p++;
        } else {
            while (p < end && *p != '%' && *p != '\\')
                p++;
        }
        return p;
    }
    static constexpr unsigned char at(const char *p, const char *end) noexcept {
        return p < end ? static_cast<unsigned char>(*p) : 0;
    }
    static constexpr bool is_digit(unsigned char c) noexcept {
        return detail::is_digit(static_cast<char>(c));
    }
    static constexpr bool is_upper(unsigned char c) noexcept {
        return detail::is_upper(static_cast<char>(c));
    }
    static constexpr bool is_space(unsigned char c) noexcept {
        return detail::is_space(static_cast<char>(c));
    }
    template <char... Set>
    static constexpr const char *find_first(const char *, const char *p, const char *end) noexcept {
        for (; p < end && !((*p == Set) || ...); p++) {
        }
        return p;
    }
    template <bool kFresh> static constexpr void open_record(record_slot rec) noexcept {
        *rec = grammar::open_record;
    }
    static constexpr const char *text_end(const char *, const char *p, const char *end,
                                          bool) noexcept {
        for (p++; p < end && *p != '{' && *p != '\n'; p++) {
        }
        return p;
    }
    // A content's or format text's end: its first '}' or '/' that no
    // backslash escapes, or the string's end.
    struct part_state {};
    template <class Sink>
    static constexpr const char *part_end(Sink &sink, const char *, const char *p, const char *end,
                                          part_state &) {
        for (;;) {
            for (; p < end && *p != '}' && *p != '/' && *p != '\\'; p++) {
            }
            if (p == end || *p != '\\')
                return p;
            if (p + 1 == end) {
                grammar::report_backslash_at_end(sink, p);
                return nullptr;
            }
            p += 2;
        }
    }
    static constexpr grammar::word_meaning look_up_word(const char *word, std::size_t n) noexcept {
        return grammar::look_up_word<constant_scan>(word, n);
    }
    template <class Sink>
    static constexpr int scan_field_specs(Sink &sink, ring_slot &next, const char *text,
                                          const char *end, const char *lo, ring_slot array_end,
                                          const char *resume) {
        return grammar::scan_spec_list<true, false, true, constant_scan>(sink, next, text, end, lo,
                                                                         array_end, resume);
    }
    static constexpr void write_fresh(ring_slot slot) noexcept {
        *slot = grammar::fresh_spec;
    }
    static constexpr bool has_slot_after(ring_slot slot, ring_slot array_end) noexcept {
        return array_end - slot > 1;
    }
};

// The library sizes its arrays from the string before it reads it:
// b = 1 + the '{' and newline bytes, a = the '%' bytes; 2b + 1 field
// records and 2b + 2a + 3 spec slots, each at most VEL_MAX_RECORDS.  A
// string this short cannot reach either cap, so it is not counted.
inline constexpr std::size_t kUncountedLength = (VEL_MAX_RECORDS - 5) / 2;
inline constexpr std::size_t kNoCap = ~std::size_t{0};

// One reading of a string, reporting each problem to `Visit` in the
// library's order; it ends at the first problem that fails the parse, or
// when the visitor asks it to.
template <class Visit> class reading {
  public:
    constexpr reading(const char *s, std::size_t n, unsigned flags, Visit &visit) noexcept
        : s_(s), n_(n), flags_(flags), visit_(visit) {}

    // False when a problem failed the parse (or the visitor stopped).
    constexpr bool run() noexcept {
        const char *const s = s_;
        const std::size_t n = n_;
        if (n > VEL_MAX_FORMAT_LEN)
            return report(problem_kind::too_long, 0, n, 0);
        if (n == 0)
            return true;
        if (n > kUncountedLength)
            count_caps();
        pass_sink sink{*this};
        vel_field_rec one{};
        record_slot next{&one, 0};
        const record_slot records_end{&one, field_cap_ == kNoCap
                                                ? std::ptrdiff_t{1} << 30
                                                : static_cast<std::ptrdiff_t>(field_cap_)};
        bool numbered = false;
        const char *stop = grammar::split_fields<false, constant_scan>(
            sink, next, records_end, slots_end(), s, s + n, numbered, &lost_, false);
        if (stop == nullptr)
            return false;
        if (numbers_.started()) {
            string_sink whole{*this};
            if (!numbers_.verdict(whole, s, static_cast<std::size_t>(next.index)))
                return false;
        }
        const auto p = static_cast<std::size_t>(stop - s);
        if (p < n)
            return report(problem_kind::too_many_records, p, n - p, p);
        if (specless_ != kNoCap)
            return report(problem_kind::too_many_specs, specless_, specless_length_, specless_);
        return true;
    }

  private:
    static constexpr std::size_t kFailed = ~std::size_t{0};

    // Reports one problem; false when it fails the parse or the visitor
    // stops the reading.  Problems are rare: kept out of the scans' way.
    [[gnu::cold, gnu::noinline]] constexpr bool report(problem_kind kind, std::size_t offset,
                                                       std::size_t length, std::size_t record,
                                                       std::uint32_t value = 0) {
        problem p;
        p.kind = kind;
        p.severity = severity_of(kind);
        p.fails = fails_parse(kind);
        p.offset = offset;
        p.length = length;
        p.record = record;
        p.value = value;
        if constexpr (std::is_same_v<decltype(visit_(p)), bool>) {
            if (!visit_(p))
                return false;
        } else {
            visit_(p);
        }
        return !p.fails;
    }

    // Each loop over bytes below is written with a body of one statement:
    // a compiler evaluating the reading counts each statement as a step, and
    // clang stops at about a million of them.
    constexpr void count_caps() noexcept {
        const char *const s = s_;
        const std::size_t n = n_;
        // The '{' and newline bytes in the low half, the '%' in the high.
        std::uint64_t counts = 0;
        for (std::size_t i = 0; i < n; i++)
            counts += s[i] == '{' || s[i] == '\n' ? 1 : s[i] == '%' ? std::uint64_t{1} << 32 : 0;
        const std::size_t b = 1 + static_cast<std::size_t>(counts & 0xffffffff);
        const std::size_t a = static_cast<std::size_t>(counts >> 32);
        field_cap_ = 2 * b + 1 < VEL_MAX_RECORDS ? 2 * b + 1 : VEL_MAX_RECORDS;
        spec_cap_ = 2 * b + 2 * a + 3 < VEL_MAX_RECORDS ? 2 * b + 2 * a + 3 : VEL_MAX_RECORDS;
    }

    // The cursor's end: the spec array's cap, or for a string too short to
    // reach it a place no list reaches.
    constexpr ring_slot slots_end() noexcept {
        return {ring_, spec_cap_ == kNoCap ? std::ptrdiff_t{1} << 30
                                           : static_cast<std::ptrdiff_t>(spec_cap_)};
    }

    // The grammar's sink for the pass: a problem's piece is the grammar's,
    // a conversion's runs from its '%' through the byte that ends it, or
    // through the byte at fault, and each names the record being read.  The
    // spec slots and the flags are the reading's; the numbers and the first
    // field whose spec list found no room are noted as the records come.
    struct pass_sink {
        reading &r;
        std::size_t record = 0;

        constexpr bool problem(const grammar::fault &fault) {
            return r.report(fault.kind, static_cast<std::size_t>(fault.piece - r.s_), fault.length,
                            record, fault.value);
        }
        constexpr bool conversion_problem(const grammar::conversion_fault &fault) {
            const char *last = fault.last != nullptr
                                   ? fault.last
                                   : grammar::conversion_end(fault.before, fault.end);
            return r.report(fault.kind, static_cast<std::size_t>(fault.percent - r.s_),
                            static_cast<std::size_t>(last - fault.percent + 1), record);
        }
        constexpr ring_slot &next() {
            return r.cursor_;
        }
        constexpr std::uint32_t flags() const {
            return r.flags_;
        }
        constexpr void record_opens(const char *first) {
            record = static_cast<std::size_t>(first - r.s_);
        }
        constexpr void record_read(std::ptrdiff_t index, const char *first, const char *after,
                                   std::uint32_t number) {
            const auto start = static_cast<std::size_t>(first - r.s_);
            const auto length = static_cast<std::size_t>(after - first);
            r.numbers_.note(static_cast<std::size_t>(index), start, length, number);
            if (r.lost_ && r.specless_ == kNoCap) {
                r.specless_ = start;
                r.specless_length_ = length;
            }
        }
    };

    // The sink of the problems after the pass: each names the record it is
    // about, from its first byte.
    struct string_sink {
        reading &r;

        constexpr bool problem(const grammar::fault &fault) {
            const auto at = static_cast<std::size_t>(fault.piece - r.s_);
            return r.report(fault.kind, at, fault.length, at, fault.value);
        }
    };

    const char *s_;
    std::size_t n_;
    std::uint32_t flags_;
    Visit &visit_;
    std::size_t field_cap_ = kNoCap;
    std::size_t spec_cap_ = kNoCap;
    std::size_t specless_ = kNoCap; // the first field without room for its specs
    std::size_t specless_length_ = 0;
    vel_spec_rec ring_[2] = {};
    ring_slot cursor_{ring_, 0}; // the spec slot a list takes next
    bool lost_ = false;          // a field's spec list found no room
    grammar::numbering numbers_;
};

// Reads the `n` bytes at `s` with `flags`, each problem to `visit`; false
// when a problem fails the parse (or the visitor stopped).  The grammar's
// readers tell failure by a null result, and g++, when it keeps null pointer
// checks (as its sanitizers make it), does not fold the comparison with null
// of an address within an object of vague linkage, such as an inline
// variable or a static member of a template, during constant evaluation.  So
// its constant evaluation reads a copy of the bytes in transient storage,
// whose addresses it folds.
template <class Visit>
constexpr bool read(const char *s, std::size_t n, unsigned flags, Visit &visit) {
#if defined(__GNUC__) && !defined(__clang__)
    if (std::is_constant_evaluated()) {
        char *copy = new char[n + 1];
        for (std::size_t i = 0; i < n; i++)
            copy[i] = s[i];
        copy[n] = '\0';
        const bool ok = reading<Visit>(copy, n, flags, visit).run();
        delete[] copy;
        return ok;
    }
#endif
    return reading<Visit>(s, n, flags, visit).run();
}

// The string up to its first zero byte.
constexpr std::string_view c_string_part(std::string_view s) noexcept {
    const std::size_t zero = s.find('\0');
    return zero == std::string_view::npos ? s : s.substr(0, zero);
}

} // namespace detail

/* ---- Checks ---- */

// Calls `visit` with each problem vel_parse_format would report for `s`
// under `flags` (VEL_PARSE_CHECK, VEL_PARSE_CHECK_STYLE), in the library's
// order, up to and including the first that fails the parse.  `visit` takes
// a const problem &; when it returns bool, false stops the walk.  Returns
// false when a visited problem fails the parse (or the visitor stopped the
// walk), true when the library's parse would succeed.
template <class Visit> constexpr bool check_all(std::string_view s, unsigned flags, Visit &&visit) {
    const std::string_view text = detail::c_string_part(s);
    return detail::read(text.data(), text.size(), flags, visit);
}

// The first problem vel_parse_format would report for `s` under `flags`;
// a problem of kind none when it would report nothing.
constexpr problem check(std::string_view s, unsigned flags) {
    problem first;
    check_all(s, flags, [&first](const problem &p) {
        first = p;
        return false;
    });
    return first;
}

/* ---- Checked format strings ---- */

// Functions named after the problems.  A checked string whose literal has
// a problem calls the one of its kind during constant evaluation, with the
// offset and length of the piece at fault, and each of them stops that
// evaluation in a way that makes the compiler show all three: g++ prints
// the evaluated arguments of a builtin it cannot evaluate, so it shows
//     error: '__builtin_printf(((const char*)"vel::format_error::
//     missing_closing_brace at offset %zu, length %zu"), 17, 1)' is not a
//     constant expression
// and clang shows the values of each call in its notes,
//     note: in call to 'missing_closing_brace(17, 1)'
// They do nothing when called at run time.
namespace format_error {
#if defined(__GNUC__) && !defined(__clang__)
#define VEL_FORMAT_ERROR(k)                                                                        \
    constexpr void k(std::size_t offset, std::size_t length) noexcept {                            \
        if (std::is_constant_evaluated())                                                          \
            __builtin_printf("vel::format_error::" #k " at offset %zu, length %zu", offset,        \
                             length);                                                              \
    }
#else
// Not constexpr: reached during constant evaluation, it stops it.
inline void refused(std::size_t offset, std::size_t length) noexcept {
    (void)offset;
    (void)length;
}
#define VEL_FORMAT_ERROR(k)                                                                        \
    constexpr void k(std::size_t offset, std::size_t length) noexcept {                            \
        if (std::is_constant_evaluated())                                                          \
            refused(offset, length);                                                               \
    }
#endif
#define VEL_FORMAT_ERROR_OF_PROBLEM(kind, severity, fails, rule, form) VEL_FORMAT_ERROR(kind)
VEL_FORMAT_PROBLEMS(VEL_FORMAT_ERROR_OF_PROBLEM)
#undef VEL_FORMAT_ERROR_OF_PROBLEM
// Not a problem of the library: a std::string_view whose text no zero byte
// follows, which vel_parse_format could not take as it stands (the place
// is where the zero byte should be).
VEL_FORMAT_ERROR(view_not_zero_terminated)
#undef VEL_FORMAT_ERROR
} // namespace format_error

namespace detail {

// Calls the format_error function of the problem's kind with its place.
// The problem comes by reference, so that clang's note on this call shows
// no number in place of the kind.
constexpr void refuse(const problem &p) noexcept {
    switch (p.kind) {
    case problem_kind::none:
        return;
#define VEL_FORMAT_REFUSE(kind, severity, fails, rule, form)                                       \
    case problem_kind::kind:                                                                       \
        format_error::kind(p.offset, p.length);                                                    \
        return;
        VEL_FORMAT_PROBLEMS(VEL_FORMAT_REFUSE)
#undef VEL_FORMAT_REFUSE
    }
}

// The length of a zero-terminated string.  clang's builtin costs it no step
// per byte, where the standard library's constexpr loop costs three (g++
// evaluates the builtin on literals alone).
constexpr std::size_t string_length(const char *s) noexcept {
#if defined(__clang__)
    return __builtin_strlen(s);
#else
    std::size_t n = 0;
    for (; s[n] != '\0'; n++) {
    }
    return n;
#endif
}

// The first problem that refuses a string under `flags`: any error, and
// warnings too when the flags ask for the style checks.
// `s` holds `n` bytes before its zero byte.
constexpr problem first_refusal(const char *s, std::size_t n, unsigned flags) noexcept {
    const bool warnings = (flags & VEL_PARSE_CHECK_STYLE) != 0;
    problem first;
    auto visit = [&](const problem &p) {
        if (p.severity == problem_severity::error || warnings) {
            first = p;
            return false;
        }
        return true;
    };
    read(s, n, flags, visit);
    return first;
}

// A string that may be given where a checked one is asked for: one that
// has a c_str() and a size(), as std::string has.
template <class S>
concept c_string_object = requires(const S &s) {
    { s.c_str() } -> std::same_as<const char *>;
    { s.size() } -> std::same_as<std::size_t>;
};

} // namespace detail

// A format string given at run time, taken unchecked where a checked one is
// asked for.  It views the caller's string, which must outlive it.
class runtime_format {
  public:
    constexpr const char *c_str() const noexcept {
        return str_;
    }
    constexpr std::string_view view() const noexcept {
        return {str_, size_};
    }

  private:
    constexpr runtime_format(const char *s, std::size_t n) noexcept : str_(s), size_(n) {}
    friend constexpr runtime_format runtime(const char *s) noexcept;
    template <class S>
    requires detail::c_string_object<S>
    friend constexpr runtime_format runtime(const S &s) noexcept;

    const char *str_;
    std::size_t size_;
};

// The explicit escape from the check, for strings that are not literals:
// emit(vel::runtime(text), ...).  A null pointer stands for the empty string.
constexpr runtime_format runtime(const char *s) noexcept {
    return s != nullptr ? runtime_format(s, std::char_traits<char>::length(s))
                        : runtime_format("", 0);
}
template <class S>
requires detail::c_string_object<S>
constexpr runtime_format runtime(const S &s) noexcept {
    return runtime_format(s.c_str(), s.size());
}
// A temporary string object would be gone before the format is used.
template <class S>
requires(detail::c_string_object<S> && !std::is_lvalue_reference_v<S>) runtime_format runtime(S &&)
= delete;

// A format string that the compiler has checked: constructed from a string
// literal, or any constant C string (a constexpr character array of static
// storage), or a constexpr std::string_view of such a string that a zero
// byte ends, it compiles only when vel_parse_format
// under `Flags` would report no error for it, nor, when `Flags` holds
// VEL_PARSE_CHECK_STYLE, any warning.  Otherwise the compiler names the
// first such problem through the format_error function of its kind.
// Strings known only at run time come in through vel::runtime, unchecked.
//
//     template <class... Args> void emit(vel::checked fmt, Args &&...args);
template <unsigned Flags> class basic_checked {
  public:
    static constexpr unsigned flags = Flags;

    consteval basic_checked(const char *s) noexcept : str_(s) {
        const problem p = detail::first_refusal(s, detail::string_length(s), Flags);
        detail::refuse(p);
    }
    // The view's text must be followed by a zero byte, as a literal's is:
    // vel_parse_format reads up to it.  A view that stops short of its
    // string's end is refused.
    consteval basic_checked(std::string_view s) noexcept : str_(s.data()) {
        if (s.data()[s.size()] != '\0')
            format_error::view_not_zero_terminated(s.size(), 1);
        const problem p = detail::first_refusal(s.data(), detail::string_length(s.data()), Flags);
        detail::refuse(p);
    }
    constexpr basic_checked(runtime_format s) noexcept : str_(s.c_str()) {}

    // The string, zero-terminated, as vel_parse_format takes it.
    constexpr const char *c_str() const noexcept {
        return str_;
    }
    constexpr std::string_view view() const noexcept {
        return str_;
    }

  private:
    // Only the pointer: a checked string is passed as cheaply as the literal.
    const char *str_;
};

// Checked with the field checks, whose errors refuse a string; the name
// style warnings do not.
using checked = basic_checked<VEL_PARSE_CHECK>;

} // namespace vel

#endif /* VEL_FORMAT_CHECK_HPP */
