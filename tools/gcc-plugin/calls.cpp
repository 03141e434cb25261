#include "calls.hpp"

#include "attribute.hpp"
#include "byte_places.hpp"
#include "levels.hpp"
#include "pragma.hpp"

#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace vel_gcc {

namespace {

// "ns::Log::emit" for a C++ function, the name alone in C.
std::string qualified_name(tree decl) {
    std::string name = IDENTIFIER_POINTER(DECL_NAME(decl));
    for (tree scope = DECL_CONTEXT(decl); scope != NULL_TREE;) {
        tree id = NULL_TREE;
        if (TREE_CODE(scope) == NAMESPACE_DECL) {
            id = DECL_NAME(scope);
            scope = DECL_CONTEXT(scope);
        } else if (TYPE_P(scope)) {
            id = TYPE_IDENTIFIER(scope);
            scope = TYPE_CONTEXT(scope);
        } else {
            break; // the unit, or a function that holds a local class
        }
        // The global namespace, and anonymous ones, add nothing.
        if (id != NULL_TREE && IDENTIFIER_POINTER(id)[0] != '\0' &&
            std::strcmp(IDENTIFIER_POINTER(id), "::") != 0 && !IDENTIFIER_ANON_P(id))
            name = std::string(IDENTIFIER_POINTER(id)) + "::" + name;
    }
    return name;
}

// Where an argument is written: the first location on the way down its
// conversions, else the call's.
location_t place_of(tree argument, tree call) {
    for (tree t = argument; t != NULL_TREE;) {
        if (EXPR_P(t) && EXPR_HAS_LOCATION(t))
            return EXPR_LOCATION(t);
        if (!(location_wrapper_p(t) || CONVERT_EXPR_P(t) || TREE_CODE(t) == NON_LVALUE_EXPR))
            break;
        t = TREE_OPERAND(t, 0);
    }
    return EXPR_LOCATION(call);
}

void emit(vel_plugin::Level level, location_t loc, const std::string &text) {
    if (level == vel_plugin::Level::error)
        error_at(loc, "%s", text.c_str());
    else if (level == vel_plugin::Level::warning)
        warning_at(loc, 0, "%s", text.c_str());
}

} // namespace

CallChecker::CallChecker(const vel_plugin::Options &options)
    : options_(options), strings_(options.style) {}

void CallChecker::check_function(tree function) {
    if (DECL_SAVED_TREE(function) != NULL_TREE)
        walk_tree_without_duplicates(&DECL_SAVED_TREE(function), visit, this);
}

tree CallChecker::visit(tree *node, int *, void *self) {
    if (TREE_CODE(*node) == CALL_EXPR)
        static_cast<CallChecker *>(self)->check_call(*node);
    return NULL_TREE;
}

void CallChecker::check_call(tree call) {
    const tree callee = CALL_EXPR_FN(call);
    if (callee == NULL_TREE) // an internal function
        return;
    tree type = TREE_TYPE(callee);
    if (type != NULL_TREE && POINTER_TYPE_P(type))
        type = TREE_TYPE(type);
    if (type == NULL_TREE || !FUNC_OR_METHOD_TYPE_P(type))
        return;
    unsigned n = format_parameter(type);
    bool watched = n > 0;
    if (!watched && !options_.functions.empty()) {
        const tree decl = get_callee_fndecl(call);
        if (decl != NULL_TREE && DECL_NAME(decl) != NULL_TREE) {
            if (const vel_plugin::WatchedFunction *f = options_.watched(qualified_name(decl))) {
                n = f->argument;
                watched = true;
            }
        }
    }
    if (!watched)
        return;
    // The arguments as written: a method's `this` comes first in the call.
    const int first = TREE_CODE(type) == METHOD_TYPE ? 1 : 0;
    const int count = call_expr_nargs(call);
    std::vector<FormatString> found;
    tree argument = NULL_TREE;
    if (n > 0) {
        const int k = first + static_cast<int>(n) - 1;
        if (k >= count)
            return;
        argument = CALL_EXPR_ARG(call, k);
        finder_.find(argument, found);
    } else {
        // The first argument that can be a format string.
        for (int k = first; k < count && found.empty(); k++) {
            argument = CALL_EXPR_ARG(call, k);
            finder_.find(argument, found);
        }
    }
    for (const FormatString &s : found) {
        if (first_time(s))
            check_string(s, place_of(argument, call));
    }
}

bool CallChecker::first_time(const FormatString &s) {
    if (s.object != NULL_TREE)
        return objects_.emplace(s.object, s.element).second;
    return s.place == UNKNOWN_LOCATION || literals_.insert(get_pure_location(s.place)).second;
}

void CallChecker::check_string(const FormatString &s, location_t argument_place) {
    const char *bytes = TREE_STRING_POINTER(s.string);
    const auto size = static_cast<size_t>(TREE_STRING_LENGTH(s.string));
    // The program's string ends at its first zero byte (an array initialised
    // to its full length has none).
    const std::string text(bytes, strnlen(bytes, size));
    const std::vector<vel_plugin::StringReport> reports = strings_.check(text);
    if (reports.empty())
        return;
    // Where the string is written; an initializer that could not be found
    // again stands at the call's argument, as -Wformat puts it.
    std::unique_ptr<StringPlaces> places;
    if (s.place != UNKNOWN_LOCATION)
        places = std::make_unique<StringPlaces>(s.string, s.place);
    for (const vel_plugin::StringReport &r : reports) {
        location_t loc = argument_place;
        if (places) {
            loc = places->piece(r.piece.begin, r.piece.end);
            if (loc == UNKNOWN_LOCATION)
                loc = places->whole();
        }
        emit(vel_plugin::level_of(r.severity, r.rule->id, scope_at(loc), options_.errors), loc,
             r.text());
    }
}

} // namespace vel_gcc
