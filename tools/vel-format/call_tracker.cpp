#include "call_tracker.hpp"

#include "argument_strings.hpp"

#include <algorithm>
#include <iterator>
#include <utility>

namespace vel_tool {

namespace {

constexpr size_t max_argument_tokens = 1 << 16;

// Keywords after which a name and '(' start an expression, not a declaration.
bool precedes_expression(std::string_view word) {
    static constexpr std::string_view words[] = {
        "return",   "else",   "do",      "case",   "throw", "co_return", "co_yield",
        "co_await", "sizeof", "alignof", "typeid", "and",   "or",        "not",
        "xor",      "bitand", "bitor",   "compl",  "new",   "delete",    "__extension__"};
    return std::find(std::begin(words), std::end(words), word) != std::end(words);
}

} // namespace

CallTracker::CallTracker(const WatchedFunctions &watched, LiteralObjects &objects,
                         SourceLexer &lexer, ScanReports &reports)
    : watched_(watched), objects_(objects), lexer_(lexer), reports_(reports) {}

int CallTracker::keep_literal(FoundString bytes) {
    top_.strings.push_back(std::move(bytes));
    return static_cast<int>(top_.strings.size() - 1);
}

/* ---- Directives and the end ---- */

void CallTracker::directive_begins() {
    // Which arguments a call has, or what its format argument holds, depends
    // then on the build.  (A directive inside a call within the argument
    // leaves the argument as it is: it holds a call.)
    if (has_top_ && (top_.depth == 0 || top_.keeping))
        cross_directive(top_);
}

// A call in a #define body is checked where it stands: its literals are what
// every expansion passes.
void CallTracker::macro_body_begins() {
    static const Reading fresh;
    body_reading_ = fresh; // a copy keeps the buffers of the last body's
    r_ = &body_reading_;
    call_floor_ = open_;
}

void CallTracker::macro_body_ends() {
    while (inside_call()) {
        if (!top_.decided)
            reports_.note(top_.offset, "call of '" + top_.function->name +
                                           "' is not closed in its macro definition; skipped");
        pop_top();
    }
    r_ = &outer_reading_;
    call_floor_ = 0;
}

void CallTracker::end_of_input() {
    // The outermost first; one whose format was found has had its strings
    // checked.
    const auto unclosed = [this](const FunctionSpec &f, size_t offset, bool decided) {
        if (!decided)
            reports_.note(offset, "call of '" + f.name + "' is not closed; skipped");
    };
    outer_.each(watched_.specs(), unclosed);
    if (has_top_)
        unclosed(*top_.function, top_.offset, top_.decided);
}

// A directive stands among the arguments of `call`, or in its format
// argument: a format not found yet is given up on.
void CallTracker::cross_directive(Call &call) {
    if (call.decided)
        return;
    call.decided = true;
    call.keeping = false;
    call.tokens.clear();
    call.strings.clear();
    reports_.note(call.offset, "call of '" + call.function->name +
                                   "' has a preprocessing directive among its arguments; skipped");
}

/* ---- Names ---- */

// Finds what a '(' after `t` would call: a watched name, the same after its
// template arguments ("emit<int>"), or in parentheses ("(emit)").
void CallTracker::track_names(const Token &t) {
    Reading &r = *r_;
    if (t.kind == Kind::identifier) {
        if (r.prev.kind == Kind::punct && r.prev.text == "::" && r.chain_active) {
            if (watched_.any_qualified())
                r.chain += t.text;
        } else {
            r.chain_active = true;
            r.chain_before = r.prev;
            if (watched_.any_qualified())
                r.chain = t.text;
        }
        r.callee.function = nullptr;
        r.name_pending = true;
        return;
    }
    if (is_punct(t, "::")) {
        if (!(r.prev.kind == Kind::identifier && r.chain_active)) {
            r.chain_active = true;
            r.chain_before = r.prev;
            r.chain.clear();
        }
        if (watched_.any_qualified())
            r.chain += "::";
    } else if (r.angled.function != nullptr) {
        r.callee.function = nullptr;
        r.name_pending = false;
        r.chain_active = false;
        angle_step(t); // the call, when it closes them
        return;
    } else if (is_punct(t, '<') && callee().function != nullptr) {
        r.angled = r.callee;
        r.angle_depth = 1;
        r.angle_brackets = 0;
        r.chain_active = false;
    } else if (is_punct(t, ')') && r.chain_active && is_punct(r.chain_before, '(') &&
               callee().function != nullptr) {
        // "(emit)": declared when what stands before the '(' says so.
        r.callee.declared = declares(r.before_paren);
        r.name_pending = false;
        r.chain_active = false;
        return;
    } else {
        r.chain_active = false;
    }
    r.callee.function = nullptr;
    r.name_pending = false;
}

// What a '(' now would call.  After a name it is looked up only when asked,
// as few names are followed by what could make them a call.
const CallTracker::Callee &CallTracker::callee() {
    if (r_->name_pending) {
        r_->name_pending = false;
        const std::string_view chain =
            watched_.any_qualified() ? std::string_view(r_->chain) : r_->prev.text;
        if (const FunctionSpec *f = watched_.find(r_->prev.text, chain); f != nullptr)
            r_->callee = Callee{f, r_->prev.offset, declares(r_->chain_before)};
    }
    return r_->callee;
}

// A token of template arguments: a '>' that closes the first '<' leads to
// the call; a bracket closed that none opened, or a ';', ends them.
void CallTracker::angle_step(const Token &t) {
    if (t.kind != Kind::punct || t.text.size() != 1)
        return;
    switch (t.text[0]) {
    case '<':
        if (r_->angle_brackets == 0)
            r_->angle_depth++;
        return;
    case '>':
        if (r_->angle_brackets == 0 && --r_->angle_depth == 0) {
            r_->callee = r_->angled;
            r_->angled = Callee{};
        }
        return;
    case '(':
    case '[':
        r_->angle_brackets++;
        return;
    case ')':
    case ']':
        if (r_->angle_brackets == 0)
            r_->angled = Callee{};
        else
            r_->angle_brackets--;
        return;
    case ';':
    case '{':
    case '}':
        r_->angled = Callee{};
        return;
    default:
        return;
    }
}

// A name and '(' after a type, a '*' or '&' or another name is a declaration
// or definition; after a keyword that starts an expression (or "template", as
// in "obj.template emit<int>(...)"), it is a call.
bool CallTracker::declares(const Seen &before) {
    if (before.kind == Kind::identifier)
        return !precedes_expression(before.text) && before.text != "template";
    return is_punct(before, '*') || is_punct(before, '&') || is_punct(before, '>');
}

/* ---- Open calls ---- */

void CallTracker::open_call(const Callee &callee) {
    if (has_top_)
        outer_.push(top_, static_cast<size_t>(top_.function - watched_.specs().data()));
    Call &c = top_;
    c.function = callee.function;
    c.offset = callee.offset;
    c.depth = 0;
    c.argument = 1;
    c.decided = false;
    c.keeping = callee.function->argument == 0 || callee.function->argument == 1;
    c.overflow = false;
    c.tainted = false;
    c.tokens.clear();
    c.strings.clear();
    has_top_ = true;
    reports_.hold(true);
    open_++;
}

// Takes the innermost call off; the one around it, if any, becomes the
// innermost, its current argument holding a call.
void CallTracker::pop_top() {
    open_--;
    top_.tokens.clear();
    top_.strings.clear();
    if (outer_.size() == 0) {
        has_top_ = false;
        reports_.hold(false);
        return;
    }
    outer_.pop(top_, watched_.specs());
    const FunctionSpec &f = *top_.function;
    top_.overflow = false;
    top_.tainted = true;
    top_.keeping = !top_.decided && (f.argument == 0 || f.argument == top_.argument);
}

void CallTracker::close_call() {
    const size_t end = r_->prev.end;
    pop_top();
    reports_.settled(end + 1);
}

/* ---- Arguments ---- */

void CallTracker::in_call(const Token &t) {
    Call &call = top_;
    if (t.kind == Kind::punct && t.text.size() == 1) {
        const char c = t.text[0];
        if (c == '(' || c == '[' || c == '{') {
            // A watched call inside the argument.
            if (c == '(' && callee().function != nullptr && !callee().declared) {
                call.tainted = true;
                open_call(callee());
                return;
            }
            keep(call, t);
            call.depth++;
            return;
        }
        if (c == ')' || c == ']' || c == '}') {
            if (call.depth == 0) {
                end_argument(call, true);
                close_call();
                return;
            }
            keep(call, t);
            call.depth--;
            return;
        }
        // A ',' inside a watched name's template arguments
        // ("emit<std::pair<int, long>>") separates no arguments.
        if (c == ',' && call.depth == 0 && r_->angled.function == nullptr) {
            end_argument(call, false);
            return;
        }
    }
    keep(call, t);
}

void CallTracker::keep(Call &call, const Token &t) {
    if (!call.keeping || call.overflow || call.tainted)
        return;
    if (call.tokens.size() >= max_argument_tokens) {
        call.overflow = true;
        return;
    }
    call.tokens.push_back(t);
}

void CallTracker::end_argument(Call &call, bool closing) {
    const FunctionSpec &f = *call.function;
    if (!call.decided && call.keeping) {
        const size_t at = call.tokens.empty() ? call.offset : call.tokens.front().offset;
        decide(call, at,
               f.argument != 0 ? "argument " + std::to_string(f.argument) + " of '" + f.name + "'"
                               : "format argument of '" + f.name + "'");
    }
    if (closing && !call.decided) {
        if (f.argument != 0)
            reports_.note(call.offset, "call of '" + f.name + "' has no argument " +
                                           std::to_string(f.argument) + "; skipped");
        else
            reports_.note(call.offset,
                          "call of '" + f.name + "' has no string literal argument; skipped");
    }
    call.tokens.clear();
    call.strings.clear();
    call.overflow = false;
    call.tainted = false;
    call.argument++;
    call.keeping = !call.decided && (f.argument == 0 || f.argument == call.argument);
}

// Whether the argument just read, which starts at `at`, is the format, and
// what it then stands for.  A call whose format argument is not given takes
// the first argument that may be one.
void CallTracker::decide(Call &call, size_t at, const std::string &what) {
    const FunctionSpec &f = *call.function;
    if (call.overflow && !call.tainted) {
        // Its start tells whether it can be the format.
        if (f.argument != 0 || could_be_format(call.tokens, objects_)) {
            call.decided = true;
            reports_.limit(at, what + " has more than " + std::to_string(max_argument_tokens) +
                                   " tokens; not checked");
        }
        return;
    }
    ArgumentStrings found;
    if (!call.tainted)
        found = argument_strings(call.tokens, call.strings, objects_, lexer_);
    if (!found.ok && !found.dropped.empty()) {
        call.decided = true;
        reports_.limit(at, what + " names '" + std::string(found.dropped) +
                               "', whose initialisers are beyond the " +
                               std::to_string(objects_.budget_mb()) +
                               " MB kept for the file's literal objects; not checked");
    } else if (f.argument != 0 || found.ok || found.candidate) {
        call.decided = true;
        if (found.ok)
            emit(found.strings, at);
        else
            reports_.note(at, what + " is not made only of string literals; skipped");
    }
}

void CallTracker::emit(std::vector<FoundString> &found, size_t order) {
    for (FoundString &s : found) {
        const size_t key = std::max(order, s.start);
        reports_.string(std::move(s), key);
    }
}

} // namespace vel_tool
