// A generator of C and C++ sources with the truth planted, for the tool's
// literal finder: calls of watched functions stand among what real code
// holds (directives of every kind, with and without a trailing word or
// comment, comments of both kinds, line splices, character and string
// literals of every prefix, raw strings, digraphs, near-miss names, nested
// calls, conditional and table arguments, templates), and the generator
// knows, for each format string the finder must hand on, its bytes and the
// input offset each byte is written at, and for each call it must pass
// over, the note that says so.  Nothing else may be found.
//
// The choices come from a seeded engine (the fixed-seed test) or from a
// fuzzer's bytes (fuzz_tool_generated), so that both explore the same
// grammar.  The truth follows the tool's documented reading: every branch of
// a conditional directive is read; a directive is a unit of its own, ending
// at its unspliced line end; a call in a #define body is checked where it
// stands; a call whose format argument is still open when a directive comes
// is passed over.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <random>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace vel_gen {

// Where the generator's choices come from.
class Choices {
  public:
    virtual ~Choices() = default;
    // A number in [0, n).
    virtual unsigned pick(unsigned n) = 0;
    // Whether another top-level item follows.
    virtual bool more() = 0;

    bool one_in(unsigned n) {
        return pick(n) == 0;
    }
};

class SeededChoices final : public Choices {
  public:
    SeededChoices(uint64_t seed, size_t items) : engine_(seed), items_(items) {}
    unsigned pick(unsigned n) override {
        return n <= 1 ? 0 : static_cast<unsigned>(engine_() % n);
    }
    bool more() override {
        if (items_ == 0)
            return false;
        items_--;
        return true;
    }

  private:
    std::mt19937_64 engine_;
    size_t items_;
};

// A fuzzer's input: one byte a choice; past its end every choice is 0 and
// no further item follows.
class ByteChoices final : public Choices {
  public:
    ByteChoices(const uint8_t *data, size_t size) : p_(data), end_(data + size) {}
    unsigned pick(unsigned n) override {
        if (n <= 1 || p_ == end_)
            return 0;
        return *p_++ % n;
    }
    bool more() override {
        return p_ != end_;
    }

  private:
    const uint8_t *p_;
    const uint8_t *end_;
};

// A format string the finder must hand on.
struct PlantedString {
    std::string text;           // the bytes the program passes
    std::vector<size_t> origin; // the input offset each byte is written at
    size_t start = 0;           // where its first literal (its prefix) is written
};

// A note the finder must give (for a call it passes over).
struct PlantedNote {
    size_t offset = 0;
    std::string message;
};

struct Generated {
    std::string source;
    bool cpp = false;
    std::vector<PlantedString> strings;
    std::vector<PlantedNote> notes;
    size_t calls = 0;               // calls of watched functions planted, checked or not
    std::set<std::string> contexts; // the directive forms that stand right before a planted call
};

// The watched functions: `emit` (its first argument that can be a format
// string) and `ns::log` (argument 2, called with that qualification only).
inline const std::vector<std::pair<std::string, unsigned>> &watched() {
    static const std::vector<std::pair<std::string, unsigned>> functions = {{"emit", 0},
                                                                            {"ns::log", 2}};
    return functions;
}

// Every directive form the generator writes, so that a test can see each
// one stand before a planted call.
inline const std::vector<std::string> &directive_forms() {
    static const std::vector<std::string> forms = {"include<>",
                                                   "include\"\"",
                                                   "include_next",
                                                   "if",
                                                   "if-defined",
                                                   "ifdef",
                                                   "ifndef",
                                                   "elif",
                                                   "elifdef",
                                                   "else",
                                                   "endif",
                                                   "define-object",
                                                   "define",
                                                   "define-function",
                                                   "define-multiline",
                                                   "define-call",
                                                   "undef",
                                                   "pragma-once",
                                                   "pragma",
                                                   "line",
                                                   "error",
                                                   "warning",
                                                   "null",
                                                   "ident",
                                                   "linemarker",
                                                   "directive-tail"};
    return forms;
}

class Generator {
  public:
    Generator(Choices &c, bool cpp) : c_(c) {
        g_.cpp = cpp;
    }

    Generated run() {
        while (c_.more())
            top_item();
        if (c_.one_in(6)) {
            // A call left open at the end of the input.
            line_start();
            unclosed_call_at_end();
        }
        end_line();
        g_.source = std::move(s_);
        return std::move(g_);
    }

  private:
    // A literal's bytes with the input offset of each.
    struct Bytes {
        std::string text;
        std::vector<size_t> origin;
        void add(std::string_view b, size_t at) {
            text += b;
            origin.insert(origin.end(), b.size(), at);
        }
        void add(const Bytes &b) {
            text += b.text;
            origin.insert(origin.end(), b.origin.begin(), b.origin.end());
        }
    };

