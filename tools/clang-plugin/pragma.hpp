// #pragma vel_format (see levels.hpp), read by clang's preprocessor in the
// order of the code, and the levels it sets at each place.
#pragma once

#include "levels.hpp"

#include "clang/Basic/SourceManager.h"
#include "clang/Lex/Pragma.h"

#include <vector>

namespace vel_clang {

// The pragmas of one unit and their places.
class PragmaLevels {
  public:
    // A handler for the preprocessor (which takes it over) that reads the
    // pragmas into this.
    clang::PragmaHandler *handler();

    // The levels in force at `loc`: those after the last pragma before it.
    const vel_plugin::Scope &scope_at(clang::SourceLocation loc,
                                      const clang::SourceManager &sources) const;

  private:
    friend class VelFormatPragma;
    vel_plugin::Pragmas pragmas_;
    std::vector<clang::SourceLocation> places_; // of each pragma read
};

} // namespace vel_clang
