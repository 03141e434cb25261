// The arguments of the compiler plugins (-fplugin-arg-vel_format-KEY=VALUE
// with gcc and clang alike) and the functions they watch.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace vel_plugin {

// A function named with function=NAME[:N]: argument N as written at the
// call (counted from 1, an object's `this` not counted), or, when N is 0,
// the first argument that can be a format string.
struct WatchedFunction {
    std::string name;
    unsigned argument = 0;
};

struct Options {
    std::vector<WatchedFunction> functions; // function=NAME[:N], repeatable
    bool style = false;                     // style: the name style checks too
    bool errors = false;                    // errors: the library's errors as errors

    // Takes one argument, KEY or KEY=VALUE (`value` null when there is no
    // '='); on a bad one returns what is wrong with it, else an empty string.
    std::string take(std::string_view key, const char *value);

    // The watched function that a function of this qualified name
    // ("ns::Log::emit") is, or null: a name given with "::" matches the
    // functions whose qualified name ends with it at a "::" ("ns::emit"
    // matches other::ns::emit), a plain name every function of that name
    // wherever it is declared, as vel-format's --function matches calls;
    // "::emit" is the global scope's emit only.
    const WatchedFunction *watched(std::string_view qualified_name) const;
};

} // namespace vel_plugin
