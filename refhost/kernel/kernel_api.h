// Application interface of the reference host's kernel.
//
// The engine reaches the kernel through the C items of src/host/kernel.h. An application (the
// command-line program, the other host services, tests) configures and inspects the kernel
// through the functions below: where the report and the diagnostic lines go, which messages
// print, the property-evaluation counters, the run interrupt, the registry of user correlation
// routines, the component count, and regions of KRN_PLEX for host-static tables.
//
// Nothing here is thread-safe except raise_interrupt(), which may be called from another thread
// or a signal handler.
#pragma once

#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "refhost/kernel/globals.h"

namespace refhost::kernel {

// Restores every kernel item to its start value (globals.h): the data items, KRN_ERROUT, the
// whole of KRN_PLEX (the host-static regions stay reserved at their positions but are zeroed;
// all workspace blocks, the permanent one included, are released, and handles given out before
// stay stale), the message filter and the repeat counts, the property-evaluation counters, the
// interrupt, the user-routine table in KRN_PLEX (no routine installed) and the lines kept in
// memory. Kept: the sinks and the registry of user routines (registered handles stay valid).
void reset();

// ---- Report and diagnostic sinks -----------------------------------------------------------
// The report receives the messages printed by KRN_ERRPRT and the kernel's own notes; the
// diagnostic channel receives the trace lines of KRN_WRTLUN. Each goes to standard output
// (the start setting), to a file, to memory (kept as lines, for tests), to a callback, or
// nowhere. Lines are written without trailing blanks.
enum class Channel { Report, Diagnostic };

void sink_to_stdout(Channel c);
// Opens (truncates, or appends to) the file; false when it cannot be opened (the sink is then
// left as it was). The file is closed when the sink is changed.
bool sink_to_file(Channel c, const std::string& path, bool append = false);
void sink_to_memory(Channel c);
void sink_to_callback(Channel c, std::function<void(std::string_view)> fn);
void sink_discard(Channel c);

// The message a report line belongs to: the routine, class and number of the KRN_IRRCHK call
// that let it through, and a serial number that tells one message from the next (0: a line no
// KRN_IRRCHK let through). A report callback reads it while it receives the line; held reports
// keep theirs. The kernel's note on a suppressed repeat is a message of its own under the
// routine's name and number, class 3.
struct ReportTag {
    char routine[9] = {};   // blank-trimmed, NUL-terminated
    int64_t cls = 0;
    int64_t number = 0;
    uint64_t serial = 0;
};
const ReportTag& report_tag();

// Lines kept by a memory sink (at most kMaxMemoryLines; later lines are counted, not kept).
const std::vector<std::string>& memory_lines(Channel c);
int64_t memory_lines_dropped(Channel c);
void clear_memory_lines(Channel c);

// ---- Message filter ------------------------------------------------------------------------
// KRN_IRRCHK answers 1 (print) when the level (word 1 of the level record the caller passes;
// KRN_GLOBAL word 6 when the record is absent) is at least the threshold of the message's class,
// and the same routine has not yet had repeat_cap reports of that message number. The first
// report beyond the cap prints one note instead, saying that further repeats are suppressed.
// A level of 0 silences everything at the start thresholds.
struct MessageFilter {
    int64_t not_supplied_level = kNotSuppliedLevel;        // class -1: correlation not supplied
    int64_t not_implemented_level = kNotImplementedLevel;  // class 0: option not implemented
    int64_t severe_level = kSevereLevel;                   // class 1: error
    int64_t error_level = kErrorLevel;                     // class 2: error
    int64_t warning_level = kWarningLevel;                 // class 3: warning
    int64_t other_level = kOtherClassLevel;                // any other class
    int64_t repeat_cap = kRepeatCap;                       // 0 or negative: no cap

