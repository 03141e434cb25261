/*
 * Parses a short format string into a zeroed handle, prints the record count and the second
 * record's role, then releases the handle.
 */
#include <stdio.h>
#include <vel_format.h>

int main(void) {
    vel_parse_handle h = {0};
    if (vel_parse_format(&h, "{T:Name}{:name/%-8s}\n") != 0)
        return 1;
    printf("vel_format %d.%d.%d: %u records; the second is a field of role %c\n",
           VEL_FORMAT_VERSION_MAJOR, VEL_FORMAT_VERSION_MINOR, VEL_FORMAT_VERSION_PATCH,
           (unsigned)h.field_count, (int)h.fields[1].role);
    vel_parse_release(&h);
    return 0;
}
