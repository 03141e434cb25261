/*
 * Picks definitions such as `const char s[] = "..."` out of a stream of tokens and keeps their
 * initialisers' tokens by name, within a budget of bytes. declaration() follows the tokens up to
 * an '=' and notes the object's name; capture() then takes the initialiser, and finish_capture()
 * stores it or lets it go. Both work on the reading `r_` points at, which macro_body_begins()
 * switches to a second one, so that a macro's body leaves the declaration around it alone. Objects
 * and budget are shared by both readings. Names refused for lack of budget go into a table of
 * hashes, which dropped() asks.
 */
#include "literal_objects.hpp"

#include <utility>

namespace vel_tool {

namespace {

uint64_t name_hash(std::string_view s) {
    uint64_t h = 1469598103934665603ull;
    for (const char c : s) {
        h ^= static_cast<unsigned char>(c);
        h *= 1099511628211ull;
    }
    return h | 1; // never 0, the empty slot
}

} // namespace

/* ---- Names not kept ---- */

bool LiteralObjects::DroppedNames::add(std::string_view name) {
    // Made at the first dropped name, with twice the slots that may be filled, so a probe always
    // meets a 0 and ends. Masking in place of a remainder needs that size to be a power of two.
    if (slots_.empty())
        slots_.assign(2 * capacity, 0);
    const uint64_t h = name_hash(name);
    size_t k = h & (slots_.size() - 1);
    for (; slots_[k] != 0; k = (k + 1) & (slots_.size() - 1)) {
        if (slots_[k] == h)
            return true;
    }
    // Tested after the search, so a name already held gives true even when the table is full.
    if (count_ == capacity)
        return false;
    slots_[k] = h;
    count_++;
    return true;
}

// Compares hashes alone: a name that shares its hash with a dropped one counts as dropped.
bool LiteralObjects::DroppedNames::contains(std::string_view name) const {
    if (slots_.empty())
        return false;
    const uint64_t h = name_hash(name);
    for (size_t k = h & (slots_.size() - 1); slots_[k] != 0; k = (k + 1) & (slots_.size() - 1)) {
        if (slots_[k] == h)
            return true;
    }
    return false;
}

/* ---- The streams ---- */

LiteralObjects::LiteralObjects(size_t budget, ScanReports &reports)
    : reports_(reports), budget_(budget) {}

// A directive inside an initialiser drops the object, except between the elements of a brace list:
// in `{ "a",` followed by #if, the comma has emptied `element`, and the list goes on after the
// directive.
void LiteralObjects::directive_begins() {
    if (r_->capture != Capture::off && !(r_->capture == Capture::braces && r_->element.empty())) {
        drop_capture(false);
        finish_capture();
    }
}

void LiteralObjects::macro_body_begins() {
    static const Reading fresh;
    body_reading_ = fresh; // a copy keeps the buffers of the last body's
    r_ = &body_reading_;
}

// An initialiser still open here never met the token that ends it, so it is not kept.
void LiteralObjects::macro_body_ends() {
    if (r_->capture != Capture::off) {
        drop_capture(false);
        finish_capture();
    }
    r_ = &outer_reading_;
}

LiteralObject *LiteralObjects::find(std::string_view name) {
    const auto it = objects_.find(std::string(name));
    return it == objects_.end() ? nullptr : &it->second;
}

bool LiteralObjects::dropped(std::string_view name) const {
    return dropped_.contains(name);
}

/* ---- Declarations ---- */

void LiteralObjects::reset_declaration() {
    r_->const_seen = false;
    r_->constexpr_seen = false;
    r_->last_const = -1;
    r_->last_star = -1;
    r_->declarator = Declarator::none;
}

// Follows the declaration being written up to an '=' after its declarator,
// where the initialiser of the object it names starts.
void LiteralObjects::declaration(const Token &t, bool inside_call) {
    // Numbering the tokens shows what a const applies to. In `const char *s` const is 1 and '*' is
    // 3, so the pointer may change; in `const char *const s` the last const is 4, after the '*',
    // and `s` itself is const.
    r_->count++;
    if (t.kind == Kind::identifier) {
        if (t.text[0] == 'c' && (t.text == "const" || t.text == "constexpr")) {
            r_->const_seen = true;
            r_->constexpr_seen = r_->constexpr_seen || t.text == "constexpr";
            r_->last_const = r_->count;
        } else if (r_->declarator != Declarator::in_brackets) {
            // Each identifier replaces the one before, so the last ahead of '[' or '=' is the
            // name; those within the brackets belong to the size.
            r_->declarator = Declarator::named;
            r_->decl_name = t.text;
            r_->decl_array = false;
        }
        return;
    }
    if (t.kind == Kind::punct && t.text.size() == 1) {
        switch (t.text[0]) {
        case ';':
        case '{':
        case '}':
            // A ',' does not reset, nor does capture() pass on the '}' that closes a list: in
            // `const char a[] = "x", b[] = "y";` the const holds for `b` too.
            reset_declaration();
            return;
        case '[':
            if (r_->declarator == Declarator::named) {
                r_->declarator = Declarator::in_brackets;
                r_->bracket_depth = 1;
            } else if (r_->declarator == Declarator::in_brackets) {
                r_->bracket_depth++;
            }
            return;
        case ']':
            if (r_->declarator != Declarator::in_brackets)
                break;
            // In `s[n[0]]` the first ']' takes the depth from 2 to 1, and only the second ends the
            // size.
            if (--r_->bracket_depth == 0) {
                r_->declarator = Declarator::after_brackets;
                r_->decl_array = true;
            }
            return;
        case '*':
            r_->last_star = r_->count;
            break;
        case '=':
            if (!inside_call &&
                (r_->declarator == Declarator::named ||
                 r_->declarator == Declarator::after_brackets) &&
                !r_->after_equals) {
                r_->target = std::string(r_->decl_name);
                r_->target_array = r_->decl_array;
                // constexpr makes the object const wherever it stands.
                r_->target_const =
                    r_->constexpr_seen || (r_->const_seen && r_->last_const > r_->last_star);
                r_->capture = Capture::first;
                r_->captured.clear();
                r_->element.clear();
                r_->capture_dropped = false;
                r_->declarator = Declarator::none;
                return;
            }
            break;
        default:
            break;
        }
    }
    // Outside brackets, a token between the name and '=' shows that no object is being defined, as
    // the ')' in `f() = "x"` does.
    if (r_->declarator != Declarator::in_brackets)
        r_->declarator = Declarator::none;
}

/* ---- Initialisers ---- */

// Keeps the literals of the initialiser being read: one, or a brace list of
// them, each element its literals and macros.
void LiteralObjects::capture(const Token &t, bool inside_call) {
    switch (r_->capture) {
    case Capture::off:
        return;
    case Capture::first:
        if (is_punct(t, '{')) {
            r_->capture = Capture::braces;
            return;
        }
        if (is_punct(t, '=')) { // "==": no definition
            r_->capture = Capture::off;
            return;
        }
        r_->capture = Capture::single;
        [[fallthrough]];
    case Capture::single:
        if (is_literal_piece(t)) {
            keep_piece(t);
            return;
        }
        // A lone initialiser counts only if the object is const and its literals are the whole
        // value: in `"abc" + 1` the '+' gives it up.
        if ((is_punct(t, ';') || is_punct(t, ',')) && !r_->element.empty() && r_->target_const)
            finish_element();
        else
            r_->captured.clear();
        finish_capture();
        declaration(t, inside_call);
        return;
    case Capture::braces:
        if (is_literal_piece(t)) {
            keep_piece(t);
            return;
        }
        if (is_punct(t, ',') && !r_->element.empty()) {
            finish_element();
            return;
        }
        // `{ "a", }` passes with its trailing comma, because `captured` holds "a"; `{}` does not.
        // Any other token, such as an inner '{', throws away the whole list.
        if (is_punct(t, '}') && (!r_->element.empty() || !r_->captured.empty())) {
            if (!r_->element.empty())
                finish_element();
        } else {
            r_->captured.clear();
        }
        finish_capture();
        if (!is_punct(t, '}'))
            declaration(t, inside_call);
        return;
    }
}

// Keeps a piece of the current initialiser while the budget allows; past
// it, the object being read is dropped.
void LiteralObjects::keep_piece(const Token &t) {
    if (r_->capture_dropped)
        return;
    if (!afford(sizeof(Token))) {
        drop_capture(true);
        return;
    }
    r_->element.push_back(t);
}

bool LiteralObjects::afford(size_t bytes) {
    // A refused request charges nothing, so a smaller one may still fit later. Bytes charged for
    // an object that is then dropped stay charged.
    if (bytes_ + bytes > budget_)
        return false;
    bytes_ += bytes;
    return true;
}

// Drops the object being read; `budget` when for lack of memory, which a
// call that names it then reports.
void LiteralObjects::drop_capture(bool budget) {
    // add() changes the table, so it stands after the tests that leave out repeated drops and
    // objects that would not be kept anyway. `dropped_full_` lets the report through once.
    if (budget && !r_->capture_dropped && (r_->target_array || r_->target_const) &&
        !dropped_.add(r_->target) && !dropped_full_) {
        // Past the names the table holds, the rest are reported here.
        dropped_full_ = true;
        reports_.limit(current_, "objects with literal initialisers take more than the " +
                                     std::to_string(budget_mb()) + " MB kept for them: '" +
                                     r_->target +
                                     "' and those defined after it are not kept; calls that "
                                     "name them are not checked");
    }
    r_->capture_dropped = true;
    // Swapping with an empty vector gives the memory back, which clear() would not.
    std::vector<Token>().swap(r_->element);
    std::vector<std::vector<Token>>().swap(r_->captured);
}

void LiteralObjects::finish_element() {
    // An initialiser's vector and its allocation.
    if (r_->capture_dropped || !afford(sizeof(std::vector<Token>) + 32)) {
        drop_capture(true);
        return;
    }
    r_->captured.push_back(std::move(r_->element));
    r_->element.clear();
}

void LiteralObjects::finish_capture() {
    // The map's entry for the name.
    if (!r_->capture_dropped && !r_->captured.empty() &&
        !afford(sizeof(LiteralObject) + r_->target.size() + 64))
        drop_capture(true);
    if (!r_->capture_dropped && !r_->captured.empty() && (r_->target_array || r_->target_const)) {
        // A later definition of the same name replaces the earlier initialisers, and `checked`
        // starts again at false for the new ones.
        LiteralObject &object = objects_[r_->target];
        object.initialisers = std::move(r_->captured);
        object.array = r_->target_array;
        object.checked = false;
    }
    r_->captured.clear();
    r_->element.clear();
    r_->capture_dropped = false;
    r_->capture = Capture::off;
}

} // namespace vel_tool
