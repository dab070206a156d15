// Messages and traces.
//
// Messages follow the host protocol: ask KRN_IRRCHK whether the message is wanted; only then
// write its lines into the host line buffer KRN_ERROUT (each line begins with six blanks; text
// beyond 80 characters is cut) and print them with KRN_ERRPRT. The lines are composed by a
// callable, so nothing is formatted for a message the host does not want:
//
//   report("PIPCBR", 2, 1, [&](MessageLines& m) {
//       m.line("REYNOLDS NUMBER=", fmt::pe(re, 11, 4), " PASSED TO COLEBROOK");
//       m.line("SINGLE-PHASE FRICTION FACTOR ROUTINE.");
//   });
//
// Traces ("ENTERING"/"LEAVING" lines, argument dumps) bypass the filter and go straight to the
// diagnostic unit LUNOUT (IORFS1 word 1); callers test the print level first, so a trace below
// its level costs one comparison.
#pragma once

#include <cstdint>
#include <string_view>

#include "common/format.h"
#include "common/status.h"
#include "host/kernel.h"

namespace pip {

// The host's message level word (KRN_GLOBAL word 6), the level record most routines pass.
inline const int64_t* global_level() { return &KRN_GLOBAL[pip::host::MSGLEVEL - 1]; }

// Asks the host whether a message of this routine, class and number is wanted. LEVEL points at
// the level record (its first word is the level).
bool message_wanted(std::string_view routine, int cls, int number, const int64_t* level);

// Composes the lines of one message directly in KRN_ERROUT.
class MessageLines {
public:
    MessageLines();  // clears the buffer

    // Appends one line: six blanks, then the pieces. Pieces beyond 80 characters are cut, lines
    // beyond the tenth are dropped.
    template <class... P>
    void line(const P&... pieces) {
        if (begin_line()) (append(std::string_view(pieces)), ...);
    }
    // Appends pieces to the current line (for lines built in a loop).
    template <class... P>
    void more(const P&... pieces) {
        if (count_ > 0) (append(std::string_view(pieces)), ...);
    }
    int count() const { return count_; }

private:
    bool begin_line();
    void append(std::string_view s);
    int count_ = 0;
    int col_ = 0;
};

// Prints the lines composed so far with KRN_ERRPRT.
void print_lines(const MessageLines& m);

template <class Fill>
bool report(std::string_view routine, int cls, int number, const int64_t* level, Fill&& fill) {
    if (!message_wanted(routine, cls, number, level)) return false;
    MessageLines m;
    fill(m);
    print_lines(m);
    return true;
}

// Same, with the host's message level word as the level record.
template <class Fill>
bool report(std::string_view routine, int cls, int number, Fill&& fill) {
    return report(routine, cls, number, global_level(), static_cast<Fill&&>(fill));
}

// One trace line on the diagnostic unit LUNOUT (IORFS1 word 1).
class TraceLine {
public:
    static constexpr int capacity = 512;
    void append(std::string_view s);
    void write() const;                  // on LUNOUT
    void write_to(int64_t unit) const;   // on another unit of the host
private:
    char text_[capacity];
    int len_ = 0;
};

template <class... P>
void trace(const P&... pieces) {
    TraceLine t;
    (t.append(std::string_view(pieces)), ...);
    t.write();
}

// One line on the host's diagnostic unit (KRN_GLOBAL word 5), for the routines whose prints go
// there rather than to LUNOUT.
template <class... P>
void host_trace(const P&... pieces) {
    TraceLine t;
    (t.append(std::string_view(pieces)), ...);
    t.write_to(KRN_GLOBAL[host::LUNDIAG - 1]);
}

// ---- What the engine passed over -----------------------------------------------------------
// Where a host service fails at one point and the engine goes on without its value (a property
// monitor, the flash of an estimate), the result must not look like an undisturbed one: the
// routine writes a warning and leaves a code in the status cell of the host diagnostic record
// (kdg::note_status), which the segment entry hands back as the block status.

// The warning of a host service that failed at a point (class 3 of ROUTINE, message NUMBER,
// level record LEVEL, null: the host's message level word): "HOST SERVICE <service> FAILED
// WITH STATUS <status>." and the line INSTEAD saying how the calculation goes on; then
// kdg::HOST_FAILURE in the status cell of STATUS_RECORD.
void host_failure_passed_over(std::string_view routine, int number, std::string_view service,
                              int64_t status, std::string_view instead, const int64_t* level,
                              int64_t* status_record);

// A print level lowered by BY (>= 0), never below the lowest level there is: a host may hand
// over any integer as a level.
inline int64_t lowered_level(int64_t level, int64_t by) {
    return level < INT64_MIN + by ? INT64_MIN : level - by;
}

// The engine's diagnostic print level KDIAG (IORFS1 word 2).
inline int64_t kdiag() { return PIP_IORFS1[1].i; }

}  // namespace pip
