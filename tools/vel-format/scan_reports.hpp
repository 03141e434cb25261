// What the parts of the source scanner report, on its way to the sink, and
// when the sink may take all that comes before a place as final.
#pragma once

#include "input.hpp"

#include <cstddef>
#include <string>

namespace vel_tool {

// Offsets are input offsets.  Outside watched calls nothing can come before
// where the scan stands; while one is open, its strings, still to come,
// stand before it, so nothing is settled then.
class ScanReports {
  public:
    explicit ScanReports(ScanSink &sink) : sink_(sink) {}

    // A problem of the text itself: an unterminated literal, a bad escape.
    void problem(size_t at, std::string message);
    // A format argument passed over because of a limit of the scanner: an
    // error, so that no call goes unchecked without a word and a status.
    void limit(size_t at, std::string message);
    // A call passed over, and why.
    void note(size_t at, std::string message);
    // A comment whose text stands at [begin, end).  The sink may report a
    // problem of it (a malformed marker), so it counts as a problem here.
    void comment(size_t begin, size_t end);
    // A format string to check, at `order` among the problems and strings.
    void string(FoundString found, size_t order);

    // Whether a watched call is open.
    void hold(bool held) {
        held_ = held;
    }

    // True when problems have been reported since the last settle() and no
    // call is open.
    bool unsettled() const {
        return unsettled_ && !held_;
    }
    // Tells the sink that nothing more comes before `at`, where a token whose
    // problems have all been reported ends.
    void settle(size_t at) {
        sink_.settled(at);
        unsettled_ = false;
    }
    // The same where a call or a #define body ends, unless a call is open.
    void settled(size_t at) {
        if (!held_)
            sink_.settled(at);
    }
    // The input has been read: nothing more comes.
    void finish() {
        sink_.settled(SIZE_MAX);
    }

  private:
    ScanSink &sink_;
    bool unsettled_ = false; // problems or comments reported since the last settle()
    bool held_ = false;
};

} // namespace vel_tool
