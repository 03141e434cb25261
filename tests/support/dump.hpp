// One line of text per record, so that expectations read like the records.
#pragma once

#include "vel_format.h"

#include <string>

namespace vel_test {

// "V flags=0x5 start=1 content=3/4 format=-2/2 encoding=-1/0 end=8 text_len=6
// number=0 specs=1": every member but the `specs` pointer and the reserved words.
std::string dump_field(const vel_field_rec &r);

// "d 0/3 width=5 zero_pad=0": the conversion ('0' for a terminator), the
// offset/length, then each member that differs from a fresh slot (all zero but
// width, precision, max_width and zero_pad at -1; all zero for literal runs and
// terminators).
std::string dump_spec(const vel_spec_rec &s);

// The records of a field's spec list, "; "-separated, terminator excluded.
std::string dump_specs(const vel_field_rec &r);

} // namespace vel_test
