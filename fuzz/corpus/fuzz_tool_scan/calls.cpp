// C++: raw strings, digit separators, member calls, argument numbers.
#include <string>

namespace app {

constexpr int big = 1'000'000; // not a character literal

void run(Log &log, Out &out)
{
    log.emit(out, R"fmt({:raw/%d}
{:second-line/%s}{[:x}
)fmt", big);
    log.emit(out, R"({:a\b})" "{:joined/%s}\n");
    log.emit(out, LR"x({P:"})x", 1);
    out.title(3, "not the format", "{T:Title}{:bad_name/%s}");
    out.title(4, "{T:nope", std::string("x"));
    log.emit(out, "{:nested/%s}", out.name("{:inner/%d"));
}

} // namespace app
