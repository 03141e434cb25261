/* A header the unit includes as a system header (-isystem). */
int emit(const char *format, ...) __attribute__((vel_format(1)));
static inline void log_size(void) {
    emit("{h:size}");
}
