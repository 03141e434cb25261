/* A unit preprocessed apart from its compilation (-save-temps): with gcc the
 * plugin defines __VEL_FORMAT_PLUGIN__ and leaves the pragma for the
 * compilation, so the marks of vel_format_checked.h keep their meaning;
 * clang loads no plugin to preprocess, and they are empty there. */
#include <vel_format_checked.h>

int emit(const char *format) VEL_FORMAT_CHECKED(1);

void f(void) {
    emit("{h:shown}");
    VEL_FORMAT_PRAGMA(ignored)
    emit("{h:silenced}");
}
