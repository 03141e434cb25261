// The members of each record type, listed once.  The dump, the comparisons
// and the all-zero checks walk these lists, so that none of them can leave a
// member out.
#pragma once

#include "vel_format.h"

#include <cstddef>
#include <cstring>
#include <tuple>
#include <type_traits>

namespace vel_test {

// One member of a record: its name, where it lies, and what a fresh spec slot
// holds in it (all zero, but the numbers and zero_pad start at -1).
template <class Rec, class T> struct Member {
    const char *name;
    T Rec::*ptr;
    int fresh;
};
template <class Rec, class T> Member(const char *, T Rec::*, int) -> Member<Rec, T>;

// The field record's members, in the order the dump shows them: each length
// right after its offset.
inline constexpr auto kFieldMembers = std::make_tuple(
    Member{"role", &vel_field_rec::role, 0}, Member{"flags", &vel_field_rec::flags, 0},
    Member{"start", &vel_field_rec::start, 0}, Member{"content", &vel_field_rec::content, 0},
    Member{"content_len", &vel_field_rec::content_len, 0},
    Member{"format", &vel_field_rec::format, 0},
    Member{"format_len", &vel_field_rec::format_len, 0},
    Member{"encoding", &vel_field_rec::encoding, 0},
    Member{"encoding_len", &vel_field_rec::encoding_len, 0}, Member{"end", &vel_field_rec::end, 0},
    Member{"text_len", &vel_field_rec::text_len, 0}, Member{"number", &vel_field_rec::number, 0},
    Member{"spec_count", &vel_field_rec::spec_count, 0}, Member{"specs", &vel_field_rec::specs, 0},
    Member{"reserved", &vel_field_rec::reserved, 0});

// The spec record's members, in the order of their declaration.
inline constexpr auto kSpecMembers = std::make_tuple(
    Member{"conv", &vel_spec_rec::conv, 0}, Member{"l_count", &vel_spec_rec::l_count, 0},
    Member{"h_count", &vel_spec_rec::h_count, 0}, Member{"j_count", &vel_spec_rec::j_count, 0},
    Member{"t_count", &vel_spec_rec::t_count, 0}, Member{"z_count", &vel_spec_rec::z_count, 0},
    Member{"q_count", &vel_spec_rec::q_count, 0}, Member{"left", &vel_spec_rec::left, 0},
    Member{"zero_pad", &vel_spec_rec::zero_pad, -1}, Member{"dots", &vel_spec_rec::dots, 0},
    Member{"alt", &vel_spec_rec::alt, 0}, Member{"stars", &vel_spec_rec::stars, 0},
    Member{"star_at", &vel_spec_rec::star_at, 0}, Member{"at_stars", &vel_spec_rec::at_stars, 0},
    Member{"width", &vel_spec_rec::width, -1}, Member{"precision", &vel_spec_rec::precision, -1},
    Member{"max_width", &vel_spec_rec::max_width, -1}, Member{"offset", &vel_spec_rec::offset, 0},
    Member{"length", &vel_spec_rec::length, 0}, Member{"at_length", &vel_spec_rec::at_length, 0},
    Member{"int_size", &vel_spec_rec::int_size, 0},
    Member{"spec_flags", &vel_spec_rec::spec_flags, 0});

template <class Rec> constexpr const auto &members_of() {
    static_assert(std::is_same_v<Rec, vel_field_rec> || std::is_same_v<Rec, vel_spec_rec>);
    if constexpr (std::is_same_v<Rec, vel_field_rec>)
        return kFieldMembers;
    else
        return kSpecMembers;
}

// Calls f(member) for each member of Rec, in the list's order.
template <class Rec, class F> void for_each_member(F &&f) {
    std::apply([&](const auto &...m) { (f(m), ...); }, members_of<Rec>());
}

// The members' sizes add up to the record's size less its padding: a member
// missing from a list, or listed twice, breaks the sum.
template <class Rec> constexpr std::size_t listed_bytes() {
    return std::apply([](const auto &...m) { return (sizeof(std::declval<Rec &>().*m.ptr) + ...); },
                      members_of<Rec>());
}
static_assert(listed_bytes<vel_field_rec>() == sizeof(vel_field_rec) - 6,
              "vel_field_rec: all but the padding before number (2 bytes) and specs (4) is listed");
static_assert(listed_bytes<vel_spec_rec>() == sizeof(vel_spec_rec) - 3,
              "vel_spec_rec: all but the padding after int_size (3 bytes) is listed");

// Byte pattern of memory the parser has not written yet.  Read back, a 16-bit
// member holds -23131 (signed) or 42405 (unsigned).
constexpr unsigned char kGarbage = 0xA5;

// True when every byte of `value`, padding included, is `byte`.
template <class T> bool all_bytes(const T &value, unsigned char byte) {
    const auto *p = reinterpret_cast<const unsigned char *>(&value);
    for (std::size_t i = 0; i < sizeof value; i++)
        if (p[i] != byte)
            return false;
    return true;
}

// True when every byte of `n` records from `first`, padding included, is 0.
template <class Rec> bool all_bytes_zero(const Rec *first, std::size_t n) {
    for (std::size_t i = 0; i < n; i++)
        if (!all_bytes(first[i], 0))
            return false;
    return true;
}

// True when every member reads 0, whatever the padding holds: the terminator
// slot of a spec list and the terminator record are cleared member by member.
template <class Rec> bool members_zero(const Rec &r) {
    bool zero = true;
    for_each_member<Rec>([&](const auto &m) { zero = zero && all_bytes(r.*m.ptr, 0); });
    return zero;
}

// The record with the same members in an all-zero object: equal bytes mean
// that no byte between the members (padding) kept what the memory held.
template <class Rec> Rec members_only(const Rec &r) {
    Rec m;
    std::memset(&m, 0, sizeof m);
    for_each_member<Rec>(
        [&](const auto &mem) { std::memcpy(&(m.*mem.ptr), &(r.*mem.ptr), sizeof(r.*mem.ptr)); });
    return m;
}

template <class T> bool same_bytes(const T &a, const T &b) {
    return std::memcmp(&a, &b, sizeof a) == 0;
}

// A fresh spec slot, as the conversion spec parser expects one.
inline vel_spec_rec fresh_spec() {
    vel_spec_rec s;
    std::memset(&s, 0, sizeof s);
    for_each_member<vel_spec_rec>([&](const auto &m) {
        if constexpr (!std::is_array_v<std::remove_reference_t<decltype(s.*m.ptr)>>)
            s.*m.ptr = static_cast<std::remove_reference_t<decltype(s.*m.ptr)>>(m.fresh);
    });
    return s;
}

} // namespace vel_test