    // An object with literal initialisers, planted for calls to name.
    struct Table {
        std::string name;
        bool array = false;
        bool kept = false; // the finder keeps it: its strings are checked where a call names it
        bool named = false;
        std::vector<PlantedString> strings;
    };

    enum class Where { code, directive };

    /* ---- text ---- */

    size_t at() const {
        return s_.size();
    }
    void put(std::string_view t) {
        s_ += t;
    }
    bool cpp() const {
        return g_.cpp;
    }
    std::string fresh(std::string_view stem) {
        return std::string(stem) + std::to_string(++id_);
    }

    // Blanks and comments between two tokens; `joins` when the tokens may
    // touch (a splice then joins them, as between a name and '(').
    void sep(Where w, bool joins = true) {
        switch (c_.pick(w == Where::code ? 12 : 8)) {
        case 0:
        case 1:
        case 2:
            if (joins) {
                return;
            }
            put(" ");
            return;
        case 3:
            put(" /* c */ ");
            return;
        case 4:
            put(joins ? "\\\n" : " \\\n  "); // a line splice
            return;
        case 5:
            put("\t");
            return;
        case 6:
            put(" /* two\n   lines */ ");
            return;
        case 7:
            put("  ");
            return;
        case 8:
        case 9:
            put("\n        ");
            return;
        case 10:
            put(" // a line comment\n        ");
            return;
        default:
            put(" /**/ ");
            return;
        }
    }

    // The text stands at the start of a line (for a directive).
    void line_start() {
        if (s_.empty())
            return;
        if (s_.back() != '\n' || (s_.size() >= 2 && s_[s_.size() - 2] == '\\'))
            put("\n");
    }
    void end_line() {
        if (s_.empty() || s_.back() != '\n' || (s_.size() >= 2 && s_[s_.size() - 2] == '\\'))
            put("\n");
    }

    /* ---- literals ---- */

    // The text of a string literal: its id, then plain characters, escapes
    // and splices, each with the place its bytes come from.
    void literal_body(Bytes &b, Where w, bool wide) {
        const std::string id = "p" + std::to_string(++id_);
        b.add(id.substr(0, 1), at());
        put(id.substr(0, 1));
        for (size_t k = 1; k < id.size(); k++) {
            b.add(id.substr(k, 1), at());
            put(id.substr(k, 1));
        }
        const unsigned pieces = c_.pick(6);
        for (unsigned k = 0; k < pieces; k++) {
            const size_t here = at();
            switch (c_.pick(wide ? 9 : 12)) {
            case 0:
                put("{:v/%d}");
                for (size_t j = 0; j < 7; j++)
                    b.add(std::string_view("{:v/%d}").substr(j, 1), here + j);
                break;
            case 1:
                put("\\n");
                b.add("\n", here);
                break;
            case 2:
                put("\\\"");
                b.add("\"", here);
                break;
            case 3:
                put("\\\\");
                b.add("\\", here);
                break;
            case 4:
                put("\\t");
                b.add("\t", here);
                break;
            case 5:
                put("\\u00e9");
                b.add("\xc3\xa9", here);
                break;
            case 6:
                put("'");
                b.add("'", here);
                break;
            case 7:
                // A splice inside the literal is taken out.
                put("\\\n");
                break;
            case 8:
                put(" //x /*y*/ ");
                for (size_t j = 0; j < 11; j++)
                    b.add(std::string_view(" //x /*y*/ ").substr(j, 1), here + j);
                break;
            case 9:
                put("\\101");
                b.add("A", here);
                break;
            case 10:
                // A hex escape, then a character that is no hex digit.
                put("\\x42_");
                b.add("B", here);
                b.add("_", here + 4);
                break;
            default:
                put("\xc3\xa9"); // UTF-8 in the source
                b.add("\xc3", here);
                b.add("\xa9", here + 1);
                break;
            }
        }
        (void)w;
    }

    // One string literal with a random prefix (or none), or a raw string.
    Bytes literal(Where w, const std::string &prefix, bool allow_raw) {
        Bytes b;
        if (allow_raw && cpp() && c_.one_in(5)) {
            raw_literal(b, w, prefix);
            return b;
        }
        put(prefix);
        if (!prefix.empty() && c_.one_in(6))
            put("\\\n"); // a splice between the prefix and the quote
        put("\"");
        literal_body(b, w, prefix == "L" || prefix == "u" || prefix == "U");
        put("\"");
        return b;
    }

