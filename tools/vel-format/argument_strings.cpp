#include "argument_strings.hpp"

#include <algorithm>
#include <cstdint>
#include <utility>

namespace vel_tool {

namespace {

bool is_open(const Token &t) {
    return t.kind == Kind::punct && t.text.size() == 1 &&
           (t.text[0] == '(' || t.text[0] == '[' || t.text[0] == '{');
}

bool is_close(const Token &t) {
    return t.kind == Kind::punct && t.text.size() == 1 &&
           (t.text[0] == ')' || t.text[0] == ']' || t.text[0] == '}');
}

// The first `p` of [first, last) outside brackets, or `last`.
size_t find_top(const std::vector<Token> &t, size_t first, size_t last, char p) {
    size_t depth = 0;
    for (size_t k = first; k < last; k++) {
        if (is_open(t[k]))
            depth++;
        else if (is_close(t[k]) && depth > 0)
            depth--;
        else if (depth == 0 && is_punct(t[k], p))
            return k;
    }
    return last;
}

// Where each bracket of an argument closes and each '?' finds its ':', and
// how many literals precede each token: found in one pass, so that reading
// the argument's shape costs time linear in its tokens however deeply its
// parentheses and conditionals nest.
struct Shape {
    std::vector<size_t> partner;        // of an open bracket or a '?', or none
    std::vector<size_t> strings_before; // literals among the tokens before k
    static constexpr size_t none = SIZE_MAX;

    explicit Shape(const std::vector<Token> &t)
        : partner(t.size(), none), strings_before(t.size() + 1, 0) {
        // Open brackets and pending '?'s; a ':' closes the innermost '?' not
        // hidden behind a bracket, a closing bracket drops the '?'s left open
        // inside it.
        std::vector<size_t> open;
        for (size_t k = 0; k < t.size(); k++) {
            strings_before[k + 1] = strings_before[k] + (t[k].kind == Kind::string ? 1 : 0);
            if (is_open(t[k]) || is_punct(t[k], '?')) {
                open.push_back(k);
            } else if (is_punct(t[k], ':')) {
                if (!open.empty() && is_punct(t[open.back()], '?')) {
                    partner[open.back()] = k;
                    open.pop_back();
                }
            } else if (is_close(t[k])) {
                while (!open.empty() && is_punct(t[open.back()], '?'))
                    open.pop_back();
                if (!open.empty()) {
                    partner[open.back()] = k;
                    open.pop_back();
                }
            }
        }
    }
    bool encloses(size_t first, size_t last) const { // t[first] opens, t[last - 1] closes it
        return partner[first] == last - 1;
    }
    bool has_string(size_t first, size_t last) const {
        return strings_before[last] > strings_before[first];
    }
};

// The string that the literals and macros [first, last) of `t` join into.
// The bytes of each literal are taken by one join only (the ranges of an
// argument's branches do not overlap), so a lone literal is moved.
FoundString join(std::vector<FoundString> &strings, const std::vector<Token> &t, size_t first,
                 size_t last) {
    if (last - first == 1 && t[first].kind == Kind::string)
        return std::move(strings[static_cast<size_t>(t[first].string)]);
    FoundString joined;
    joined.start = t[first].offset;
    for (size_t k = first; k < last; k++) {
        if (t[k].kind == Kind::string) {
            const FoundString &part = strings[static_cast<size_t>(t[k].string)];
            joined.append(part);
        } else {
            // A macro's bytes stand at its name.
            joined.append(inttypes_macro(t[k].text), t[k].offset, t[k].end);
        }
    }
    const Token &tail = t[last - 1];
    joined.origin.push_back(tail.kind == Kind::string
                                ? strings[static_cast<size_t>(tail.string)].origin.back()
                                : tail.end);
    joined.end = tail.end;
    return joined;
}

class ArgumentReader {
  public:
    ArgumentReader(const std::vector<Token> &tokens, std::vector<FoundString> &literals,
                   LiteralObjects &objects, SourceLexer &lexer)
        : t_(tokens), literals_(literals), objects_(objects), lexer_(lexer), shape_(tokens) {}

