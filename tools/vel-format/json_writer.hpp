// A small JSON writer: compact output, commas placed for the caller.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace vel_tool {

// `bytes` as a JSON string literal, quotes included.  Valid UTF-8 is copied,
// control characters, '"' and '\\' are escaped, and each byte that is not part
// of valid UTF-8 is written as \u00XX of its value.
std::string json_quote(std::string_view bytes);
// Appends json_quote(bytes) to `out`.
void append_json_quoted(std::string &out, std::string_view bytes);

class JsonWriter {
  public:
    JsonWriter &begin_object();
    JsonWriter &end_object();
    JsonWriter &begin_array();
    JsonWriter &end_array();
    JsonWriter &key(std::string_view name);
    JsonWriter &string(std::string_view text);
    JsonWriter &string(const char *text); // null when `text` is null
    JsonWriter &number(long long value);
    JsonWriter &boolean(bool flag);
    JsonWriter &null();
    JsonWriter &raw(std::string_view json); // a value already written as JSON

    const std::string &str() const {
        return out_;
    }
    // Room for `bytes` of output, so that a long one is not copied as it grows.
    void reserve(size_t bytes) {
        out_.reserve(bytes);
    }
    // The text written, ended with a newline; the writer is left empty.
    std::string take_line() {
        out_ += '\n';
        return std::move(out_);
    }

  private:
    void before_value();

    std::string out_;
    std::vector<bool> has_items_; // per open object or array
    bool after_key_ = false;
};

} // namespace vel_tool