    int64_t threshold(int64_t cls) const;
};

const MessageFilter& message_filter();
void set_message_filter(const MessageFilter& f);

// Forgets how often each message was reported (call between cases to give every case its own
// allowance).
void reset_repeat_counts();

struct MessageStats {
    int64_t asked = 0;          // calls of KRN_IRRCHK
    int64_t accepted = 0;       // answered 1
    int64_t below_level = 0;    // refused by the level threshold
    int64_t over_cap = 0;       // refused by the repeat cap
    int64_t untracked = 0;      // accepted without counting (repeat table full)
};
const MessageStats& message_stats();

// ---- Held reports --------------------------------------------------------------------------
// Reports whose standing is not known yet. Between hold_reports() and release_reports() or
// drop_reports() the lines written to the report channel are kept back (the diagnostic channel
// is not held). release_reports() writes them out in order; drop_reports() forgets them and
// gives back the repeat allowance of KRN_IRRCHK that they used, so that a message dropped here
// does not count against the same message reported later. The host ODE solver holds the
// reports of the evaluations at its trial points until it accepts the step (a property failure
// at a trial state that the solver rejects is not something the calculation met). Holding
// while holding keeps what is held. reset() drops whatever is held.
void hold_reports();
void release_reports();
void drop_reports();
bool reports_held();
int64_t held_report_lines();

// ---- Property-evaluation counters (KRN_PPENT, KRN_PPEXT, KRN_PPITER) ----------------------
struct PropertyCounters {
    int64_t entries = 0;
    int64_t exits = 0;
    int64_t iterations = 0;
    double seconds = 0.0;   // wall-clock time inside the outermost brackets, after time_properties(true)
    int64_t open() const { return entries - exits; }
};
const PropertyCounters& property_counters();
void reset_property_counters();
// Whether the brackets are timed (off at start: reading the clock twice a property call is a
// noticeable part of a cheap one). The counts are kept either way.
void time_properties(bool on);

// ---- Run interrupt (KRN_IAPCBR) -----------------------------------------------------------
void raise_interrupt();   // async-signal-safe
void clear_interrupt();
bool interrupt_raised();
// Raises the interrupt at the n-th query of KRN_IAPCBR from now (n >= 1); 0 cancels.
void raise_interrupt_after(int64_t n);
int64_t interrupt_queries();
// Words 3 and 4 of KRN_MAXWRK (the identification of a block stopped by an interrupt), and the
// same as text: the printable bytes of both words in memory order, NUL bytes left out, trailing
// blanks trimmed.
std::pair<PIP_WORD, PIP_WORD> interrupted_block_words();
std::string interrupted_block_name();

// ---- User routines (KRN_DOCALL) ----------------------------------------------------------
// A user correlation routine receives the addresses of its 80 arguments.
using UserRoutine = void (*)(void* const* args);

// Registers fn under name and returns its handle (kUserHandleBase + n); registering a name
// again replaces the routine and keeps the handle. 0 when the name is empty, fn is null or the
// registry is full.
int64_t register_user_routine(std::string_view name, UserRoutine fn);
// Removes a routine: its handle becomes unknown and table entries holding it are emptied.
// False when the name is not registered.
bool unregister_user_routine(std::string_view name);
int64_t user_routine_handle(std::string_view name);   // 0 when not registered
int64_t user_routine_calls(int64_t handle);           // calls made through KRN_DOCALL

// The three entries of the user-routine table (0-based offsets from EQB_DYNLNK word 1).
enum class UserSlot : int {
    HoldupFull = kHoldupFullSlot,
    Friction = kFrictionSlot,
    HoldupShort = kHoldupShortSlot,
};
// Writes handle into the table entry; 0 empties it. False for a non-zero handle that is not
// registered (the entry is left as it was).
bool install_user_routine(UserSlot slot, int64_t handle);
int64_t installed_user_routine(UserSlot slot);

// ---- Components ---------------------------------------------------------------------------
// Sets KRN_NCOMP words 1 and 2 (second count n2, or n when n2 is negative). False, and nothing
// changed, when n or n2 lies outside 0 .. kMaxComponents.
bool set_ncomp(int64_t n, int64_t n2 = -1);

// ---- Host-static regions of KRN_PLEX -----------------------------------------------------
// Reserves words of the host-static region under a tag and returns the 1-based position of its
// first word. Asking again for the same tag returns the same position when the region is large
// enough, otherwise a new region (the old one stays reserved). 0 when words is not positive or
// the static region is full.
int64_t reserve_static(std::string_view tag, int64_t words);
int64_t static_position(std::string_view tag);   // 0 when the tag is unknown
int64_t static_words_used();                     // reserved words, guard and table included

// Stores one pure-component parameter array (value of component i at 1-based position
// offset + i of KRN_PLEX) in a host-static region and writes its offset into entry `entry` of
// KRN_IPOFF1 (table 1) or KRN_IPOFF4 (table 4). Returns the offset, or -1 when the table or
// entry is unknown or the region cannot be reserved.
int64_t set_component_parameters(int table, int entry, std::span<const double> values);

// Word at a 1-based position of KRN_PLEX; nullptr outside 1 .. kPlexWords.
PIP_WORD* plex_word(int64_t position);

// ---- Workspace ----------------------------------------------------------------------------
// The permanent block (slot 1): allocated by the application, never released by KRN_ATFREE.
// Allocating it again releases the old one. Returns its handle, or 0 when it cannot be made.
int64_t allocate_permanent(int64_t kind, int64_t length);
void release_permanent();

struct WorkspaceStats {
    int64_t live_blocks = 0;
    int64_t used_words = 0;
    int64_t free_words = 0;
    int64_t largest_free = 0;
    int64_t free_extents = 0;
};
WorkspaceStats workspace_stats();
int64_t block_length(int64_t handle);   // 0 for a handle that is not live
int64_t block_kind(int64_t handle);     // 0 for a handle that is not live

}  // namespace refhost::kernel
