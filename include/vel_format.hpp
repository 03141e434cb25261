/*
 * vel_format.hpp - C++ interface of the vel format parser (header-only, C++17).
 *
 * A thin layer over vel_format.h: a parser that owns its handle, results that
 * view the records, and types in place of offsets and bits.  It needs neither
 * exceptions nor RTTI; failures come back as values.  The shared library is
 * unchanged: everything here is inline.
 *
 *     vel::options opts;
 *     opts.check = true;
 *     vel::parser p(opts);
 *     std::string fmt = "{T:Name}{:name/%-8s}\n";
 *     vel::result r = p.parse(fmt);
 *     for (const vel::diagnostic &d : r.diagnostics())
 *         std::cerr << d.message << '\n';
 *     for (vel::record rec : r.records())
 *         if (rec.kind() == vel::record_kind::field)
 *             std::cout << rec.role_name() << ' ' << rec.content() << ' ' << rec.format() << '\n';
 *
 * Lifetimes: a result, and every record, spec and view taken from it, stays
 * valid until the next parse on the same parser, its reset(), a move
 * assignment into it, or its destruction; moving the parser elsewhere keeps
 * it valid.  So only a named parser parses: vel::parser().parse(s) is refused
 * at compile time.  The texts view the parsed string, which the caller keeps
 * alive and unchanged meanwhile: a temporary string is refused as well.  In
 * C++20 the views are borrowed ranges, so std::ranges::find_if(r.records(),
 * ...) hands back an iterator that is valid as long as the result.
 *
 * Threads: a parser serves one thread at a time; distinct parsers may be used
 * on distinct threads at once.  The lookups may be called from any thread.
 *
 * Hooks: the allocation hooks of the options, and whatever a report reaches
 * while it is stored (operator new), run in the middle of a parse.  They must
 * not move or destroy the parser; a parse() or reset() they call on it is
 * refused (see result::refused()), since it would free the arrays under the
 * parse that is running.
 */
#ifndef VEL_FORMAT_HPP
#define VEL_FORMAT_HPP

// The interface needs C++17: say so here, once, rather than in many errors
// deeper down; the rest of the header is left out below it.  (MSVC keeps
// __cplusplus at 199711L and gives the level in _MSVC_LANG.)
#if defined(_MSVC_LANG) ? _MSVC_LANG < 201703L : __cplusplus < 201703L
#error "vel_format.hpp needs C++17 or later (-std=c++17); C code includes vel_format.h"
#else

#include "vel_format.h"
#include "vel_format_vocabulary.hpp"

#include <cstdarg>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <iterator>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>
#if __cplusplus >= 202002L && __has_include(<ranges>)
#include <ranges>
#endif

namespace vel {

/* ---- Modifiers ---- */

// The long name of a modifier ("colon"); empty for a value that is not one bit
// of the table.
[[nodiscard]] constexpr std::string_view modifier_name(modifier m) noexcept {
    for (const modifier_info &info : modifier_table)
        if (info.bit == m)
            return info.name;
    return {};
}

// The descriptor letter of a modifier ('c'), or '\0' when it has none.
[[nodiscard]] constexpr char modifier_letter(modifier m) noexcept {
    for (const modifier_info &info : modifier_table)
        if (info.bit == m)
            return info.letter;
    return '\0';
}

// The modifier a long name stands for, second names included ("hn" is
// humanize).  Exact and case-sensitive: no white space is dropped.
[[nodiscard]] constexpr std::optional<modifier> modifier_from_name(std::string_view name) noexcept {
    if (name.empty())
        return std::nullopt;
    for (const modifier_info &info : modifier_table)
        if (info.name == name || info.alias == name)
            return info.bit;
    return std::nullopt;
}

// A set of modifier bits, as a field record's flags hold them.  Iterating it
// yields each bit that is set, lowest first; names() yields their long names.
class modifier_set {
  public:
    constexpr modifier_set() noexcept = default;
    constexpr modifier_set(modifier m) noexcept : bits_(static_cast<std::uint64_t>(m)) {}
    static constexpr modifier_set from_bits(std::uint64_t bits) noexcept {
        modifier_set s;
        s.bits_ = bits;
        return s;
    }

