// An operator new that fails on request, for the programs that link
// failing_new.cpp: it counts its calls on each thread and throws
// std::bad_alloc on the `new_fail_on`-th call since `new_calls` was last set
// to 0 (new_fail_on 0: none fails).
#pragma once

namespace vel_test {

inline thread_local int new_calls = 0;
inline thread_local int new_fail_on = 0;

} // namespace vel_test
