#include "format_strings.hpp"

#include "initializer_places.hpp"

namespace vel_gcc {

namespace {

constexpr int max_depth = 8; // objects initialised from objects, conditionals in conditionals

// `t` without the conversions and C++ location wrappers around it; `place`
// becomes the innermost location on the way.
tree stripped(tree t, location_t &place) {
    for (;;) {
        if (EXPR_P(t) && EXPR_HAS_LOCATION(t))
            place = EXPR_LOCATION(t);
        if (location_wrapper_p(t) || CONVERT_EXPR_P(t) || TREE_CODE(t) == NON_LVALUE_EXPR) {
            t = TREE_OPERAND(t, 0);
            continue;
        }
        return t;
    }
}

bool is_char_string(tree t) {
    if (TREE_CODE(t) != STRING_CST || TREE_TYPE(t) == NULL_TREE ||
        TREE_CODE(TREE_TYPE(t)) != ARRAY_TYPE)
        return false;
    const tree unit = TREE_TYPE(TREE_TYPE(t));
    return INTEGRAL_TYPE_P(unit) && TYPE_PRECISION(unit) == TYPE_PRECISION(char_type_node);
}

// An object whose initializer is what calls that name it pass, as vel-format
// takes it: a const object, or an array of pointers to const char (the
// table of formats that code keeps, whose elements it does not change); and
// whose initializer the compiler keeps.
bool readable_object(tree t) {
    if (!VAR_P(t) || TREE_THIS_VOLATILE(t) || DECL_INITIAL(t) == NULL_TREE ||
        DECL_INITIAL(t) == error_mark_node)
        return false;
    const tree type = TREE_TYPE(t);
    const bool table = TREE_CODE(type) == ARRAY_TYPE && POINTER_TYPE_P(TREE_TYPE(type)) &&
                       TYPE_READONLY(TREE_TYPE(TREE_TYPE(type)));
    return TREE_READONLY(t) || table;
}

} // namespace

void FormatStrings::find(tree argument, std::vector<FormatString> &found) {
    find(argument, UNKNOWN_LOCATION, NULL_TREE, -1, 0, found);
}

void FormatStrings::find(tree t, location_t place, tree object, long element, int depth,
                         std::vector<FormatString> &found) {
    if (t == NULL_TREE || depth > max_depth)
        return;
    location_t inner = place;
    t = stripped(t, inner);
    // An initializer's literal stands where its source says it is; when that
    // cannot be read, the C++ front end still keeps the literal's place (the
    // C front end puts it at the start of its line).
    if (object == NULL_TREE || (place == UNKNOWN_LOCATION && c_dialect_cxx()))
        place = inner;
    if (is_char_string(t)) {
        found.push_back(FormatString{t, place, object, element});
        return;
    }
    switch (TREE_CODE(t)) {
    case COND_EXPR:
        find(TREE_OPERAND(t, 1), place, object, element, depth + 1, found);
        find(TREE_OPERAND(t, 2), place, object, element, depth + 1, found);
        return;
    case ADDR_EXPR: {
        location_t ignored = UNKNOWN_LOCATION;
        tree x = stripped(TREE_OPERAND(t, 0), ignored);
        if (TREE_CODE(x) == ARRAY_REF && integer_zerop(TREE_OPERAND(x, 1)))
            x = TREE_OPERAND(x, 0); // &a[0]
        if (is_char_string(x)) {
            found.push_back(FormatString{x, place, object, element});
        } else if (VAR_P(x)) {
            from_object(x, -1, depth + 1, found); // a char array
        } else if (TREE_CODE(x) == ARRAY_REF) {   // a row of an array of char arrays
            const tree base = stripped(TREE_OPERAND(x, 0), ignored);
            const tree index = stripped(TREE_OPERAND(x, 1), ignored);
            if (VAR_P(base))
                from_object(base, tree_fits_shwi_p(index) ? tree_to_shwi(index) : -1, depth + 1,
                            found);
        }
        return;
    }
    case VAR_DECL: // a pointer
        from_object(t, -1, depth + 1, found);
        return;
    case ARRAY_REF: { // an element of an array of pointers
        location_t unused = UNKNOWN_LOCATION;
        const tree base = stripped(TREE_OPERAND(t, 0), unused);
        const tree index = stripped(TREE_OPERAND(t, 1), unused);
        if (VAR_P(base))
            from_object(base, tree_fits_shwi_p(index) ? tree_to_shwi(index) : -1, depth + 1, found);
        return;
    }
    default:
        return;
    }
}

void FormatStrings::from_object(tree object, long index, int depth,
                                std::vector<FormatString> &found) {
    if (!readable_object(object))
        return;
    const tree init = DECL_INITIAL(object);
    if (TREE_CODE(init) != CONSTRUCTOR) {
        if (index <= 0)
            find(init, literal_place(object, 0), object, -1, depth, found);
        return;
    }
    unsigned k;
    tree key;
    tree value;
    FOR_EACH_CONSTRUCTOR_ELT(CONSTRUCTOR_ELTS(init), k, key, value) {
        // Elements whose index is not their place came from designators;
        // their place in the source is not the k-th.
        if (key != NULL_TREE && !(TREE_CODE(key) == INTEGER_CST && compare_tree_int(key, k) == 0))
            return;
        if (index >= 0 && static_cast<unsigned long>(index) != k)
            continue;
        find(value, literal_place(object, static_cast<long>(k)), object, static_cast<long>(k),
             depth, found);
    }
}

location_t FormatStrings::literal_place(tree object, long element) {
    auto it = places_.find(object);
    if (it == places_.end())
        it = places_.emplace(object, initializer_literals(object)).first;
    const std::vector<location_t> &places = it->second;
    return element >= 0 && static_cast<size_t>(element) < places.size()
               ? places[static_cast<size_t>(element)]
               : UNKNOWN_LOCATION;
}

} // namespace vel_gcc
