/*
 * vel_format_checked.h - format strings checked by the compiler, with the
 * vel_format plugin of gcc 12 or clang 14 (C and C++).
 *
 * Mark a function whose N-th parameter (counted from 1; a C++ member
 * function's `this` is not counted) takes a vel format string:
 *
 *     int report(struct out *o, const char *format, ...) VEL_FORMAT_CHECKED(2);
 *
 * and build with the plugin (pkg-config --variable=gcc_plugin vel_format):
 *
 *     cc -fplugin=$(pkg-config --variable=gcc_plugin vel_format) -c app.c
 *
 * Each call's literal format string is then checked as the unit compiles,
 * with a warning at the faulty byte.  The plugin defines __VEL_FORMAT_PLUGIN__;
 * without the plugin VEL_FORMAT_CHECKED(N) is empty, so annotated headers
 * build with any compiler.
 *
 * VEL_FORMAT_PRAGMA(words) is `#pragma vel_format words` with the plugin and
 * nothing without it, for silencing or raising the checks over a stretch of
 * code:
 *
 *     VEL_FORMAT_PRAGMA(push)
 *     VEL_FORMAT_PRAGMA(ignored "name-style")
 *     ...
 *     VEL_FORMAT_PRAGMA(pop)
 *
 * See vel_format_plugin(7) for the plugin's arguments and pragmas.
 */
#ifndef VEL_FORMAT_CHECKED_H
#define VEL_FORMAT_CHECKED_H

#if defined(__VEL_FORMAT_PLUGIN__)
#define VEL_FORMAT_CHECKED(n) __attribute__((vel_format(n)))
#define VEL_FORMAT_PRAGMA_TEXT_(text) #text
#define VEL_FORMAT_PRAGMA(words) _Pragma(VEL_FORMAT_PRAGMA_TEXT_(vel_format words))
#else
#define VEL_FORMAT_CHECKED(n)
#define VEL_FORMAT_PRAGMA(words)
#endif

#endif /* VEL_FORMAT_CHECKED_H */
