/* What templates.cpp calls without declaring it, after fixture_prelude.h:
 * the templates its calls name with template arguments, the qualified names
 * and the Log its run() takes.  Each takes its format where the call passes
 * the string. */
#include <vector>

struct T {};

template <class U> int emit(const char *format);
template <class U> int emit(int n, const char *format);
template <bool B> int emit(int n, const char *format);

namespace app {
template <class U> int emit(const char *format);
int emit(const char *format);
} // namespace app

struct Log {
    template <class U> int emit(const char *format);
};

namespace ns {
int log(int level, const char *format);
template <class U> int log(int level, const char *format);
} // namespace ns
