/* Warnings in a system header are not shown, as the compiler's own are not;
 * and neither are those the
 * plugin gives. */
#include <logging.h>

void f(void) {
    log_size();
    emit("{h:here}");
}
