/* vel_format(N) must name a char pointer parameter. */
int zero(const char *format) __attribute__((vel_format(0)));
int past(const char *format) __attribute__((vel_format(2)));
int not_text(int n, const char *format) __attribute__((vel_format(1)));
int not_constant(const char *format) __attribute__((vel_format("1")));