    constexpr std::uint64_t bits() const noexcept {
        return bits_;
    }
    constexpr bool empty() const noexcept {
        return bits_ == 0;
    }
    // The number of bits set.
    constexpr std::size_t size() const noexcept {
        std::size_t n = 0;
        for (std::uint64_t b = bits_; b != 0; b &= b - 1)
            n++;
        return n;
    }
    constexpr bool has(modifier m) const noexcept {
        return (bits_ & static_cast<std::uint64_t>(m)) != 0;
    }
    constexpr bool has_all(modifier_set s) const noexcept {
        return (bits_ & s.bits_) == s.bits_;
    }
    constexpr bool has_any(modifier_set s) const noexcept {
        return (bits_ & s.bits_) != 0;
    }

    constexpr modifier_set &operator|=(modifier_set s) noexcept {
        bits_ |= s.bits_;
        return *this;
    }
    constexpr modifier_set &operator&=(modifier_set s) noexcept {
        bits_ &= s.bits_;
        return *this;
    }
    constexpr modifier_set without(modifier_set s) const noexcept {
        return from_bits(bits_ & ~s.bits_);
    }
    friend constexpr modifier_set operator|(modifier_set a, modifier_set b) noexcept {
        return a |= b;
    }
    friend constexpr modifier_set operator&(modifier_set a, modifier_set b) noexcept {
        return a &= b;
    }
    friend constexpr bool operator==(modifier_set a, modifier_set b) noexcept {
        return a.bits_ == b.bits_;
    }
    friend constexpr bool operator!=(modifier_set a, modifier_set b) noexcept {
        return a.bits_ != b.bits_;
    }

    // Walks the set bits, lowest first; yields a modifier, or its long name.
    template <bool Names> class bit_iterator {
      public:
        using value_type = std::conditional_t<Names, std::string_view, modifier>;
        using reference = value_type;
        using pointer = void;
        using difference_type = std::ptrdiff_t;
        using iterator_category = std::forward_iterator_tag;
        using iterator_concept = std::forward_iterator_tag;

        constexpr bit_iterator() noexcept = default;
        constexpr explicit bit_iterator(std::uint64_t rest) noexcept : rest_(rest) {}
        constexpr value_type operator*() const noexcept {
            const auto m = static_cast<modifier>(rest_ & (~rest_ + 1));
            if constexpr (Names)
                return modifier_name(m);
            else
                return m;
        }
        constexpr bit_iterator &operator++() noexcept {
            rest_ &= rest_ - 1;
            return *this;
        }
        constexpr bit_iterator operator++(int) noexcept {
            bit_iterator old = *this;
            ++*this;
            return old;
        }
        friend constexpr bool operator==(bit_iterator a, bit_iterator b) noexcept {
            return a.rest_ == b.rest_;
        }
        friend constexpr bool operator!=(bit_iterator a, bit_iterator b) noexcept {
            return a.rest_ != b.rest_;
        }

      private:
        std::uint64_t rest_ = 0;
    };
    using iterator = bit_iterator<false>;

    constexpr iterator begin() const noexcept {
        return iterator(bits_);
    }
    constexpr iterator end() const noexcept {
        return iterator(0);
    }

    // The long names of the set bits, lowest bit first; bits without a name
    // are skipped.
    class name_range {
      public:
        using iterator = bit_iterator<true>;
        constexpr explicit name_range(std::uint64_t bits) noexcept : bits_(bits) {}
        constexpr iterator begin() const noexcept {
            return iterator(bits_);
        }
        constexpr iterator end() const noexcept {
            return iterator(0);
        }
        constexpr bool empty() const noexcept {
            return bits_ == 0;
        }

      private:
        std::uint64_t bits_;
    };
    constexpr name_range names() const noexcept {
        std::uint64_t named = 0;
        for (const modifier_info &info : modifier_table)
            named |= static_cast<std::uint64_t>(info.bit);
        return name_range(bits_ & named);
    }

