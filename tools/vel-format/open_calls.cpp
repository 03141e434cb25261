#include "open_calls.hpp"

namespace vel_tool {

void OuterCalls::push(const Call &c, size_t function) {
    const bool full = c.depth != 0 || c.argument != 1 || c.decided || function != 0;
    if (full) {
        put(c.depth);
        put(c.argument - 1);
        put(function << 1 | (c.decided ? 1u : 0u));
    }
    // Names of inner calls stand after those of outer ones; the unsigned
    // difference undoes itself on the way back whatever it is.
    put(c.offset - last_offset_);
    full_.push_back(full);
    last_offset_ = c.offset;
}

void OuterCalls::pop(Call &c, const std::vector<FunctionSpec> &functions) {
    const bool full = full_.back();
    full_.pop_back();
    c.offset = last_offset_;
    last_offset_ -= take();
    size_t function = 0;
    c.depth = 0;
    c.argument = 1;
    c.decided = false;
    if (full) {
        const size_t flags = take();
        c.argument = static_cast<unsigned>(take() + 1);
        c.depth = take();
        function = flags >> 1;
        c.decided = (flags & 1) != 0;
    }
    c.function = &functions[function];
}

// Seven bits a byte, low ones first; the last byte of a number has its top
// bit set, so that numbers are found from either end.
void OuterCalls::put(size_t v) {
    while (v >= 0x80) {
        bytes_.push_back(static_cast<unsigned char>(v & 0x7F));
        v >>= 7;
    }
    bytes_.push_back(static_cast<unsigned char>(v | 0x80));
}

size_t OuterCalls::take() {
    size_t k = bytes_.size() - 1;
    while (k > 0 && (bytes_[k - 1] & 0x80) == 0)
        k--;
    const size_t v = read_at(k);
    bytes_.resize(k);
    return v;
}

size_t OuterCalls::read(size_t &at) const {
    const size_t v = read_at(at);
    while ((bytes_[at] & 0x80) == 0)
        at++;
    at++;
    return v;
}

size_t OuterCalls::read_at(size_t at) const {
    size_t v = 0;
    for (unsigned shift = 0;; shift += 7, at++) {
        v |= static_cast<size_t>(bytes_[at] & 0x7F) << shift;
        if (bytes_[at] & 0x80)
            return v;
    }
}

} // namespace vel_tool