    // R"delim(...)delim": its bytes as written, splices and line ends too.
    void raw_literal(Bytes &b, Where w, const std::string &prefix) {
        static constexpr std::string_view delims[] = {"", "x", "fmt", "a1"};
        const std::string_view delim = delims[c_.pick(4)];
        put(prefix);
        put("R\"");
        put(delim);
        put("(");
        const std::string id = "r" + std::to_string(++id_);
        for (const char ch : id) {
            b.add(std::string_view(&ch, 1), at());
            put(std::string_view(&ch, 1));
        }
        const unsigned pieces = c_.pick(5);
        for (unsigned k = 0; k < pieces; k++) {
            std::string_view piece;
            switch (c_.pick(w == Where::code ? 6 : 4)) {
            case 0:
                piece = "\"{:q}\"";
                break;
            case 1:
                piece = "\\n)]"; // a ')' that no delimiter follows
                break;
            case 2:
                piece = "emit(\"n\");";
                break;
            case 3:
                piece = "/*c*/ //d";
                break;
            case 4:
                piece = "\n#endif\n"; // a line end inside: no directive
                break;
            default:
                piece = "\\\n"; // no splice inside a raw string
                break;
            }
            for (size_t j = 0; j < piece.size(); j++) {
                b.add(piece.substr(j, 1), at());
                put(piece.substr(j, 1));
            }
        }
        put(")");
        put(delim);
        put("\"");
    }

    std::string prefix() {
        static constexpr const char *c_prefixes[] = {"", "", "", "u8", "L", "u", "U"};
        return c_prefixes[c_.pick(7)];
    }

    // Literals joined, with blanks, comments and splices between them, and
    // now and then an <inttypes.h> macro.
    PlantedString literal_run(Where w) {
        PlantedString p;
        p.start = at();
        const std::string pre = prefix();
        Bytes all;
        const unsigned n = 1 + (c_.one_in(3) ? c_.pick(3) : 0);
        for (unsigned k = 0; k < n; k++) {
            if (k > 0) {
                sep(w);
                if (c_.one_in(4)) {
                    static constexpr std::pair<const char *, const char *> macros[] = {
                        {"PRId64", "ld"}, {"PRIu32", "u"}, {"PRIxPTR", "lx"}, {"PRIuMAX", "lu"}};
                    const auto &m = macros[c_.pick(4)];
                    all.add(m.second, at());
                    put(m.first);
                    sep(w, false);
                }
            }
            // Only the first literal of a run or an unprefixed one next to it.
            all.add(literal(w, k == 0 ? pre : (c_.one_in(2) ? pre : ""), true));
        }
        p.text = std::move(all.text);
        p.origin = std::move(all.origin);
        return p;
    }

    /* ---- format arguments ---- */

    // A format argument the finder checks: literals, a conditional of such
    // arguments, parentheses around one, or a table that a call names.
    void format_argument(Where w, std::vector<PlantedString> &out, int depth = 0) {
        const unsigned kind = depth >= 2 ? 0 : c_.pick(10);
        if (kind <= 4) {
            out.push_back(literal_run(w));
            return;
        }
        if (kind <= 6) {
            static constexpr const char *conditions[] = {"c",       "n > 1", "(a < b)",
                                                         "f(x, y)", "!ok",   "i == 2"};
            put(conditions[c_.pick(6)]);
            sep(w, false);
            put("?");
            sep(w, false);
            format_argument(w, out, depth + 1);
            sep(w, false);
            put(":");
            sep(w, false);
            format_argument(w, out, depth + 1);
            return;
        }
        if (kind == 7) {
            put("(");
            sep(w);
            format_argument(w, out, depth + 1);
            sep(w);
            put(")");
            return;
        }
        // A table planted earlier and kept: its strings the first time.
        std::vector<size_t> kept;
        for (size_t k = 0; k < tables_.size(); k++) {
            if (tables_[k].kept)
                kept.push_back(k);
        }
        if (kept.empty() || w == Where::directive) {
            out.push_back(literal_run(w));
            return;
        }
        Table &t = tables_[kept[c_.pick(static_cast<unsigned>(kept.size()))]];
        put(t.name);
        if (t.array) {
            sep(w);
            const bool digraph = c_.one_in(4);
            put(digraph ? "<:" : "[");
            put(c_.one_in(2) ? "i" : "0");
            put(digraph ? ":>" : "]");
        }
        if (!t.named) {
            t.named = true;
            out.insert(out.end(), t.strings.begin(), t.strings.end());
        }
    }

    // An argument that is no format string and holds no literal at its
    // start: the finder passes over it for the first that can be one.
    void plain_argument(Where w) {
        static constexpr const char *args[] = {
            "h",       "out",          "1",    "a[i]",
            "f(x, y)", "sizeof(int)",  "'\"'", "(struct pair){1, 2}",
            "&buf",    "emit2(\"n\")", "p->q", "x<:1:>"};
        put(args[c_.pick(12)]);
        (void)w;
    }

