// The source scanner of vel-format with a few watched names, from bytes to
// every printer: each string's byte map stays within the input, problems
// and comments come in the order of the input, the faster path of a file
// without watched names finds exactly the problems and comments of the
// general path (suppression markers are read from the faster path's), the
// markers of each comment stand inside it, and no printed line can drive a
// terminal.
#include "fuzz_tool_support.hpp"

#include "source_scanner.hpp"
#include "suppressions.hpp"

#include <cstdint>
#include <cstring>

namespace {

using namespace vel_tool;

class Collect : public ScanSink {
  public:
    explicit Collect(size_t size) : size_(size) {}
    void string(FoundString found, size_t order) override {
        vel_fuzz::check_found(found, size_);
        FUZZ_CHECK(order >= settled_);
        strings.push_back(std::move(found));
    }
    void problem(Diagnostic p) override {
        FUZZ_CHECK(p.input_offset <= size_);
        FUZZ_CHECK(p.input_offset >= settled_);
        // A limit of the scanner (a rule it gives itself) concerns the calls
        // it reads, not the text: only the text's problems are compared.
        if (p.rule == nullptr)
            problems.push_back(p.message + "@" + std::to_string(p.input_offset));
    }
    void note(Diagnostic n) override {
        FUZZ_CHECK(n.input_offset <= size_);
    }
    void settled(size_t offset) override {
        settled_ = std::max(settled_, offset);
    }
    void comment(size_t begin, size_t end) override {
        FUZZ_CHECK(begin <= end && end <= size_);
        FUZZ_CHECK(begin >= settled_);
        FUZZ_CHECK(comments.empty() || begin > comments.back().second);
        comments.emplace_back(begin, end);
    }

    std::vector<FoundString> strings;
    std::vector<std::string> problems;
    std::vector<std::pair<size_t, size_t>> comments;

  private:
    size_t size_;
    size_t settled_ = 0;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    // The tool reads a file up to its first zero byte.
    std::string text(reinterpret_cast<const char *>(data), size);
    text.resize(std::strlen(text.c_str()));
    const Input input("fuzz.c", text);

    const std::vector<FunctionSpec> watched = {{"vel_emit", 0}, {"ns::emit", 2}, {"f", 1}};
    Collect all(text.size());
    scan_source(input, watched, all);
    for (const FoundString &found : all.strings)
        vel_fuzz::check_and_print(input, found);
    for (const auto &[begin, end] : all.comments) {
        for (const Marker &m : read_markers(text, begin, end)) {
            FUZZ_CHECK(m.offset >= begin && m.offset < end);
            FUZZ_CHECK(text.compare(m.offset, 11, "vel-format:") == 0);
            FUZZ_CHECK(m.problem.empty() || m.rules.empty());
        }
    }

    // A name that does not occur takes the faster path; it must see the
    // problems the general path sees.
    const std::vector<FunctionSpec> absent = {{"zq_absent_name", 0}};
    if (text.find("zq_absent_name") == std::string::npos) {
        Collect fast(text.size());
        scan_source(input, absent, fast);
        Collect general(text.size());
        scan_source(input, absent, general, true);
        FUZZ_CHECK(fast.strings.empty() && general.strings.empty());
        FUZZ_CHECK(fast.problems == general.problems);
        FUZZ_CHECK(fast.comments == general.comments);
        // Watching names changes what is found, never the problems or the
        // comments of the text.
        FUZZ_CHECK(all.problems == general.problems);
        FUZZ_CHECK(all.comments == general.comments);
    }
    return 0;
}
