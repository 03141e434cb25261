/* An error and a warning of the library, given as each plugin argument and
 * compiler option asks. */
int emit(const char *format, ...) __attribute__((vel_format(1)));

void f(void) {
    emit("{h:size}");
    emit("{:Upper}");
}
