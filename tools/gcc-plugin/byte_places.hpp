// Where the bytes of a format string are written: through the literals that
// were joined into it, their escape sequences, and the macros that stood for
// some of them.  Each literal is read back from the source and decoded by
// the preprocessor's own reader (cpp_interpret_string_ranges, which
// substring_loc uses for -Wformat); that also places the literals of a C++
// string joined with a macro from another file, where substring_loc gives
// up.  A byte that a macro's definition holds stands at the macro's name
// where it was expanded, as vel-format places it.
#pragma once

#include "gcc_headers.hpp"

#include <vector>

namespace vel_gcc {

class StringPlaces {
  public:
    // `string` is a STRING_CST whose first literal is at `place`.
    StringPlaces(tree string, location_t place);

    // Bytes [begin, end) of the string: the caret on the first, the range
    // over the rest on its line; UNKNOWN_LOCATION when GCC cannot tell where
    // the first is (a literal cut by a line splice, say).
    location_t piece(long begin, long end);

    // The whole string, from its first literal.
    location_t whole();

  private:
    struct Literal {
        location_t loc;                   // the token, with its range
        location_t spelling;              // where it is written (its start)
        std::vector<source_range> ranges; // of each byte, then of its end
        long first = 0;                   // its first byte in the string
        bool classified = false;
        location_t expansion = UNKNOWN_LOCATION; // of the macro that holds it
    };

    bool read_literals();
    location_t byte(long k);
    location_t shown(Literal &l, location_t loc);

    tree string_;
    location_t place_;
    location_t start_; // where the string starts in the written code
    std::vector<Literal> literals_;
    bool read_ = false; // every literal was decoded
};

} // namespace vel_gcc