  private:
    std::uint64_t bits_ = 0;
};

constexpr modifier_set operator|(modifier a, modifier b) noexcept {
    return modifier_set(a) | modifier_set(b);
}

/* ---- Roles ---- */

// The long name of a role character ("value" for 'V'); empty for 'G', which
// has none, and for characters that are no role.
[[nodiscard]] inline std::string_view role_name(char role) noexcept {
    const char *name = vel_lookup_role_name(static_cast<unsigned char>(role));
    return name != nullptr ? std::string_view(name) : std::string_view();
}

// The role character a long name stands for.  Exact and case-sensitive.
[[nodiscard]] inline std::optional<char> role_from_name(std::string_view name) noexcept {
    for (const vel_name_entry *e = vel_role_names; e->name != nullptr; e++)
        if (name == e->name)
            return static_cast<char>(e->value);
    return std::nullopt;
}

// False for the roles that take no default format ('C', 'G', '[' and ']').
[[nodiscard]] inline bool role_wants_default_format(char role) noexcept {
    return vel_role_wants_default_format(static_cast<unsigned char>(role)) != 0;
}

/* ---- Views ---- */

// A read-only view of a contiguous array.
template <class T> class span {
  public:
    using value_type = T;
    using iterator = const T *;

    constexpr span() noexcept = default;
    constexpr span(const T *data, std::size_t size) noexcept : data_(data), size_(size) {}

    constexpr const T *begin() const noexcept {
        return data_;
    }
    constexpr const T *end() const noexcept {
        return data_ + size_;
    }
    constexpr std::size_t size() const noexcept {
        return size_;
    }
    constexpr bool empty() const noexcept {
        return size_ == 0;
    }
    constexpr const T &operator[](std::size_t i) const noexcept {
        return data_[i];
    }
    constexpr const T *data() const noexcept {
        return data_;
    }

  private:
    const T *data_ = nullptr;
    std::size_t size_ = 0;
};

namespace detail {

// Random-access iterator over C records that yields a light value type, built
// from the record and the text its offsets count from.  Its elements are
// values, not references; it claims random access anyway (as the standard's
// own proxy iterators do) so that std::prev, std::distance and friends take
// the direct route.
template <class Value, class Raw> class record_iterator {
  public:
    using value_type = Value;
    using reference = Value;
    using pointer = void;
    using difference_type = std::ptrdiff_t;
    using iterator_category = std::random_access_iterator_tag;
    using iterator_concept = std::random_access_iterator_tag;

    constexpr record_iterator() noexcept = default;
    constexpr record_iterator(const Raw *p, const char *base) noexcept : p_(p), base_(base) {}

    constexpr Value operator*() const noexcept {
        return Value(*p_, base_);
    }
    constexpr Value operator[](difference_type n) const noexcept {
        return Value(p_[n], base_);
    }
    constexpr record_iterator &operator++() noexcept {
        ++p_;
        return *this;
    }
    constexpr record_iterator operator++(int) noexcept {
        record_iterator old = *this;
        ++p_;
        return old;
    }
    constexpr record_iterator &operator--() noexcept {
        --p_;
        return *this;
    }
    constexpr record_iterator operator--(int) noexcept {
        record_iterator old = *this;
        --p_;
        return old;
    }
    constexpr record_iterator &operator+=(difference_type n) noexcept {
        p_ += n;
        return *this;
    }
    constexpr record_iterator &operator-=(difference_type n) noexcept {
        p_ -= n;
        return *this;
    }
    friend constexpr record_iterator operator+(record_iterator i, difference_type n) noexcept {
        return i += n;
    }
    friend constexpr record_iterator operator+(difference_type n, record_iterator i) noexcept {
        return i += n;
    }
    friend constexpr record_iterator operator-(record_iterator i, difference_type n) noexcept {
        return i -= n;
    }
    friend constexpr difference_type operator-(record_iterator a, record_iterator b) noexcept {
        return a.p_ - b.p_;
    }
    friend constexpr bool operator==(record_iterator a, record_iterator b) noexcept {
        return a.p_ == b.p_;
    }
    friend constexpr bool operator!=(record_iterator a, record_iterator b) noexcept {
        return a.p_ != b.p_;
    }
    friend constexpr bool operator<(record_iterator a, record_iterator b) noexcept {
        return a.p_ < b.p_;
    }
    friend constexpr bool operator>(record_iterator a, record_iterator b) noexcept {
        return a.p_ > b.p_;
    }
    friend constexpr bool operator<=(record_iterator a, record_iterator b) noexcept {
        return a.p_ <= b.p_;
    }
    friend constexpr bool operator>=(record_iterator a, record_iterator b) noexcept {
        return a.p_ >= b.p_;
    }

  private:
    const Raw *p_ = nullptr;
    const char *base_ = nullptr;
};

// A range of `size` C records from `first`, seen as Value.
template <class Value, class Raw> class record_view {
  public:
    using value_type = Value;
    using iterator = record_iterator<Value, Raw>;

    constexpr record_view() noexcept = default;
    constexpr record_view(const Raw *first, std::size_t size, const char *base) noexcept
        : first_(first), size_(size), base_(base) {}

    constexpr iterator begin() const noexcept {
        return iterator(first_, base_);
    }
    constexpr iterator end() const noexcept {
        return iterator(first_ + size_, base_);
    }
    constexpr std::size_t size() const noexcept {
        return size_;
    }
    constexpr bool empty() const noexcept {
        return size_ == 0;
    }
    // No bounds check, as for arrays.
    constexpr Value operator[](std::size_t i) const noexcept {
        return Value(first_[i], base_);
    }
    constexpr Value front() const noexcept {
        return (*this)[0];
    }
    constexpr Value back() const noexcept {
        return (*this)[size_ - 1];
    }

  private:
    const Raw *first_ = nullptr;
    std::size_t size_ = 0;
    const char *base_ = nullptr;
};

inline std::optional<int> present(std::int16_t value) noexcept {
    return value >= 0 ? std::optional<int>(value) : std::nullopt;
}

} // namespace detail

/* ---- Spec records ---- */

// One conversion spec, or one literal run, of a field's format text.
class spec {
  public:
    // `format_text` is the format text the record was parsed from (the field's
    // format text, or vel_default_format).
    constexpr spec(const vel_spec_rec &rec, const char *format_text) noexcept
        : rec_(&rec), format_(format_text) {}

