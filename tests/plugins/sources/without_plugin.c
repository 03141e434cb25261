/* Without the plugin the macros of vel_format_checked.h are empty: an
 * annotated header builds cleanly with any compiler. */
#include <vel_format_checked.h>

#ifdef __VEL_FORMAT_PLUGIN__
#error "only the plugin defines __VEL_FORMAT_PLUGIN__"
#endif

int emit(const char *format, ...) VEL_FORMAT_CHECKED(1);

VEL_FORMAT_PRAGMA(push)
VEL_FORMAT_PRAGMA(ignored "humanize")
int f(void) {
    return emit("{h:size}");
}
VEL_FORMAT_PRAGMA(pop)
