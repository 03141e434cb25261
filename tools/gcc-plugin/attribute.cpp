/*
 * Accepts vel_format(N) on function types and later reads N back for the call checks. When the
 * attribute is applied, its handler walks the type's parameter list and drops the attribute with
 * an error if N does not fit. Both directions decode N through the same helper, so they agree on
 * what counts as a constant.
 */
#include "attribute.hpp"

#include "plugin_messages.hpp"

namespace vel_gcc {

namespace {

// The position in vel_format(N), after C++'s location wrappers and
// conversions; null when it is no integer constant.
tree position_of(tree args) {
    if (args == NULL_TREE)
        return NULL_TREE;
    tree value = TREE_VALUE(args);
    STRIP_ANY_LOCATION_WRAPPER(value);
    STRIP_NOPS(value);
    // Callers hand the result to tree_to_shwi, which needs a value that fits, so a wider constant
    // is refused here as well.
    return TREE_CODE(value) == INTEGER_CST && tree_fits_shwi_p(value) ? value : NULL_TREE;
}

// Refuses the attribute where its position names no `char *` parameter.
tree handle_vel_format(tree *node, tree, tree args, int, bool *no_add_attrs) {
    const tree type = *node;
    const tree position = position_of(args);
    if (position == NULL_TREE) {
        error("%s", vel_plugin::attribute_not_constant().c_str());
        *no_add_attrs = true;
        return NULL_TREE;
    }
    const long long n = tree_to_shwi(position);
    unsigned parameters = 0;
    bool char_pointer = false;
    tree p = TYPE_ARG_TYPES(type);
    if (TREE_CODE(type) == METHOD_TYPE && p != NULL_TREE)
        p = TREE_CHAIN(p); // `this`
    // A prototype without `...` ends in void_type_node, a variadic one in null. The walk goes on
    // past the match so that `parameters` ends as the full count: (int, const char *, ...) with N
    // = 2 gives 2 and true.
    for (; p != NULL_TREE && TREE_VALUE(p) != void_type_node; p = TREE_CHAIN(p)) {
        parameters++;
        if (parameters == n) {
            const tree t = TREE_VALUE(p);
            // The main variant drops qualifiers, so `const char *` matches too, but `unsigned char
            // *` does not.
            char_pointer = POINTER_TYPE_P(t) && TYPE_MAIN_VARIANT(TREE_TYPE(t)) == char_type_node;
        }
    }
    const std::string problem = vel_plugin::attribute_problem(n, parameters, char_pointer);
    if (!problem.empty()) {
        error("%s", problem.c_str());
        *no_add_attrs = true;
    }
    return NULL_TREE;
}

const attribute_spec vel_format_spec = {"vel_format",
                                        1,
                                        1,
                                        /*decl_required=*/false,
                                        /*type_required=*/true,
                                        /*function_type_required=*/true,
                                        /*affects_type_identity=*/false,
                                        handle_vel_format,
                                        /*exclude=*/nullptr};

} // namespace

// GCC keeps the pointer, so the spec needs static storage.
void register_attribute() {
    ::register_attribute(&vel_format_spec);
}

unsigned format_parameter(tree function_type) {
    const tree attribute = lookup_attribute("vel_format", TYPE_ATTRIBUTES(function_type));
    if (attribute == NULL_TREE)
        return 0;
    const tree position = position_of(TREE_VALUE(attribute));
    return position != NULL_TREE ? static_cast<unsigned>(tree_to_shwi(position)) : 0;
}

} // namespace vel_gcc