    // The conversion character ('d'); '+' for a literal run.
    constexpr char conv() const noexcept {
        return static_cast<char>(rec_->conv);
    }
    constexpr bool is_literal() const noexcept {
        return rec_->conv == '+';
    }
    // The record's text as written: from its '%' through its conversion
    // character, or the literal run (with any "%%" and backslashes).
    constexpr std::string_view text() const noexcept {
        return std::string_view(format_ + rec_->offset, static_cast<std::size_t>(rec_->length));
    }
    // Where text() begins within the format text.
    constexpr std::size_t offset() const noexcept {
        return static_cast<std::size_t>(rec_->offset);
    }

    // The numbers, when given; never for a literal run.  max_width() falls
    // back to the precision, as the parser records it.  The record keeps them
    // in 16 bits, so one above 32767 wraps, and one that wraps negative reads
    // as not given.
    std::optional<int> width() const noexcept {
        return is_literal() ? std::nullopt : detail::present(rec_->width);
    }
    std::optional<int> precision() const noexcept {
        return is_literal() ? std::nullopt : detail::present(rec_->precision);
    }
    std::optional<int> max_width() const noexcept {
        return is_literal() ? std::nullopt : detail::present(rec_->max_width);
    }
    constexpr bool left() const noexcept {
        return rec_->left != 0;
    }
    constexpr bool alt() const noexcept {
        return rec_->alt != 0;
    }
    // True when the first digit of the conversion is '0'.
    constexpr bool zero_pad() const noexcept {
        return rec_->zero_pad == 1;
    }
    // The integer size given with '!' (8, 16, 32 or 64).
    std::optional<int> int_size() const noexcept {
        return rec_->int_size != 0 ? std::optional<int>(rec_->int_size) : std::nullopt;
    }

    // Every other member (length letters, stars, '@' groups, 'JN').
    constexpr const vel_spec_rec &raw() const noexcept {
        return *rec_;
    }

