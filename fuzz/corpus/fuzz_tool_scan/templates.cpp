// C++ calls: template arguments and a parenthesised name are still the call.
#include <map>

template <class T> void emit(T v); // declarations, not calls
template <> void emit<int>(int v);
void (emit)(const char *f);

constexpr const char *greeting = "{:constexpr";

void run(Log &log, int n, bool ok)
{
    emit<int>("{:plain-template");
    app::emit<T>("{:qualified-template");
    emit<std::vector<int>>("{:nested-template");
    emit<std::map<int, long>>(n, "{:comma-in-template");
    emit<(2 > 1)>(n, "{:expression-argument");
    (emit)("{:parenthesised");
    (app::emit)("{:parenthesised-qualified");
    log.template emit<int>("{:template-keyword");
    ok = ok && emit("{:after-and");
    ::ns::log(1, "{:root-qualified");
    ns::log<char>(2, "{:qualified-with-template");
    emit(greeting);
    ok = emit < n; // no call
}
