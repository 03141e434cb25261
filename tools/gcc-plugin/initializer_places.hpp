// Where the literals of a const object's initializer are written.  GCC keeps
// no place for a char array's string initializer, and the C front end puts
// the elements of a brace list at the start of their line; the source is
// read again from the object's name to find them.
#pragma once

#include "gcc_headers.hpp"

#include <vector>

namespace vel_gcc {

// The location of the first string literal of each element of the
// initializer of `object`, in the order they are written (one element for
// an initializer without braces); UNKNOWN_LOCATION for an element that
// starts with none.  Empty when the declaration cannot be read back: it
// comes from a macro, has designators or preprocessing lines in it, or ends
// before its initializer.
std::vector<location_t> initializer_literals(tree object);

} // namespace vel_gcc
