// CRLF line ends: inside a raw string each is one newline, as compilers read it.
void f() {
    vel_emit(h, R"(
{h:size}
)");
}