    /* ---- calls ---- */

    // Writes the name of a call of `emit` (`qualified` false) or `ns::log`,
    // in one of the forms a call can take, and returns the offset of the
    // name's last part, where the finder's notes stand.
    size_t callee(Where w, bool qualified) {
        const unsigned forms = cpp() ? 14 : 6;
        const unsigned form = c_.pick(forms);
        size_t name = 0;
        const auto write_name = [&] {
            if (qualified) {
                put("ns::");
                name = at();
                put("log");
            } else {
                name = at();
                if (c_.one_in(8)) {
                    put("em\\\nit"); // a splice inside the name
                } else {
                    put("emit");
                }
            }
        };
        switch (form) {
        case 0:
        case 1:
        case 2:
            write_name();
            break;
        case 3:
            if (!qualified)
                put(c_.one_in(2) ? "obj." : "p->");
            write_name();
            break;
        case 4:
            // A parenthesised name is still the function.
            put("(");
            write_name();
            put(")");
            break;
        case 5:
            if (qualified && cpp()) {
                put("::");
            } else if (!qualified && cpp()) {
                put(c_.one_in(2) ? "::" : "app::");
            }
            write_name();
            break;
        default: {
            // Template arguments.
            if (!qualified && form == 13)
                put("obj.template ");
            write_name();
            sep(w);
            static constexpr const char *targs[] = {
                "<int>",         "<std::vector<int>>", "<T, 3>",
                "<(2 > 1)>",     "<sizeof(long)>",     "<std::map<int, std::pair<char, long>>>",
                "<const char *>"};
            put(targs[c_.pick(7)]);
            break;
        }
        }
        return name;
    }

    // A statement's start before a call: what makes it an expression.
    void lead() {
        static constexpr const char *leads[] = {"",
                                                "",
                                                "",
                                                "return ",
                                                "x = ",
                                                "(void)",
                                                "if (c) {} else ",
                                                "ok = ok && ",
                                                "ok = ok || ",
                                                "r = !",
                                                "case 1: ",
                                                "n += "};
        put(leads[c_.pick(12)]);
    }

    // A checked call of a watched function: its format strings planted.
    void planted_call(Where w, int depth) {
        g_.calls++;
        const bool log = c_.one_in(4);
        callee(w, log);
        sep(w);
        put("(");
        sep(w);
        std::vector<PlantedString> found;
        if (log) {
            // ns::log(level, format, ...): argument 1 is never the format.
            if (c_.one_in(3)) {
                literal_run(w); // not checked: not argument 2
            } else if (depth < 2 && c_.one_in(3)) {
                nested_call(w, depth);
            } else {
                plain_argument(w);
            }
            sep(w);
            put(",");
            sep(w);
            format_argument(w, found);
        } else {
            const unsigned before = c_.one_in(2) ? 0 : c_.pick(3);
            for (unsigned k = 0; k < before; k++) {
                if (depth < 2 && c_.one_in(4))
                    nested_call(w, depth);
                else
                    plain_argument(w);
                sep(w);
                put(",");
                sep(w);
            }
            format_argument(w, found);
        }
        const unsigned after = c_.pick(3);
        for (unsigned k = 0; k < after; k++) {
            sep(w);
            put(",");
            sep(w);
            if (depth < 2 && c_.one_in(3))
                nested_call(w, depth);
            else if (c_.one_in(2))
                literal_run(w); // after the format: not checked
            else
                plain_argument(w);
        }
        sep(w);
        put(")");
        plant(found);
    }

    void plant(std::vector<PlantedString> &found) {
        for (PlantedString &p : found)
            g_.strings.push_back(std::move(p));
    }

    void note(size_t offset, std::string message) {
        g_.notes.push_back({offset, std::move(message)});
    }

    // A watched call inside an argument: checked, or passed over with a note.
    void nested_call(Where w, int depth) {
        if (c_.one_in(4))
            unchecked_call(w, depth + 1);
        else
            planted_call(w, depth + 1);
    }