  private:
    const vel_spec_rec *rec_;
    const char *format_;
};

using spec_range = detail::record_view<spec, vel_spec_rec>;

/* ---- Field records ---- */

enum class record_kind { text, newline, braces, field };

// One piece of a parsed string: a field, literal text, a newline, or text
// written with doubled braces.  Texts are views of the parsed string.
class record {
  public:
    // `text` is the string the record was parsed from.
    constexpr record(const vel_field_rec &rec, const char *text) noexcept
        : rec_(&rec), text_(text) {}

    constexpr record_kind kind() const noexcept {
        switch (rec_->role) {
        case VEL_REC_TEXT:
            return record_kind::text;
        case VEL_REC_NEWLINE:
            return record_kind::newline;
        case VEL_REC_BRACES:
            return record_kind::braces;
        default:
            return record_kind::field;
        }
    }
    constexpr bool is_field() const noexcept {
        return kind() == record_kind::field;
    }

    // A field's role character ('V' when its descriptor names none); '\0'
    // for the other kinds.
    constexpr char role() const noexcept {
        return is_field() ? static_cast<char>(rec_->role) : '\0';
    }
    // The role's long name; empty for 'G' and for records that are no field.
    std::string_view role_name() const noexcept {
        return is_field() ? vel::role_name(role()) : std::string_view();
    }
    constexpr modifier_set modifiers() const noexcept {
        return modifier_set::from_bits(rec_->flags);
    }
    // The record's number, from 1.  The parser numbers the records (all kinds,
    // by position unless a descriptor gives one) only when some descriptor
    // gives a number; otherwise every record reads 0.  A descriptor's number
    // is taken modulo 256, so 256 gives none.
    constexpr std::uint32_t number() const noexcept {
        return rec_->number;
    }

    // What the record stands for: a field's text between its braces, the
    // literal run, "\n", or doubled-brace text with single braces ("{x}" for
    // "{{x}}").
    constexpr std::string_view text() const noexcept {
        if (rec_->role == VEL_REC_TEXT)
            return content();
        return std::string_view(text_ + rec_->start, static_cast<std::size_t>(rec_->text_len));
    }

    // A field's content as written (backslashes kept), or the literal run.
    constexpr bool has_content() const noexcept {
        return rec_->content >= 0;
    }
    constexpr std::string_view content() const noexcept {
        return has_content() ? std::string_view(text_ + rec_->content,
                                                static_cast<std::size_t>(rec_->content_len))
                             : std::string_view();
    }
    // A field's format text: its own, possibly empty ("{:x/}"), or the
    // default format "%s" that its role takes when it gives none.
    constexpr bool has_format() const noexcept {
        return rec_->format >= 0 || rec_->format == VEL_OFF_DEFAULT;
    }
    constexpr bool has_default_format() const noexcept {
        return rec_->format == VEL_OFF_DEFAULT;
    }
    constexpr std::string_view format() const noexcept {
        return has_format()
                   ? std::string_view(format_text(), static_cast<std::size_t>(rec_->format_len))
                   : std::string_view();
    }
    // A field's encoding format, after its second '/'.
    constexpr bool has_encoding() const noexcept {
        return rec_->encoding >= 0;
    }
    constexpr std::string_view encoding() const noexcept {
        return has_encoding() ? std::string_view(text_ + rec_->encoding,
                                                 static_cast<std::size_t>(rec_->encoding_len))
                              : std::string_view();
    }

    // The spec list of the format text, literal runs included.
    constexpr spec_range specs() const noexcept {
        return rec_->specs != nullptr ? spec_range(rec_->specs, rec_->spec_count, format_text())
                                      : spec_range();
    }

    // Offsets in the parsed string: start() of text() (for a field, the
    // character after its '{'), end() just after the record (after a
    // field's '}'; start() + 1 for a newline).
    constexpr std::size_t start() const noexcept {
        return static_cast<std::size_t>(rec_->start);
    }
    constexpr std::size_t end() const noexcept {
        return rec_->role == VEL_REC_NEWLINE ? start() + 1 : static_cast<std::size_t>(rec_->end);
    }

    constexpr const vel_field_rec &raw() const noexcept {
        return *rec_;
    }

  private:
    constexpr const char *format_text() const noexcept {
        return rec_->format == VEL_OFF_DEFAULT ? vel_default_format : text_ + rec_->format;
    }

