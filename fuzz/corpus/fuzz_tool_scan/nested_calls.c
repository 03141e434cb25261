/* Watched calls inside watched calls, and brackets and commas inside arguments. */
void nested(struct out *h, int a[], int b)
{
    vel_emit(h, vel_emit(h, "{h:inner}"), "{h:outer}");
    vel_emit(a[vel_emit(h, "{h:index}")], "{h:after-index}", (b, 1));
    vel_emit(h, (struct pair){1, 2}, "{h:after-braces}");
    vel_emit(h, "{h:unclosed}"
