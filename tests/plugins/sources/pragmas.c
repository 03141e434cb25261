/* #pragma vel_format over stretches of code, and malformed ones. */
#include <vel_format_checked.h>

int emit(const char *format, ...) VEL_FORMAT_CHECKED(1);

void f(void) {
    emit("{h:before}");
#pragma vel_format push
#pragma vel_format ignored
    emit("{h:ignored}");
#pragma vel_format pop
    emit("{h:after}");
    VEL_FORMAT_PRAGMA(push)
    VEL_FORMAT_PRAGMA(ignored "humanize")
    emit("{:Upper}{h:humanize}");
    /* The ignored humanize rule and this raised anchor rule share one push, so the single pop
       below drops both and {[:y} is judged at its earlier level again. */
    VEL_FORMAT_PRAGMA(error "anchor")
    emit("{[:x}");
    VEL_FORMAT_PRAGMA(pop)
    emit("{[:y}");
}

#pragma vel_format pop
#pragma vel_format ignored "no-such-rule"
#pragma vel_format sideways
#pragma vel_format push 3
