/*
 * Turns byte offsets of an input into lines, columns and line text, and builds up decoded strings
 * together with the input places of their bytes. Input's lookups are const but update mutable
 * caches, so a query near the last one costs little. A FoundString grows through append, and
 * cut_at_zero trims it once its end entry is in place.
 */
#include "input.hpp"

#include <algorithm>
#include <cstring>

namespace vel_tool {

size_t byte_order_mark_size(std::string_view data) {
    return data.starts_with("\xef\xbb\xbf") ? 3 : 0;
}

const char *severity_name(vel::severity s) {
    return s == vel::severity::error ? "error" : "warning";
}

Input::Input(std::string path, std::string data) : path_(std::move(path)), data_(std::move(data)) {}

Position Input::position(size_t offset) const {
    if (offset > data_.size())
        offset = data_.size();
    Position p = cached_;
    size_t at = cached_offset_;
    const char *d = data_.data();
    if (offset >= at) {
        // Count the line ends from the cached position onwards.
        while (const void *nl = std::memchr(d + at, '\n', offset - at)) {
            at = static_cast<size_t>(static_cast<const char *>(nl) - d) + 1;
            p.line++;
            p.line_start = at;
        }
    } else if (offset < p.line_start) {
        // Back, one line start at a time.
        while (offset < p.line_start) {
            const size_t end_of_previous = p.line_start - 1; // its '\n'
            const void *nl = memrchr(d, '\n', end_of_previous);
            p.line_start =
                nl == nullptr ? 0 : static_cast<size_t>(static_cast<const char *>(nl) - d) + 1;
            p.line--;
        }
    }
    p.column = offset - p.line_start + 1;
    cached_ = p;
    cached_offset_ = offset;
    return p;
}

std::string_view Input::line_text(const Position &at) const {
    const size_t from = std::min(at.line_start, data_.size());
    if (line_of_end_ != from) {
        const void *nl = std::memchr(data_.data() + from, '\n', data_.size() - from);
        line_end_ = nl == nullptr
                        ? data_.size()
                        : static_cast<size_t>(static_cast<const char *>(nl) - data_.data());
        line_of_end_ = from;
    }
    size_t to = line_end_;
    if (to > from && data_[to - 1] == '\r')
        to--;
    return std::string_view(data_).substr(from, to - from);
}

size_t Input::code_point_column(const Position &at) const {
    const std::string_view line = line_text(at);
    const size_t bytes = at.column - 1;
    // The count resumes only on the same line at the same or a later column. Bytes of the form
    // 10xxxxxx continue a code point and add nothing: after one two-byte character, byte column 3
    // is code point column 2.
    if (counted_line_ != at.line_start || counted_bytes_ > bytes) {
        counted_line_ = at.line_start;
        counted_bytes_ = 0;
        counted_points_ = 0;
    }
    for (; counted_bytes_ < bytes; counted_bytes_++) {
        if (counted_bytes_ >= line.size() ||
            (static_cast<unsigned char>(line[counted_bytes_]) & 0xC0) != 0x80)
            counted_points_++;
    }
    return counted_points_ + 1;
}

void FoundString::append(std::string_view bytes, size_t from, size_t to) {
    if (zero_origin == SIZE_MAX && bytes.find('\0') != std::string_view::npos)
        zero_origin = from;
    text += bytes;
    // The inner min keeps the unsigned subtraction from wrapping below zero.
    const size_t kept = std::min(bytes.size(), kept_places - std::min(kept_places, until.size()));
    origin.insert(origin.end(), kept, from);
    until.insert(until.end(), kept, to);
}

void FoundString::append(const FoundString &part) {
    if (zero_origin == SIZE_MAX)
        zero_origin = part.zero_origin;
    text += part.text;
    // Counting by `until` leaves out the end entry, which only part.origin has.
    const size_t kept =
        std::min(part.until.size(), kept_places - std::min(kept_places, until.size()));
    origin.insert(origin.end(), part.origin.begin(), part.origin.begin() + static_cast<long>(kept));
    until.insert(until.end(), part.until.begin(), part.until.begin() + static_cast<long>(kept));
}

bool cut_at_zero(FoundString &found) {
    const size_t zero = found.text.find('\0');
    if (zero == std::string::npos)
        return false;
    found.text.resize(zero);
    // For "ab\0c" the zero byte's own origin, entry 2, stays as the new end entry. Where its place
    // was not kept, zero_origin supplies that entry.
    if (zero < found.until.size()) {
        found.origin.resize(zero + 1);
        found.until.resize(zero);
    } else {
        found.origin.back() = found.zero_origin;
    }
    return true;
}

} // namespace vel_tool
