#include "source_scanner.hpp"

#include "call_tracker.hpp"
#include "literal_objects.hpp"
#include "scan_reports.hpp"
#include "source_lexer.hpp"
#include "watched_functions.hpp"

namespace vel_tool {

namespace {

// The parts wired together: the lexer hands the tokens of code to the
// objects with literal initialisers and to the calls, which look the
// objects up.
class Scanner final : public TokenReader {
  public:
    Scanner(const Input &input, const std::vector<FunctionSpec> &functions, ScanSink &sink)
        : reports_(sink), lexer_(input.data(), reports_), watched_(functions),
          objects_(object_budget(lexer_.text()), reports_),
          calls_(watched_, objects_, lexer_, reports_) {}

    // Where no watched name occurs, no call can be found: the tokens then
    // need no reading, and only the problems of the text are looked for,
    // unless `read_all`.
    void run(bool read_all) {
        const bool problems_only = !read_all && watched_.absent_from(lexer_.text().chars());
        lexer_.run(problems_only ? nullptr : this);
        calls_.end_of_input();
        reports_.finish();
    }

  private:
    // The memory the objects' tokens may take: 32 MB, and the input's size
    // again when it has no line splices (whose removal copies the text), so
    // that the input, its tables and the rest stay within twice the input
    // and 64 MB.
    static size_t object_budget(const LogicalText &text) {
        return (size_t{32} << 20) + (text.is_input() ? text.chars().size() : 0);
    }

    bool wants_literal() const override {
        return calls_.wants_literal();
    }
    int keep_literal(FoundString bytes) override {
        return calls_.keep_literal(std::move(bytes));
    }
    void token(const Token &t) override {
        objects_.token(t, calls_.inside_call());
        calls_.token(t);
    }
    void directive_begins() override {
        calls_.directive_begins();
        objects_.directive_begins();
    }
    void macro_body_begins() override {
        calls_.macro_body_begins();
        objects_.macro_body_begins();
    }
    void macro_body_ends(size_t at) override {
        calls_.macro_body_ends();
        objects_.macro_body_ends();
        reports_.settled(at);
    }

    ScanReports reports_;
    SourceLexer lexer_;
    WatchedFunctions watched_;
    LiteralObjects objects_;
    CallTracker calls_;
};

} // namespace

std::string_view inttypes_macro(std::string_view name) {
    if (name.size() < 5 || !name.starts_with("PRI"))
        return {};
    static constexpr std::string_view convs = "diouxX";
    const size_t conv = convs.find(name[3]);
    if (conv == std::string_view::npos)
        return {};
    const std::string_view rest = name.substr(4);
    // On LP64 Linux the 64-bit, fast 16 to 64, max and pointer types are long.
    static constexpr std::string_view plain[] = {"8",       "16",      "32",   "LEAST8",
                                                 "LEAST16", "LEAST32", "FAST8"};
    static constexpr std::string_view longs[] = {"64",     "LEAST64", "FAST16", "FAST32",
                                                 "FAST64", "MAX",     "PTR"};
    static constexpr std::string_view values[] = {"d", "i", "o", "u", "x", "X"};
    static constexpr std::string_view long_values[] = {"ld", "li", "lo", "lu", "lx", "lX"};
    for (const std::string_view s : plain) {
        if (rest == s)
            return values[conv];
    }
    for (const std::string_view s : longs) {
        if (rest == s)
            return long_values[conv];
    }
    return {};
}

bool is_source_path(std::string_view path) {
    const size_t dot = path.rfind('.');
    const size_t slash = path.rfind('/');
    if (dot == std::string_view::npos || (slash != std::string_view::npos && dot < slash))
        return false;
    const std::string_view ext = path.substr(dot + 1);
    for (const char *known : {"c", "h", "cc", "cpp", "cxx", "hh", "hpp", "hxx"}) {
        if (ext == known)
            return true;
    }
    return false;
}

void scan_source(const Input &input, const std::vector<FunctionSpec> &functions, ScanSink &sink,
                 bool read_all) {
    Scanner(input, functions, sink).run(read_all);
}

} // namespace vel_tool
