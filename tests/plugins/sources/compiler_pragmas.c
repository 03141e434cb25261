/* The compilers' own diagnostic pragmas do not reach the plugin's
 * diagnostics (neither compiler lets a plugin add a warning option for them
 * to name); #pragma vel_format does. */
int emit(const char *format, ...) __attribute__((vel_format(1)));

void f(void) {
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat"
#pragma GCC diagnostic ignored "-Wall"
    emit("{h:still-shown}");
#pragma GCC diagnostic pop
}
