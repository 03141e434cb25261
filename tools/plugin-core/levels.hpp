// How each diagnostic of the plugins is given: ignored, as a warning or as
// an error, from the plugin's arguments and the `#pragma vel_format` lines
// in force where it stands.
//
//   #pragma vel_format push               keep the levels in force
//   #pragma vel_format ignored            no diagnostics from here on
//   #pragma vel_format warning "anchor"   the rule's diagnostics as warnings
//   #pragma vel_format error              every diagnostic as an error
//   #pragma vel_format pop                back to the levels kept last
//
// A level names rules by their ids (as quoted strings or plain names), or,
// without any, applies to every rule and drops the levels set for one.
#pragma once

#include "vel_format.hpp"

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace vel_plugin {

enum class Level : uint8_t { unset, ignored, warning, error };

// The levels in force at one place of a unit.
struct Scope {
    Level all = Level::unset;
    std::vector<std::pair<std::string, Level>> rules; // by rule id, the last one set

    // The level for a diagnostic of `rule`: its own, else that of every
    // rule, else unset.
    Level of(std::string_view rule) const;
};

// The scopes that the pragmas of a unit open, in the order the compiler
// reads them.  A plugin keeps the place of each pragma alongside, and takes
// for a diagnostic the scope after the last pragma before it.
class Pragmas {
  public:
    // Reads the words of one pragma after "vel_format" (a string without
    // its quotes).  Returns what is wrong with a bad one, which changes
    // nothing and is not counted; an empty string for a good one.
    std::string read(const std::vector<std::string> &words);

    // Pragmas read so far, and the scope in force after the k-th of them.
    size_t size() const {
        return after_.size();
    }
    const Scope &after(size_t k) const {
        return after_[k];
    }

  private:
    std::vector<Scope> after_;
    std::vector<Scope> kept_; // by push
    Scope current_;
};

// How a report of the library with `severity` and `rule` is given where
// `scope` is in force: a level of the pragmas, else an error for the
// library's errors when the plugin's `errors` argument is given, else a
// warning.  (The compiler's own -Werror and -w apply after this.)
Level level_of(vel::severity severity, std::string_view rule, const Scope &scope, bool errors);

} // namespace vel_plugin
