/* What the fixtures of vel-format's golden cases (tests/tool/fixtures) use
 * without declaring it, so that a compiler can compile them as they are.
 * The watched functions have no attribute here: the comparison names them
 * with the plugin's function= argument, as the cases name them with
 * --function. */
struct out;
struct pair {
    int first, second;
};
extern struct out *h;

#ifndef __cplusplus
/* Unprototyped: nested_calls.c passes vel_emit anything, to see its scanner
 * count brackets. */
int vel_emit();
#else
#include <string>

int vel_emit(struct out *h, const char *format, ...);

namespace ns {
int emit(struct out *h, const char *format);
}
namespace other {
namespace ns {
int emit(struct out *h, const char *format);
}
} // namespace other
int emit(struct out *h, const char *format);

namespace app {
struct Out {
    int title(int level, const char *heading, const char *format);
    int title(int level, const char *heading, std::string format);
    const char *name(const char *format);
};
struct Log {
    int emit(Out &out, const char *format, ...);
    int emit(Out &out, const wchar_t *format, ...);
};
} // namespace app
#endif
