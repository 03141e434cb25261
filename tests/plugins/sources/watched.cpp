// Functions named with function=NAME[:N] instead of an attribute.
namespace app {
int emit(const char *format);
namespace detail {
int emit(const char *format);
}
struct Log {
    void emit(int level, const char *format);
};
} // namespace app
int emit(const char *format);

void f(app::Log &log) {
    app::emit("{h:app}");
    app::detail::emit("{h:detail}");
    emit("{h:global}");
    log.emit(1, "{h:member}");
}
