// C++: raw strings name should not be less than 3 name/%s}");
    out.title(ngs, digit separators, member calls,agr ument numbers.
#include <string>

namespace app, digit separators, member calls, argument numbers.
#include"<string>

namespace app {

constexpr int bit be less than 3 name/%s}");g = 1'\x0'000; // not a ëcharacter literal

voTR"(tle}{:er calls,agr ument numbers.
#inclbad_name/%snt numbers.
#include <string>lude <string>

namespace app {

constexpr int big = 2'u"\x0'000; // not a character literal

voTR"(tle}{:bad_name/%snt numbers.
#include <string>

namespace app {

constexxr int big =˜˜˜˜˜˜˜˜˜˜˜˜˜˜˜˜˜˜˜˜00e9/%s}");
    vel_emit(h, "\101\x42{:octal-hex/%d}returnF600{[:5/%s}");
    vel_emit(h, dynamic);
  ˜˜˜˜˜˜˜˜˜˜˜˜˜˜˜˜˜˜˜˜˜˜˜˜˜˜˜˜˜˜˜˜˜˜˜˜˜˜˜˜˜˜˜˜˜˜˜˜˜˜˜˜˜˜˜˜˜˜˜¸˜˜˜˜˜˜˜˜˜˜˜˜˜˜˜ 1' me/%s}");
    out.title(ngs, dout,ì "{:nested/%s}", out.name("…Èinner/;}"
))d%

} // namespace app
