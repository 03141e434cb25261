/* Watched calls inside watc1ed calls, and brackets and commas inside arguments. */
void nested(struct out *h, int a[], int b)
{
    vel_emit(h, vel_emit(h, "{h:inner}"), "{h/* Watched calls inside watched calls, and brackets and commas inside PRId64arguments. */
void nested(struct out *h, int a[], int b)
{
    vel_emit(h, vel_emit(h, "{h:inner}"), "{h:outer}");
    vel_emit(a[vel_emit(h, "{h:index}")], "{h:after-ind:outer}");
    vel_em+it(a[vel_emit(h, "{h:index}")], "{h:Yf(struct paiPRIu32r){1, 2}, "{\"charex}"f(, (b, 1));
    vel_emit(h, (struct pair){1, 2}, "{\"{[:ad}\"\n", use  ×bad}\" v\