    // A call of a watched function that the finder passes over, with the
    // note it must give.
    void unchecked_call(Where w, int depth) {
        g_.calls++;
        const unsigned kind = c_.pick(w == Where::code ? 7 : 5);
        const bool log = kind >= 3 && kind <= 4;
        const size_t name = callee(w, log);
        sep(w);
        put("(");
        sep(w);
        switch (kind) {
        case 0:
            // No argument that can be a format string.
            if (c_.one_in(2)) {
                plain_argument(w);
                if (c_.one_in(2)) {
                    put(", ");
                    plain_argument(w);
                }
            }
            note(name, "call of 'emit' has no string literal argument; skipped");
            break;
        case 1: {
            // A literal in an expression.
            const size_t arg = at();
            static constexpr const char *exprs[] = {"\"a\" + 1", "\"a\"[0]", "c ? \"a\" : buf"};
            put(exprs[c_.pick(3)]);
            note(arg, "format argument of 'emit' is not made only of string literals; skipped");
            break;
        }
        case 2:
            // A watched call as the only argument: it is checked, the outer
            // call has no format.
            planted_call(w, depth + 1);
            note(name, "call of 'emit' has no string literal argument; skipped");
            break;
        case 3: {
            plain_argument(w);
            put(", ");
            const size_t arg = at();
            put("buf");
            note(arg, "argument 2 of 'ns::log' is not made only of string literals; skipped");
            break;
        }
        case 4:
            plain_argument(w);
            note(name, "call of 'ns::log' has no argument 2; skipped");
            break;
        case 5:
        default: {
            // A directive among the arguments before the format: the
            // arguments differ from one build to another.
            if (c_.one_in(2)) {
                plain_argument(w);
                put(",");
            }
            put("\n");
            directive_line(c_.pick(2) == 0 ? "ifdef" : "if");
            literal_run(w);
            put("\n");
            directive_line("else");
            literal_run(w);
            put("\n");
            directive_line("endif");
            put("        ");
            note(name, "call of 'emit' has a preprocessing directive among its arguments; skipped");
            break;
        }
        }
        sep(w);
        put(")");
    }

    // A call whose format is found before a directive among its later
    // arguments: checked.
    void call_with_directive_after_format() {
        g_.calls++;
        callee(Where::code, false);
        put("(");
        std::vector<PlantedString> found;
        format_argument(Where::code, found);
        put(",\n");
        directive_line("ifdef");
        put("    a\n");
        directive_line("else");
        put("    b\n");
        directive_line("endif");
        put("    )");
        plant(found);
    }

    void unclosed_call_at_end() {
        g_.calls++;
        const size_t name = callee(Where::code, false);
        put("(");
        if (c_.one_in(2)) {
            std::vector<PlantedString> found;
            format_argument(Where::code, found);
            put(", x");
            plant(found);
        } else {
            plain_argument(Where::code);
            put(", ");
            note(name, "call of 'emit' is not closed; skipped");
        }
    }

    /* ---- directives ---- */

    // A directive on a line of its own, of the given form (or a random one
    // when empty); returns the form written.
    std::string directive_line(std::string form = {}) {
        line_start();
        const std::vector<std::string> &forms = directive_forms();
        if (form.empty())
            form = forms[c_.pick(static_cast<unsigned>(forms.size()))];
        // Blanks or a comment before the '#', and the '#' itself or its digraph.
        switch (c_.pick(6)) {
        case 0:
            put("  ");
            break;
        case 1:
            put("/* c */ ");
            break;
        case 2:
            put("\t");
            break;
        default:
            break;
        }
        put(c_.one_in(6) ? "%:" : "#");
        if (c_.one_in(5))
            put(c_.one_in(2) ? " " : "  ");
        const auto word = [&](std::string_view w) {
            if (w.size() > 2 && c_.one_in(10)) {
                put(w.substr(0, 2));
                put("\\\n"); // a splice inside the directive's name
                put(w.substr(2));
            } else {
                put(w);
            }
        };
        // What may end the line: nothing, a word, a comment of either kind.
        bool tail_allowed = true;
        if (form == "include<>") {
            word("include");
            put(" <sys/types.h>");
        } else if (form == "include\"\"") {
            word("include");
            put(" \"local.h\"");
        } else if (form == "include_next") {
            word("include_next");
            put(" <limits.h>");
        } else if (form == "if") {
            word("if");
            put(c_.one_in(2) ? " X" : " 0");
        } else if (form == "if-defined") {
            word("if");
            put(" defined(X) && (Y > 1 || __has_include(<x.h>))");
        } else if (form == "ifdef") {
            word("ifdef");
            put(" X");
        } else if (form == "ifndef") {
            word("ifndef");
            put(" HEADER_H");
        } else if (form == "elif") {
            word("elif");
            put(" Y");
        } else if (form == "elifdef") {
            word(c_.one_in(2) ? "elifdef" : "elifndef");
            put(" Z");
        } else if (form == "else") {
            word("else");
        } else if (form == "endif") {
            word("endif");
        } else if (form == "define-object") {
            word("define");
            put(c_.one_in(2) ? " X Y" : " FMT \"{:not-a-call}\"");
        } else if (form == "define") {
            word("define");
            put(c_.one_in(2) ? " ONLY_A_NAME" : " emit emit_impl");
        } else if (form == "define-function") {
            word("define");
            put(c_.one_in(2) ? " F(a, b) ((a) + (b))" : " emit(...) real_emit(__VA_ARGS__)");
        } else if (form == "define-multiline") {
            word("define");
            put(" M(a) \\\n    do { \\\n        g(a, \"s\"); \\\n    } while (0)");
        } else if (form == "define-call") {
            define_with_call();
        } else if (form == "undef") {
            word("undef");
            put(" X");
        } else if (form == "pragma-once") {
            word("pragma");
            put(" once");
        } else if (form == "pragma") {
            word("pragma");
            put(c_.one_in(2) ? " GCC diagnostic ignored \"-Wformat\"" : " emit(\"n\")");
        } else if (form == "line") {
            word("line");
            put(" 42 \"x.c\"");
        } else if (form == "error") {
            word("error");
            put(" emit(\"n\") is not supported here");
        } else if (form == "warning") {
            word("warning");
            put(" deprecated header");
        } else if (form == "null") {
            tail_allowed = false;
            if (c_.one_in(2))
                put(" /* a null directive */");
        } else if (form == "ident") {
            word("ident");
            put(" \"v1\"");
        } else if (form == "linemarker") {
            put(" 12 \"x.c\" 2");
        } else {
            // "directive-tail": a comment over two lines, then code that the
            // directive swallows.
            word("endif");
            put(" /* over\n   two lines */ emit(\"n\"); xemit(\"n\")");
            tail_allowed = false;
        }
        if (tail_allowed) {
            switch (c_.pick(6)) {
            case 0:
                if (form == "else" || form == "endif")
                    put(" X");
                break;
            case 1:
                put(" /* X */");
                break;
            case 2:
                put(" // X");
                break;
            case 3:
                put(" /* two\n   lines */");
                break;
            default:
                break;
            }
        }
        put("\n");
        return form;
    }

