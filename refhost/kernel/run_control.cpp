// Run control of the kernel: property-evaluation counters, the run interrupt, and the calls of
// user correlation routines through the table in KRN_PLEX.
#include <chrono>
#include <array>
#include <atomic>
#include <cinttypes>
#include <cstdio>
#include <cstring>
#include <string>

#include "refhost/kernel/faults.h"
#include "refhost/kernel/internal.h"

namespace refhost::kernel {
namespace {

PropertyCounters counters;
std::chrono::steady_clock::time_point bracket_start;
bool brackets_timed = false;

std::atomic<int> interrupt_flag{0};
static_assert(std::atomic<int>::is_always_lock_free, "the interrupt is raised from signal handlers");
int64_t interrupt_countdown = 0;  // raise at this query from now; 0 = off
int64_t interrupt_query_count = 0;

struct UserEntry {
    std::string name;
    UserRoutine fn = nullptr;
    int64_t calls = 0;
};

std::array<UserEntry, kMaxUserRoutines>& registry() {
    static std::array<UserEntry, kMaxUserRoutines> r;
    return r;
}

// Registry entry of a handle, or nullptr.
UserEntry* user_entry(int64_t handle) {
    if (handle <= kUserHandleBase || handle > kUserHandleBase + kMaxUserRoutines) return nullptr;
    UserEntry& e = registry()[static_cast<size_t>(handle - kUserHandleBase - 1)];
    return e.fn ? &e : nullptr;
}

// The table sits at the fixed position published in EQB_DYNLNK word 1.
PIP_WORD& table_word(UserSlot slot) {
    return KRN_PLEX[kUserTableK + static_cast<int>(slot)];
}

}  // namespace

const PropertyCounters& property_counters() { return counters; }
void reset_property_counters() { counters = PropertyCounters{}; }
void time_properties(bool on) { brackets_timed = on; }

void raise_interrupt() { interrupt_flag.store(1, std::memory_order_relaxed); }
void clear_interrupt() {
    interrupt_flag.store(0, std::memory_order_relaxed);
    interrupt_countdown = 0;
}
bool interrupt_raised() { return interrupt_flag.load(std::memory_order_relaxed) != 0; }
void raise_interrupt_after(int64_t n) { interrupt_countdown = n > 0 ? n : 0; }
int64_t interrupt_queries() { return interrupt_query_count; }

std::pair<PIP_WORD, PIP_WORD> interrupted_block_words() { return {KRN_MAXWRK[2], KRN_MAXWRK[3]}; }

std::string interrupted_block_name() {
    unsigned char bytes[16];
    std::memcpy(bytes, &KRN_MAXWRK[2], 8);
    std::memcpy(bytes + 8, &KRN_MAXWRK[3], 8);
    std::string name;
    for (unsigned char b : bytes)
        if (b >= 0x20 && b < 0x7f) name.push_back(static_cast<char>(b));
    while (!name.empty() && name.back() == ' ') name.pop_back();
    return name;
}

int64_t register_user_routine(std::string_view name, UserRoutine fn) {
    if (name.empty() || !fn) return 0;
    auto& r = registry();
    UserEntry* free_entry = nullptr;
    for (size_t k = 0; k < r.size(); ++k) {
        if (r[k].fn && r[k].name == name) {
            r[k].fn = fn;
            return kUserHandleBase + static_cast<int64_t>(k) + 1;
        }
        if (!r[k].fn && !free_entry) free_entry = &r[k];
    }
    if (!free_entry) return 0;
    free_entry->name = std::string(name);
    free_entry->fn = fn;
    free_entry->calls = 0;
    return kUserHandleBase + (free_entry - r.data()) + 1;
}

int64_t user_routine_handle(std::string_view name) {
    auto& r = registry();
    for (size_t k = 0; k < r.size(); ++k)
        if (r[k].fn && r[k].name == name) return kUserHandleBase + static_cast<int64_t>(k) + 1;
    return 0;
}

bool unregister_user_routine(std::string_view name) {
    const int64_t h = user_routine_handle(name);
    if (h == 0) return false;
    UserEntry& e = registry()[static_cast<size_t>(h - kUserHandleBase - 1)];
    e = UserEntry{};
    for (UserSlot s : {UserSlot::HoldupFull, UserSlot::Friction, UserSlot::HoldupShort})
        if (table_word(s).i == h) table_word(s).i = 0;
    return true;
}

int64_t user_routine_calls(int64_t handle) {
    const UserEntry* e = user_entry(handle);
    return e ? e->calls : 0;
}

bool install_user_routine(UserSlot slot, int64_t handle) {
    if (handle != 0 && !user_entry(handle)) return false;
    table_word(slot).i = handle;
    return true;
}

int64_t installed_user_routine(UserSlot slot) { return table_word(slot).i; }

namespace detail {
void reset_run_control() {
    reset_property_counters();
    clear_interrupt();
    interrupt_query_count = 0;
    for (auto& e : registry()) e.calls = 0;
}
}  // namespace detail

}  // namespace refhost::kernel

using namespace refhost::kernel;

extern "C" {

// The time between a bracket's opening and its matching close is the host's property time.
void KRN_PPENT(void) {
    if (brackets_timed && counters.open() == 0) bracket_start = std::chrono::steady_clock::now();
    ++counters.entries;
}
void KRN_PPEXT(void) {
    ++counters.exits;
    if (brackets_timed && counters.open() == 0)
        counters.seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - bracket_start).count();
}
void KRN_PPITER(void) { ++counters.iterations; }

int64_t KRN_IAPCBR(const int64_t*) {
    ++interrupt_query_count;
    if (interrupt_countdown > 0 && --interrupt_countdown == 0) raise_interrupt();
    if (refhost::faults::armed() && refhost::faults::fail(refhost::faults::Service::Interrupt)) raise_interrupt();
    return interrupt_raised() ? 1 : 0;
}

void KRN_DOCALL(const PIP_WORD* HANDLE, void* const* ARGS) {
    static constexpr char routine[9] = "KRDOCALL";
    const int64_t handle = HANDLE ? HANDLE->i : 0;
    UserEntry* e = user_entry(handle);
    if (!e) {
        if (detail::kernel_message_wanted(routine, 2, 1)) {
            char text[96];
            std::snprintf(text, sizeof text, "NO USER ROUTINE HAS HANDLE %" PRId64 "; THE CALL IS SKIPPED.",
                          handle);
            detail::kernel_message_line(text);
        }
        return;
    }
    if (!ARGS) {
        if (detail::kernel_message_wanted(routine, 2, 2)) {
            detail::kernel_message_line("USER ROUTINE " + e->name.substr(0, 24) +
                                        " HAS NO ARGUMENT LIST; SKIPPED.");
        }
        return;
    }
    ++e->calls;
    e->fn(ARGS);
}

}  // extern "C"
