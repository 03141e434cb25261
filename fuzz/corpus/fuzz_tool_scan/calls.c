/* Calls whose format strings are checked: vel_emit's first literal argument. */
#include <inttypes.h>
#include <stdio.h>

#define STREAM stdout
#define VALUE 42

/* A fake call in a comment: vel_emit(h, "{:nope"); */
// Another one: vel_emit(h, "{:nope");

void calls(struct out *h, const char *dynamic)
{
    char quote = '"';
    char apostrophe = '\'';
    vel_emit(h, "{:quote/%c}", quote); /* char literals hold quotes */
    vel_emit(STREAM, "{:macro/%d}", VALUE);
    vel_emit(h, "{:one}"
                /* a comment between literals */ "{:two}"
                // and a line comment
                "{ih:three}");
    vel_emit(h, "{:spl\
iced}{h:four}");
    vel_emit(h, u8"{:utf8/%s}" u"{:u16/%s}" U"{:u32/%s}" L"{:wide\u00e9/%s}");
    vel_emit(h, "\101\x42{:octal-hex/%d}\U0001F600{[:5/%s}");
    vel_emit(h, dynamic);
    vel_emit(h, "{:width/%" PRId64 "}", (int64_t)1);
    vel_emit (h, "{:spaced/%d}" , apostrophe);
}
