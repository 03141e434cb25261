/* An object declared by a macro: gcc keeps no place for its initializer and
 * the source cannot be read back at the macro's expansion, so the gcc plugin
 * reports at the call's argument, as -Wformat does; clang places the
 * literal where it is written. */
#define FORMAT_OBJECT(name, text) static const char name[] = text

int emit(const char *format) __attribute__((vel_format(1)));
FORMAT_OBJECT(title, "{T:Title}{h:size}");

void f(void) {
    emit(title);
}
