void f(void)
{
    vel_emit(h, "{:open);
    vel_emit(h, "{:after/%d}", 1);
    char c = 'x;
}
/* never closed
vel_emit(h, "{:hidden");
