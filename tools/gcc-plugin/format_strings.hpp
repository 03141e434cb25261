// The format strings that an argument of a call can pass, as GCC has folded
// it: string literals (joined, with their macros expanded), both branches of
// a conditional, and the literals that initialise a const object or the
// elements of a const array of pointers.
#pragma once

#include "gcc_headers.hpp"

#include <map>
#include <vector>

namespace vel_gcc {

struct FormatString {
    tree string = NULL_TREE;             // a STRING_CST of char
    location_t place = UNKNOWN_LOCATION; // its first literal as written, when known
    tree object = NULL_TREE;             // the const object it initialises, if any
    long element = -1;                   // of that object (-1: all of it)
};

// Finds the format strings of arguments; it keeps the places of the
// initialisers it has read, for the objects that several calls name.
class FormatStrings {
  public:
    // Appends the strings `argument` can pass.
    void find(tree argument, std::vector<FormatString> &found);

  private:
    void find(tree t, location_t place, tree object, long element, int depth,
              std::vector<FormatString> &found);
    void from_object(tree object, long index, int depth, std::vector<FormatString> &found);
    location_t literal_place(tree object, long element);

    std::map<tree, std::vector<location_t>> places_; // by object
};

} // namespace vel_gcc
