// Observing the calling thread's ring of printable buffers.
#pragma once

#include "vel_format.h"

#include <array>

namespace vel_test {

// The ring's buffers in the order the next calls of this thread will use them:
// after this, the k-th printable copy the thread makes lands in element
// k % 8.
inline std::array<const char *, 8> ring_order() {
    std::array<const char *, 8> order{};
    for (auto &b : order)
        b = vel_printable2("", 0, 0);
    return order;
}

} // namespace vel_test
