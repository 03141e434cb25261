// Standard output, with its first write failure kept for the exit status.
#pragma once

#include <string>

namespace vel_tool {

// Writes `text` to standard output.
void write_output(const std::string &text);
void write_output(const char *text);

// Flushes standard output, so that what follows on standard error comes
// after it.
void flush_output();

// The exit status of a run that would end with `status`: 2, after reporting
// "vel-format: write error" on standard error, when any output failed to
// reach its file (a full disk, say); `status` otherwise.
int finish_output(int status);

// Ends the run after an allocation failed, on whichever thread it did:
// "vel-format: out of memory" and status 2 instead of an abort.  What was
// written stays written, and nothing allocates on the way out.  Installed
// as the new-handler, and called when the parser reports the failure.
[[noreturn]] void out_of_memory();

} // namespace vel_tool
