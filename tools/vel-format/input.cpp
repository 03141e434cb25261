#include "input.hpp"

#include <algorithm>

namespace vel_tool {

size_t byte_order_mark_size(std::string_view data) {
    return data.starts_with("\xef\xbb\xbf") ? 3 : 0;
}

Input::Input(std::string path, std::string data) : path_(std::move(path)), data_(std::move(data)) {
    line_starts_.push_back(0);
    for (size_t i = 0; i < data_.size(); i++) {
        if (data_[i] == '\n')
            line_starts_.push_back(i + 1);
    }
}

Position Input::position(size_t offset) const {
    const auto after = std::upper_bound(line_starts_.begin(), line_starts_.end(), offset);
    const size_t line = static_cast<size_t>(after - line_starts_.begin());
    return Position{line, offset - line_starts_[line - 1] + 1};
}

std::string_view Input::line_text(size_t line) const {
    if (line == 0 || line > line_starts_.size())
        return {};
    const size_t from = line_starts_[line - 1];
    size_t to = line < line_starts_.size() ? line_starts_[line] - 1 : data_.size();
    if (to > from && data_[to - 1] == '\r')
        to--;
    return std::string_view(data_).substr(from, to - from);
}

bool cut_at_zero(FoundString &found) {
    const size_t zero = found.text.find('\0');
    if (zero == std::string::npos)
        return false;
    found.text.resize(zero);
    found.origin.resize(zero + 1);
    return true;
}

} // namespace vel_tool
