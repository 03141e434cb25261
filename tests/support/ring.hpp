// Observing the calling thread's ring of printable buffers.
#pragma once

#include "capture.hpp"
#include "vel_format.h"

#include <gtest/gtest.h>

#include <array>
#include <string>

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

// Runs `call` with a null handle, a handle without callbacks and a handle
// whose callbacks collect the reports, and expects each run to take `copies`
// printable copies: a message makes its copies whether or not anyone listens.
template <class Call>
void expect_printable_copies(const std::string &input, size_t copies, Call call) {
    vel_parse_handle silent{};
    vel_parse_handle reporting{};
    Capture cap;
    cap.attach(reporting);
    for (vel_parse_handle *h : {static_cast<vel_parse_handle *>(nullptr), &silent, &reporting}) {
        SCOPED_TRACE(input + (h == nullptr   ? " (null handle)"
                              : h == &silent ? " (no callback)"
                                             : " (callback)"));
        const auto order = ring_order();
        call(h);
        EXPECT_EQ(vel_printable2("", 0, 0), order[copies % order.size()]);
    }
}

} // namespace vel_test
