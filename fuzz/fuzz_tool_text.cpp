// The text reader of vel-format, from bytes to every printer: one string per
// line that is neither empty nor a '#' line and one comment per '#' line,
// the same comments when only they are read, each string's byte map within
// its line, and no printed line that can drive a terminal.
#include "fuzz_tool_support.hpp"

#include "text_reader.hpp"

#include <cstdint>
#include <cstring>

namespace {

using namespace vel_tool;

class Collect : public ScanSink {
  public:
    explicit Collect(size_t size) : size_(size) {}
    void string(FoundString found, size_t order) override {
        vel_fuzz::check_found(found, size_);
        FUZZ_CHECK(order == found.start);
        strings.push_back(std::move(found));
    }
    void problem(Diagnostic p) override {
        FUZZ_CHECK(p.input_offset <= size_);
    }
    void note(Diagnostic) override {}
    void settled(size_t) override {}
    void comment(size_t begin, size_t end) override {
        FUZZ_CHECK(begin <= end && end <= size_);
        comments.emplace_back(begin, end);
    }

    std::vector<FoundString> strings;
    std::vector<std::pair<size_t, size_t>> comments;

  private:
    size_t size_;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    std::string text(reinterpret_cast<const char *>(data), size);
    text.resize(std::strlen(text.c_str()));
    const Input input("fuzz.fmt", text);
    Collect c(text.size());
    read_text_lines(input, c);
    size_t lines = 0;
    std::vector<std::pair<size_t, size_t>> comments;
    for (size_t from = byte_order_mark_size(text); from < text.size();) {
        size_t to = text.find('\n', from);
        if (to == std::string::npos)
            to = text.size();
        std::string_view line(text.data() + from, to - from);
        if (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        lines += !line.empty() && line.front() != '#';
        if (!line.empty() && line.front() == '#')
            comments.emplace_back(from + 1, from + line.size());
        from = to + 1;
    }
    FUZZ_CHECK(c.strings.size() == lines);
    FUZZ_CHECK(c.comments == comments);
    Collect only(text.size());
    read_text_comments(input, only);
    FUZZ_CHECK(only.strings.empty() && only.comments == comments);
    for (const FoundString &found : c.strings) {
        // A line's bytes come from that line.
        const Position at = input.position(found.start);
        for (const size_t origin : found.origin)
            FUZZ_CHECK(input.position(origin).line == at.line);
        vel_fuzz::check_and_print(input, found);
    }
    return 0;
}