    // #define with a call in its body: checked where it stands, or, left
    // open there, passed over with a note.
    void define_with_call() {
        put("define ");
        put(fresh("W"));
        if (c_.one_in(2))
            put("()");
        else
            put("(x)");
        put(" ");
        if (c_.one_in(4)) {
            g_.calls++;
            const size_t name = callee(Where::directive, false);
            put("(");
            if (c_.one_in(2)) {
                plain_argument(Where::directive);
                put(",");
                note(name, "call of 'emit' is not closed in its macro definition; skipped");
            } else {
                std::vector<PlantedString> found;
                format_argument(Where::directive, found);
                put(", ");
                plant(found);
            }
            return;
        }
        if (c_.one_in(2)) {
            put("do { \\\n    ");
            planted_call(Where::directive, 0);
            put("; \\\n} while (0)");
        } else {
            planted_call(Where::directive, 0);
        }
    }

    /* ---- items ---- */

    // A directive, then, on the next line, a planted call.
    void directive_then_call(bool in_body) {
        g_.contexts.insert(directive_line());
        if (in_body)
            put("    ");
        planted_call(Where::code, 0);
        put(";");
    }

    void table() {
        line_start();
        Table t;
        t.name = fresh("tbl");
        const unsigned kind = c_.pick(cpp() ? 7 : 6);
        std::vector<PlantedString> strings;
        bool kept = true;
        switch (kind) {
        case 0:
        case 1:
        case 2: {
            t.array = true;
            put(kind == 0 ? "static const char *const " : "const char *");
            put(t.name);
            put("[] = ");
            put(c_.one_in(5) ? "<%" : "{");
            const unsigned n = 1 + c_.pick(4);
            for (unsigned k = 0; k < n; k++) {
                if (k > 0)
                    put(",");
                if (c_.one_in(4)) {
                    // A directive between the elements: every branch's
                    // elements are kept.
                    directive_line(c_.one_in(2) ? "ifdef" : "else");
                } else {
                    sep(Where::code, false);
                }
                strings.push_back(literal_run(Where::code));
            }
            if (c_.one_in(3))
                put(",");
            if (c_.one_in(6)) {
                // A directive inside an element: it is not kept.
                put("\n");
                directive_line("if");
                literal_run(Where::code);
                put("\n");
                directive_line("endif");
                kept = false;
            }
            put(c_.one_in(5) ? "%>" : "}");
            break;
        }
        case 3:
            put("static const char ");
            put(t.name);
            put("[] = ");
            strings.push_back(literal_run(Where::code));
            break;
        case 4:
            put("const char *const ");
            put(t.name);
            put(" =");
            sep(Where::code, false);
            strings.push_back(literal_run(Where::code));
            break;
        case 5:
            // A pointer to const, not a const object: not kept.
            put("const char *");
            put(t.name);
            put(" = ");
            literal_run(Where::code);
            kept = false;
            break;
        default:
            put("constexpr const char *");
            put(t.name);
            put(" = ");
            strings.push_back(literal_run(Where::code));
            break;
        }
        put(";\n");
        t.kept = kept;
        t.strings = std::move(strings);
        if (!kept) {
            // A call that names it is passed over.
            line_start();
            put("void use_");
            put(t.name);
            put("(void) { ");
            g_.calls++;
            const size_t name = at();
            put("emit(");
            put(t.name);
            put(t.array ? "[0]" : "");
            put("); }\n");
            note(name, "call of 'emit' has no string literal argument; skipped");
            return;
        }
        tables_.push_back(std::move(t));
    }

