// The replaced operator new and delete of failing_new.hpp.  Kept in a file of
// their own, so that no call site sees the C library's free inlined next to
// an operator new.
#include "failing_new.hpp"

#include <cstdlib>
#include <new>

void *operator new(std::size_t size) {
    if (++vel_test::new_calls == vel_test::new_fail_on)
        throw std::bad_alloc();
    if (void *p = std::malloc(size != 0 ? size : 1))
        return p;
    throw std::bad_alloc();
}

void operator delete(void *p) noexcept {
    std::free(p);
}

void operator delete(void *p, std::size_t) noexcept {
    std::free(p);
}
