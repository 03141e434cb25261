/* Parentheses and conditionals nested in format arguments, read from tables. */
static const char *const t[] = {"{h:a}", "{:b/%" PRId64 "}"};
void g(int c, int d)
{
    vel_emit(h, ((("{h:p}"))));
    vel_emit(h, c ? "{h:x}" : d ? ("{h:y}") : c ? "{h:z}" : "{:w}");
    vel_emit(h, c ? d ? "{h:l}" : "{h:m}" : "{h:n}");
    vel_emit(h, (c ? (d ? "a" : "b") : (t[c ? 1 : 0])));
    vel_emit(h, c ? : "{h:e}", c ? "x" : );
    f(c ? (t) : t[(d)]);
}
