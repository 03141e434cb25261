/* The four messages that quote the string's own text quote it as vel-format
 * does, in the library's printable form: a newline inside it shows as \n, so
 * that the message is the tool's, on one line. */
#include <vel_format_checked.h>

int emit(const char *format, ...) VEL_FORMAT_CHECKED(1);

void f(int n) {
    emit("{,one\ntwo:x}", n);
    emit("{:x/%5}\r\n{:y}", n, n);
    emit("{:x/one\n%...d}", n);
    emit("{:x/two\n%n}", &n);
}