    // Names and text that hold no call of a watched function.
    void near_miss(Where w) {
        static constexpr const char *both[] = {
            "xemit(\"n\")",
            "emit2(\"n\")",
            "obj.emit2(\"n\")",
            "EMIT(\"n\")",
            "emit_(\"n\")",
            "ns::logx(1, \"n\")",
            "log(1, \"n\")",
            "other::log(1, \"n\")",
            "s = \"emit(\\\"n\\\")\"",
            "c = 'e'",
            "c = '\\''",
            "c = L'\"'",
            "c = u'x' + U'y'",
            "c = 'ab'",
            "x = a / b",
            "y = a<:0:> + 0x1p-3 + 1e+5",
            "s = u8\"emit(\\\"n\\\")\" L\"x\"",
            "k = sizeof emit",
        };
        static constexpr const char *cpp_only[] = {"p = R\"(emit(\"n\"))\"",
                                                   "p = R\"x(\n#endif\nemit(\"n\"))x\"",
                                                   "n = 1'000'000", "c = u8'x'", "v = emit < 3"};
        const unsigned n = sizeof both / sizeof both[0];
        const unsigned m = sizeof cpp_only / sizeof cpp_only[0];
        const unsigned k = c_.pick(cpp() ? n + m : n);
        put(k < n ? both[k] : cpp_only[k - n]);
        (void)w;
    }

    // Declarations and definitions of the watched functions: no calls.
    void declaration() {
        line_start();
        static constexpr const char *both[] = {
            "void emit(const char *fmt, ...);",
            "int emit(int level);",
            "extern void emit(const char *);",
            "static inline int emit(const char *f) { return f != 0; }",
            "void (emit)(const char *f);",
            "int *emit(const char *f);",
            "struct out *emit(struct out *o, const char *f);",
        };
        static constexpr const char *cpp_only[] = {
            "template <class T> void emit(T v);",         "template <> void emit<int>(int v);",
            "auto emit(const char *f) -> int;",           "struct S { void emit(const char *f); };",
            "void ns::log(int level, const char *f) { }", "char &emit(const char *f);",
            "std::vector<int> emit(const char *f);",
        };
        const unsigned n = sizeof both / sizeof both[0];
        const unsigned m = sizeof cpp_only / sizeof cpp_only[0];
        const unsigned k = c_.pick(cpp() ? n + m : n);
        put(k < n ? both[k] : cpp_only[k - n]);
        put("\n");
    }

    // Comments of both kinds holding what looks like a call.
    void comment() {
        switch (c_.pick(3)) {
        case 0:
            put("// emit(\"n\"); a line comment\n");
            break;
        case 1:
            put("/* emit(\"n\");\n   ns::log(1, \"n\"); */\n");
            break;
        default:
            put("/* one line: emit(\"n\") */ ");
            break;
        }
    }

    void statement(int depth) {
        put("    ");
        switch (c_.pick(depth > 0 ? 12 : 14)) {
        case 0:
        case 1:
        case 2:
            lead();
            planted_call(Where::code, 0);
            put(";\n");
            return;
        case 3:
        case 4:
            directive_then_call(true);
            put("\n");
            return;
        case 5:
            unchecked_call(Where::code, 0);
            put(";\n");
            return;
        case 6:
            near_miss(Where::code);
            put(";\n");
            return;
        case 7:
            comment();
            put("\n");
            return;
        case 8: {
            static constexpr const char *fillers[] = {"int x = 1;",
                                                      "for (i = 0; i < n; i++) { }",
                                                      "x += g(1, \"free {:x\");",
                                                      "if (a < b && c > d) x = 1;",
                                                      "lbl: i++;",
                                                      "{ int t = 0; (void)t; }"};
            put(fillers[c_.pick(6)]);
            put("\n");
            return;
        }
        case 9:
            call_with_directive_after_format();
            put(";\n");
            return;
        case 10:
        case 11:
            // A directive alone.
            directive_line();
            return;
        default:
            put(c_.one_in(2) ? "if (c) {\n" : "while (n--) <%\n");
            for (unsigned k = 1 + c_.pick(3); k > 0; k--)
                statement(depth + 1);
            put("    }\n");
            return;
        }
    }

