/*
 * Collects the plugin's arguments one at a time and matches qualified function names against the
 * watched ones. A bad argument comes back as a message and leaves the options as they were. The
 * pointer that watched() returns points into the functions vector, so taking another function
 * argument may invalidate it.
 */
#include "options.hpp"

#include "function_specs.hpp"

namespace vel_plugin {

std::string Options::take(std::string_view key, const char *value) {
    const std::string shown =
        std::string(key) + (value != nullptr ? "=" + std::string(value) : std::string());
    if (key == "function") {
        WatchedFunction f;
        std::string problem;
        if (value == nullptr)
            return "'" + shown + "': name the function, function=NAME or function=NAME:N";
        if (!vel_tool::read_function_spec(value, f.name, f.argument, problem))
            return "'" + shown + "': " + problem;
        functions.push_back(f);
        return {};
    }
    if (key == "style" || key == "errors") {
        if (value != nullptr)
            return "'" + shown + "': " + std::string(key) + " takes no value";
        (key == "style" ? style : errors) = true;
        return {};
    }
    return "unknown argument '" + shown +
           "'; the arguments are function=NAME[:N], style and errors";
}

const WatchedFunction *Options::watched(std::string_view qualified_name) const {
    for (const WatchedFunction &f : functions) {
        std::string_view name = f.name;
        if (name.starts_with("::")) { // the global scope's function only
            if (qualified_name == name.substr(2))
                return &f;
            continue;
        }
        if (qualified_name == name)
            return &f;
        // The size test keeps the subtraction below from wrapping, and the "::" test refuses
        // partial names: "emit" matches "ns::emit", where the two bytes at offset 2 are "::", but
        // not "ns::reemit".
        if (qualified_name.size() > name.size() + 2 && qualified_name.ends_with(name) &&
            qualified_name.substr(qualified_name.size() - name.size() - 2, 2) == "::")
            return &f;
    }
    return nullptr;
}

} // namespace vel_plugin