    // The branches are read from a stack of token ranges, the first branch
    // before the second, so that no nesting deepens the call stack.
    ArgumentStrings read() {
        std::vector<std::pair<size_t, size_t>> ranges{{0, t_.size()}};
        out_.ok = true;
        while (!ranges.empty()) {
            auto [first, last] = ranges.back();
            ranges.pop_back();
            // Parentheses around the whole argument change nothing.
            while (last - first >= 2 && is_punct(t_[first], '(') && shape_.encloses(first, last)) {
                first++;
                last--;
            }
            if (first == last) {
                out_.ok = false;
                continue;
            }
            // A conditional: the first '?' outside brackets, and its ':'.
            if (const size_t q = find_top(t_, first, last, '?'); q != last) {
                out_.candidate = out_.candidate || shape_.has_string(q + 1, last);
                const size_t colon = shape_.partner[q];
                if (colon == Shape::none || colon >= last) {
                    out_.ok = false;
                    continue;
                }
                ranges.emplace_back(colon + 1, last);
                ranges.emplace_back(q + 1, colon);
                continue;
            }
            out_.ok = leaf(first, last) && out_.ok;
        }
        return std::move(out_);
    }

  private:
    // The strings of a range without a conditional at its top.
    bool leaf(size_t first, size_t last) {
        if (t_[first].kind == Kind::identifier && inttypes_macro(t_[first].text).empty())
            return named(first, last);
        out_.candidate = out_.candidate || is_literal_piece(t_[first]);
        for (size_t k = first; k < last; k++) {
            if (!is_literal_piece(t_[k]) || (t_[k].kind == Kind::string && t_[k].string < 0))
                return false;
        }
        out_.strings.push_back(join(literals_, t_, first, last));
        return true;
    }

    // A name of an object with literal initialisers: `fmt`, `fmts[i]`.
    bool named(size_t first, size_t last) {
        LiteralObject *object = objects_.find(t_[first].text);
        if (object == nullptr) {
            if (objects_.dropped(t_[first].text))
                out_.dropped = t_[first].text;
            return false;
        }
        const bool plain = last - first == 1;
        const bool subscript = object->array && last - first >= 3 && is_punct(t_[first + 1], '[') &&
                               shape_.encloses(first + 1, last);
        if (!plain && !subscript)
            return false;
        out_.candidate = true;
        if (!object->checked) {
            object->checked = true;
            for (std::vector<Token> &init : object->initialisers) {
                std::vector<FoundString> bytes;
                for (Token &piece : init) {
                    if (piece.kind == Kind::string) {
                        piece.string = static_cast<int>(bytes.size());
                        bytes.push_back(lexer_.reread(piece));
                    }
                }
                out_.strings.push_back(join(bytes, init, 0, init.size()));
            }
        }
        return true;
    }

    const std::vector<Token> &t_;
    std::vector<FoundString> &literals_;
    LiteralObjects &objects_;
    SourceLexer &lexer_;
    const Shape shape_;
    ArgumentStrings out_;
};

} // namespace

ArgumentStrings argument_strings(const std::vector<Token> &tokens,
                                 std::vector<FoundString> &literals, LiteralObjects &objects,
                                 SourceLexer &lexer) {
    return ArgumentReader(tokens, literals, objects, lexer).read();
}

bool could_be_format(const std::vector<Token> &start, LiteralObjects &objects) {
    size_t k = 0;
    while (k < start.size() && is_punct(start[k], '('))
        k++;
    if (k == start.size() ||
        (start[k].kind == Kind::identifier && objects.find(start[k].text) != nullptr))
        return true;
    return std::any_of(start.begin() + static_cast<long>(k), start.end(), is_literal_piece);
}

} // namespace vel_tool
