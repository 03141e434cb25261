// Raw string literals whose delimiter is malformed: each is reported, its
// call is passed over, and the calls after it are still checked.
void f() {
    vel_emit(h, R")");
    vel_emit(h, LR"});
    vel_emit(h, "a"R""b");
    vel_emit(h, "{h:after}");
}