    const vel_field_rec *rec_;
    const char *text_;
};

using record_range = detail::record_view<record, vel_field_rec>;

/* ---- Parsing ---- */

enum class severity { error, warning };

// One report of a parse, as the library words it.
struct diagnostic {
    vel::severity severity;
    std::string message;
};

// What one parse produced.  ok() may hold alongside diagnostics: some errors
// ("..., ignored") and all warnings let the parse succeed.
class result {
  public:
    [[nodiscard]] constexpr bool ok() const noexcept {
        return state_ == state::parsed;
    }
    constexpr explicit operator bool() const noexcept {
        return ok();
    }
    // Not ok(): the parser was in the middle of a parse already (the call
    // came from one of its hooks), so this one did not run, and the parse
    // that is running, its results and its reports are left alone.
    [[nodiscard]] constexpr bool refused() const noexcept {
        return state_ == state::refused;
    }
    // Not ok(): a report could not be stored for lack of memory, so the
    // result fails, whatever the parse found.  diagnostics() holds the
    // reports stored before and after the one lost.
    [[nodiscard]] constexpr bool reports_lost() const noexcept {
        return state_ == state::reports_lost;
    }
    // The reports of this parse, in the order they were made.
    constexpr span<diagnostic> diagnostics() const noexcept {
        return diagnostics_;
    }
    // The records, in the order of their text; empty after a failure.
    constexpr record_range records() const noexcept {
        return records_;
    }
    // The parsed string, up to its zero byte (empty for a null string).
    std::string_view text() const noexcept {
        return text_ != nullptr ? std::string_view(text_) : std::string_view();
    }

  private:
    friend class parser;
    enum class state : unsigned char { parsed, failed, refused, reports_lost };
    constexpr result(state st, const char *text, record_range records,
                     span<diagnostic> diagnostics) noexcept
        : state_(st), text_(text), records_(records), diagnostics_(diagnostics) {}

    state state_;
    const char *text_;
    record_range records_;
    span<diagnostic> diagnostics_;
};

// How a parser parses.
struct options {
    bool check = false;       // run the field checks (VEL_PARSE_CHECK)
    bool check_style = false; // with check: also the name style checks
    // Allocation hooks for the result arrays, with realloc's and free's
    // contracts; null for realloc and free.  Set both or neither.
    vel_alloc_fn alloc_fn = nullptr;
    vel_free_fn free_fn = nullptr;
};

// Owns one parse handle and the results of its last parse.  Movable, not
// copyable; the destructor releases the results.
class parser {
  public:
    parser() noexcept : parser(vel::options{}) {}
    explicit parser(const vel::options &opts) noexcept : options_(opts) {
        reset_handle();
    }
    ~parser() {
        vel_parse_release(&handle_);
    }

    parser(const parser &) = delete;
    parser &operator=(const parser &) = delete;
    parser(parser &&other) noexcept
        : options_(other.options_), handle_(other.handle_),
          diagnostics_(std::move(other.diagnostics_)) {
        other.reset_handle();
        other.diagnostics_.clear();
    }
    // Does nothing while either parser is in the middle of a parse.
    parser &operator=(parser &&other) noexcept {
        if (this != &other && !parsing_ && !other.parsing_) {
            vel_parse_release(&handle_);
            options_ = other.options_;
            handle_ = other.handle_;
            diagnostics_ = std::move(other.diagnostics_);
            other.reset_handle();
            other.diagnostics_.clear();
        }
        return *this;
    }

