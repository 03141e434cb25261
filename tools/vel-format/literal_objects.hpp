// The objects of a source defined with string-literal initialisers
// (`static const char *const greeting = "hello %s";`, `const char *fmts[] =
// {"%d", "%s"};`), found as the tokens go by and kept, within a memory
// budget, so that a watched call that names one checks its initialisers.
#pragma once

#include "scan_reports.hpp"
#include "source_lexer.hpp"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace vel_tool {

// An object with string-literal initialisers, each kept as its tokens
// (literals and <inttypes.h> macros): their bytes are read again only when
// a call names the object.
struct LiteralObject {
    std::vector<std::vector<Token>> initialisers;
    bool array = false;   // its elements are named by a subscript
    bool checked = false; // a call has named it, and its initialisers were handed on
};

// Keeps a const-qualified object, or an array (of pointers to literals),
// whose initialiser is a literal or a brace list of them.
class LiteralObjects {
  public:
    // The objects' tokens take at most `budget` bytes; an object past it is
    // not kept, and reported once.
    LiteralObjects(size_t budget, ScanReports &reports);

    // The next token of the stream being read; `inside_call` while a watched
    // call opened in that stream is open (its '=' defines nothing).
    void token(const Token &t, bool inside_call);
    // A directive starts: an initialiser cannot be read across one, but
    // between the elements of a brace list.
    void directive_begins();
    // A #define body is read as a stream of its own, whose unfinished
    // initialiser is dropped at its end.
    void macro_body_begins();
    void macro_body_ends();

    // The object called `name`, or null.
    LiteralObject *find(std::string_view name);
    // True when an object called `name` was not kept for lack of memory.
    bool dropped(std::string_view name) const;
    // The budget in MB, as messages give it.
    size_t budget_mb() const {
        return budget_ >> 20;
    }

  private:
    enum class Declarator { none, named, in_brackets, after_brackets };
    enum class Capture { off, first, single, braces };

    // The declaration being written in a stream, and its initialiser.
    struct Reading {
        bool after_equals = false; // the last token was '='
        long count = 0;
        bool const_seen = false;
        bool constexpr_seen = false;
        long last_const = -1;
        long last_star = -1;
        Declarator declarator = Declarator::none;
        std::string_view decl_name;
        bool decl_array = false;
        int bracket_depth = 0;

        Capture capture = Capture::off;
        std::string target;
        bool target_array = false;
        bool target_const = false;
        std::vector<Token> element;
        std::vector<std::vector<Token>> captured;
        bool capture_dropped = false;
    };

    // The names of objects not kept for lack of memory, as 64-bit hashes in
    // a table made on the first one, so that a call that names one is
    // reported rather than passed over.
    class DroppedNames {
      public:
        static constexpr size_t capacity = size_t{1} << 19; // names; twice as many slots (8 MB)

        // False when the table is full and `name` is not in it.
        bool add(std::string_view name);
        bool contains(std::string_view name) const;

      private:
        std::vector<uint64_t> slots_;
        size_t count_ = 0;
    };

    void reset_declaration();
    void declaration(const Token &t, bool inside_call);
    void capture(const Token &t, bool inside_call);
    void keep_piece(const Token &t);
    bool afford(size_t bytes);
    void drop_capture(bool budget);
    void finish_element();
    void finish_capture();

    ScanReports &reports_;
    Reading outer_reading_;
    Reading body_reading_; // of a #define body
    Reading *r_ = &outer_reading_;
    std::unordered_map<std::string, LiteralObject> objects_;
    size_t budget_;
    size_t bytes_ = 0;
    size_t current_ = 0; // the offset of the token being read
    DroppedNames dropped_;
    bool dropped_full_ = false;
};

// Inline: every token of code passes here.
inline void LiteralObjects::token(const Token &t, bool inside_call) {
    current_ = t.offset;
    if (r_->capture != Capture::off)
        capture(t, inside_call);
    else
        declaration(t, inside_call);
    r_->after_equals = is_punct(t, '=');
}

} // namespace vel_tool
