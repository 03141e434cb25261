/* Every kind of literal a call can pass, each checked where it stands. */
#include <inttypes.h>

int vel_emit(struct out *h, const char *format, ...); /* a prototype is no call */

static const char *const table[] = {
    "{h:first}",
    "{:second/%" PRId64 "}",
    "{i:third/" PRIu32 "}",
};
static const char single[] = "{h:single}";
const char *not_const = "{h:mutable}";

void literals(struct out *h, int n, int64_t big)
{
    vel_emit(h, n > 1 ? "{h:many}" : "{:one}");
    vel_emit(h, n ? (n > 2 ? "{h:nested}" : "{:two}") : "{h:none}");
    vel_emit(h, "{i:count/%" PRIx64 "}", big);
    vel_emit(h, table[n]);
    vel_emit(h, table[0]);
    vel_emit(h, single);
    vel_emit(h, not_const);
    vel_emit(h, n ? "{:a}" : not_const);
    ns::emit(h, "{h:qualified}");
    emit(h, "{h:unqualified}");
    other::ns::emit(h, "{h:deeper}");
}