    // Parses a zero-terminated string, releasing the previous results first.
    // A null string fails without a report.  Only a parser that outlives the
    // call can parse: the result views the parser's arrays, so a temporary
    // parser (vel::parser().parse(s)) is refused at compile time.  A call
    // from one of the parser's hooks during a parse is refused: its result
    // is refused(), with no records and no reports.
    [[nodiscard]] result parse(const char *text) & {
        if (parsing_)
            return result(result::state::refused, text, record_range(), span<diagnostic>());
        diagnostics_.clear();
        reports_lost_ = false;
        handle_.error_opaque = this;
        handle_.warn_opaque = this;
        parsing_ = true;
        const bool parsed = vel_parse_format(&handle_, text) == 0;
        parsing_ = false;
        const bool ok = parsed && !reports_lost_;
        if (!ok)
            vel_parse_release(&handle_); // a null string leaves the handle as it was
        const result::state st = ok              ? result::state::parsed
                                 : reports_lost_ ? result::state::reports_lost
                                                 : result::state::failed;
        return result(st, text, record_range(handle_.fields, ok ? handle_.field_count : 0, text),
                      span<diagnostic>(diagnostics_.data(), diagnostics_.size()));
    }
    // The string must outlive the result; a temporary would not.
    [[nodiscard]] result parse(const std::string &text) & {
        return parse(text.c_str());
    }
    result parse(std::string &&) & = delete;
    result parse(const std::string &&) & = delete;
    result parse(const char *) && = delete;
    result parse(const std::string &) && = delete;

    // Releases the results of the last parse; does nothing when called from
    // one of the parser's hooks during a parse.
    void reset() noexcept {
        if (parsing_)
            return;
        vel_parse_release(&handle_);
        diagnostics_.clear();
    }

    const vel::options &options() const noexcept {
        return options_;
    }
    // The handle, to read its members; the C calls, which may change a
    // handle, are for handles of the caller's own.
    const vel_parse_handle &raw() const noexcept {
        return handle_;
    }

  private:
    void reset_handle() noexcept {
        handle_ = vel_parse_handle{};
        handle_.alloc_fn = options_.alloc_fn;
        handle_.free_fn = options_.free_fn;
        handle_.error_fn = &parser::on_error;
        handle_.warn_fn = &parser::on_warning;
        handle_.flags = (options_.check ? VEL_PARSE_CHECK : 0u) |
                        (options_.check_style ? VEL_PARSE_CHECK_STYLE : 0u);
    }

    VEL_PRINTF_LIKE(2, 3) static int on_error(void *opaque, const char *format, ...) {
        va_list args;
        va_start(args, format);
        static_cast<parser *>(opaque)->add(severity::error, format, args);
        va_end(args);
        return 0;
    }
    VEL_PRINTF_LIKE(2, 3) static int on_warning(void *opaque, const char *format, ...) {
        va_list args;
        va_start(args, format);
        static_cast<parser *>(opaque)->add(severity::warning, format, args);
        va_end(args);
        return 0;
    }
    // Runs inside the C library: nothing may unwind out of it, so a report
    // that cannot be stored is dropped, and the parse's result then fails as
    // reports_lost().  In a build without exceptions the allocation failure
    // ends the program, as every other one does there.
    VEL_PRINTF_LIKE(3, 0) void add(severity level, const char *format, va_list args) noexcept {
        char message[VEL_MSG_MAX];
        std::vsnprintf(message, sizeof message, format, args);
#if defined(__cpp_exceptions) || defined(__EXCEPTIONS)
        try {
            diagnostics_.push_back(diagnostic{level, message});
        } catch (...) {
            reports_lost_ = true;
        }
#else
        diagnostics_.push_back(diagnostic{level, message});
#endif
    }

    vel::options options_;
    vel_parse_handle handle_{};
    std::vector<diagnostic> diagnostics_;
    bool parsing_ = false;      // inside vel_parse_format: hooks may not reenter
    bool reports_lost_ = false; // a report of this parse could not be stored
};

} // namespace vel

// The views hold pointers into the parser's arrays, or bits by value, never
// into the view object: an iterator taken from a temporary view stays valid
// as long as the result does, so the range algorithms hand it back.
#if defined(__cpp_lib_ranges)
namespace std::ranges {
template <class T> inline constexpr bool enable_borrowed_range<vel::span<T>> = true;
template <class Value, class Raw>
inline constexpr bool enable_borrowed_range<vel::detail::record_view<Value, Raw>> = true;
template <> inline constexpr bool enable_borrowed_range<vel::modifier_set> = true;
template <> inline constexpr bool enable_borrowed_range<vel::modifier_set::name_range> = true;
} // namespace std::ranges
#endif

#endif /* C++17 */
#endif /* VEL_FORMAT_HPP */