    void function() {
        line_start();
        put("void ");
        put(fresh("fn"));
        put("(void)\n");
        const bool digraph = c_.one_in(6);
        put(digraph ? "<%\n" : "{\n");
        for (unsigned k = 1 + c_.pick(6); k > 0; k--)
            statement(0);
        put(digraph ? "%>\n" : "}\n");
    }

    void top_item() {
        switch (c_.pick(10)) {
        case 0:
            directive_line();
            return;
        case 1:
            table();
            return;
        case 2:
            declaration();
            return;
        case 3:
            comment();
            return;
        case 4:
            // A directive, then at file scope what is no call.
            directive_line();
            declaration();
            return;
        default:
            function();
            return;
        }
    }

    Choices &c_;
    Generated g_;
    std::string s_;
    unsigned id_ = 0;
    std::vector<Table> tables_;
};

inline Generated generate(Choices &c, bool cpp) {
    return Generator(c, cpp).run();
}

/* ---- comparing what was found with what was planted ---- */

// What a finder found, in the generator's terms.
struct Found {
    std::string text;
    std::vector<size_t> origin; // one per byte
    size_t start = 0;
};

// "line:column" of `offset` in `source`.
inline std::string where(std::string_view source, size_t offset) {
    size_t line = 1;
    size_t line_start = 0;
    for (size_t k = 0; k < offset && k < source.size(); k++) {
        if (source[k] == '\n') {
            line++;
            line_start = k + 1;
        }
    }
    return std::to_string(line) + ":" + std::to_string(offset - line_start + 1);
}

inline std::string shown(std::string_view text) {
    std::string out = "\"";
    for (const char c : text.substr(0, 60)) {
        if (c == '\n')
            out += "\\n";
        else if (c == '"' || c == '\\')
            out += std::string("\\") + c;
        else
            out += c;
    }
    return out + (text.size() > 60 ? "...\"" : "\"");
}

// Every difference between what was planted and what was found: strings
// missing, strings found that were not planted, bytes placed elsewhere,
// notes missing or unexpected.  Empty when they agree.
inline std::vector<std::string> compare(const Generated &g, std::vector<Found> found,
                                        std::vector<PlantedNote> notes) {
    std::vector<std::string> faults;
    std::vector<PlantedString> planted = g.strings;
    const auto by_place = [](const auto &a, const auto &b) {
        return a.start != b.start ? a.start < b.start : a.text < b.text;
    };
    std::sort(planted.begin(), planted.end(), by_place);
    std::sort(found.begin(), found.end(), by_place);
    size_t i = 0;
    size_t j = 0;
    while (i < planted.size() || j < found.size()) {
        if (j == found.size() || (i < planted.size() && (planted[i].start < found[j].start ||
                                                         (planted[i].start == found[j].start &&
                                                          planted[i].text < found[j].text)))) {
            faults.push_back("missing " + where(g.source, planted[i].start) + " " +
                             shown(planted[i].text));
            i++;
        } else if (i == planted.size() || found[j].start < planted[i].start ||
                   found[j].text != planted[i].text) {
            faults.push_back("not planted " + where(g.source, found[j].start) + " " +
                             shown(found[j].text));
            j++;
        } else {
            const PlantedString &p = planted[i];
            const Found &f = found[j];
            for (size_t k = 0; k < p.origin.size(); k++) {
                if (k >= f.origin.size() || f.origin[k] != p.origin[k]) {
                    faults.push_back("byte " + std::to_string(k) + " of " + shown(p.text) + " at " +
                                     (k < f.origin.size() ? where(g.source, f.origin[k]) : "none") +
                                     ", written at " + where(g.source, p.origin[k]));
                    break;
                }
            }
            i++;
            j++;
        }
    }
    std::vector<PlantedNote> want = g.notes;
    const auto by_offset = [](const PlantedNote &a, const PlantedNote &b) {
        return a.offset != b.offset ? a.offset < b.offset : a.message < b.message;
    };
    std::sort(want.begin(), want.end(), by_offset);
    std::sort(notes.begin(), notes.end(), by_offset);
    std::vector<PlantedNote> lost;
    std::vector<PlantedNote> extra;
    std::set_difference(want.begin(), want.end(), notes.begin(), notes.end(),
                        std::back_inserter(lost), by_offset);
    std::set_difference(notes.begin(), notes.end(), want.begin(), want.end(),
                        std::back_inserter(extra), by_offset);
    for (const PlantedNote &n : lost)
        faults.push_back("missing note " + where(g.source, n.offset) + " " + n.message);
    for (const PlantedNote &n : extra)
        faults.push_back("note not planted " + where(g.source, n.offset) + " " + n.message);
    return faults;
}

} // namespace vel_gen
