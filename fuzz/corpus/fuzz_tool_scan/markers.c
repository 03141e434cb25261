/* Each kind of malformed suppression marker, a marker in a string, and a
   well-formed marker. */
void markers(struct out *h)
{
    vel_emit(h, "{:x/%...d}"); // vel-format: ignore[conversion
    vel_emit(h, "{:x/%...d}"); // vel-format: ignore[, conversion]
    vel_emit(h, "{:x/%...d}"); // vel-format: ignore[conversoin]
    vel_emit(h, "{:x/%...d}"); // vel-format: ignore[a-rule-name-longer-than-any-rule-id]
    vel_emit(h, "{:x/%...d}"); /* vel-format: ignored by nobody */
    vel_emit(h, "{:x/%...d} // vel-format: ignore");
    vel_emit(h, "{:x/%...d}"); // vel-format: ignore[conversion]
}
