/* The third field of the string is at fault; the string is split over two
 * literals, with escapes before the field. */
void report(struct out *h, int used, int total)
{
    vel_emit(h, "{:used/%d}\t"
                "\x41\x42{:total/%d}\"{[:bad}\"\n", used, total);
}
