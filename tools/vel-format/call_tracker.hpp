// The calls of watched functions in the token stream: which name and '('
// make a call rather than a declaration, the calls open inside each other,
// their arguments counted, and the format strings of the argument that is
// the format, handed on where the argument ends.
#pragma once

#include "literal_objects.hpp"
#include "open_calls.hpp"
#include "scan_reports.hpp"
#include "source_lexer.hpp"
#include "watched_functions.hpp"

#include <cstddef>
#include <string>
#include <string_view>

namespace vel_tool {

// Reads the tokens of the code and, as a stream of its own, those of each
// #define body, whose calls are checked where they stand and end with it.
class CallTracker {
  public:
    // `objects` gives the objects an argument may name, `lexer` reads their
    // literals again; strings, notes and limits go to `reports`.
    CallTracker(const WatchedFunctions &watched, LiteralObjects &objects, SourceLexer &lexer,
                ScanReports &reports);

    // True when a call opened in the stream being read is open.
    bool inside_call() const {
        return open_ > call_floor_;
    }
    // True when a literal read now may be part of a format argument.
    bool wants_literal() const {
        return inside_call() && top_.keeping && !top_.overflow && !top_.tainted;
    }
    // Keeps the bytes of such a literal; returns the index for its token.
    int keep_literal(FoundString bytes);

    // The next token of the stream being read.
    void token(const Token &t);
    // A directive starts: the format of a call it stands in is given up on.
    void directive_begins();
    // A #define body starts; at its end, the calls still open in it are
    // passed over.
    void macro_body_begins();
    void macro_body_ends();
    // The input ends: notes on the calls left open.
    void end_of_input();

  private:
    // What the tracker keeps of a token it has passed: enough to tell a
    // name, a punctuation mark, and where it stood.
    struct Seen {
        Kind kind = Kind::none;
        std::string_view text;
        size_t offset = 0;
        size_t end = 0;

        Seen() = default;
        Seen(const Token &t) : kind(t.kind), text(t.text), offset(t.offset), end(t.end) {}
    };

    // What a '(' as the next token would call: a watched function, the place
    // of its name, and whether the name is being declared rather than called.
    struct Callee {
        const FunctionSpec *function = nullptr;
        size_t offset = 0;
        bool declared = false;
    };

    // The names before a '(' in a stream.
    struct Reading {
        Seen prev;
        Seen before_paren; // what came before the last '('
        // The qualified name being written ("ns::emit"), and what came before it.
        bool chain_active = false;
        Seen chain_before;
        std::string chain;
        Callee callee;
        bool name_pending = false; // `callee` is to be found from the name in `prev`
        // Template arguments after a watched name ("emit<int>"): the call they
        // lead to, the '<' open, and the brackets open inside them.
        Callee angled;
        size_t angle_depth = 0;
        size_t angle_brackets = 0;
    };

    void track_names(const Token &t);
    const Callee &callee();
    void angle_step(const Token &t);
    static bool declares(const Seen &before);

    void open_call(const Callee &callee);
    void pop_top();
    void in_call(const Token &t);
    void keep(Call &call, const Token &t);
    void end_argument(Call &call, bool closing);
    void decide(Call &call, size_t at, const std::string &what);
    void emit(std::vector<FoundString> &found, size_t order);
    void close_call();
    void cross_directive(Call &call);

    const WatchedFunctions &watched_;
    LiteralObjects &objects_;
    SourceLexer &lexer_;
    ScanReports &reports_;
    Reading outer_reading_;
    Reading body_reading_; // of a #define body
    Reading *r_ = &outer_reading_;
    // The innermost open call, whole, and the others packed.
    Call top_;
    bool has_top_ = false;
    OuterCalls outer_;
    size_t open_ = 0;       // calls open
    size_t call_floor_ = 0; // calls open around the #define being read
};

// Inline: every token of code passes here.
inline void CallTracker::token(const Token &t) {
    if (inside_call())
        in_call(t);
    else if (is_punct(t, '(') && callee().function != nullptr && !callee().declared)
        open_call(callee());
    track_names(t);
    if (is_punct(t, '('))
        r_->before_paren = r_->prev;
    r_->prev = t;
}

} // namespace vel_tool
