// Application interface of the reference host's stream, flash and property services.
//
// The engine reaches these services through the C declarations of src/host/flash.h, props.h,
// streams.h and misc.h. An application (refhost/app, the command-line program, tests) installs
// the fluid they work on and inspects them through the functions below. Nothing here prints.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "refhost/thermo/thermo.h"

namespace refhost::services {

// Makes mix the fluid of the host: KRN_NCOMP words 1 and 2 become its size, the critical
// temperatures and pressures go into KRN_PLEX behind KRN_IPOFF1 entries 416 and 326, RUN_KBASE
// word 2 is set, the KRN_PLEX regions of the flash results are reserved and the kept flash
// results of the previous fluid are forgotten. false, with a message in *error, when the
// kernel cannot hold it (nothing is changed then).
bool install_fluid(const thermo::Mixture& mix, std::string* error = nullptr);

// Writes the installed fluid's data into the kernel items again (after a kernel reset, which
// clears them). false when no fluid is installed.
bool reinstall_fluid();

// Starts the installed fluid afresh, as installing it again would, without building it again:
// its kernel items are written again and the kept flash results (warm starts, the last-flash
// record) are forgotten; its generation stays. false when no fluid is installed.
bool restart_fluid();

// The installed fluid, nullptr when none; its generation goes up with every installation (0
// before the first).
const thermo::Mixture* fluid();
uint64_t fluid_generation();

// Forgets the kept flash results (warm starts), the last-flash record, the recorded flash text,
// the report points, and sets the ratio divisor back to 1. The fluid stays installed.
void reset();

// Divisor returned by OPT_GETRAT (must be finite and positive; false otherwise).
bool set_ratio_divisor(double r);
double ratio_divisor();

// Bookkeeping of the kept results: flashes that started from a kept result, those that asked
// for a warm start but found none usable, flashes answered by the stream's kept result of the
// very same request (the same composition, specification and options, without a warm start:
// what the flash would calculate again), and phase states of the property monitors answered by
// one kept from the same point.
struct WarmStats {
    int64_t hits = 0;
    int64_t misses = 0;
    int64_t repeats = 0;
    int64_t phase_repeats = 0;
};
WarmStats warm_stats();

// Calls of EQB_FLASH and the wall-clock time spent inside them since the last reset; the time
// is measured only after time_flashes(true) (it stays 0 otherwise).
struct FlashTiming {
    int64_t calls = 0;
    double seconds = 0.0;
};
FlashTiming flash_timing();
void reset_flash_timing();
void time_flashes(bool on);

// What the last flash through EQB_FLASH or USR_UPC02B gave: host status (0 success, 1 failure,
// 3 warning), EQB_XFLERR code, iterations, and the reason of a failure or warning (empty
// otherwise; valid until the next flash).
struct FlashReport {
    bool any = false;   // a flash has been made since the last reset
    int64_t status = 0;
    int64_t error = 0;
    int iterations = 0;
    std::string_view reason;
};
FlashReport last_flash();

// The full result of the last flash made through EQB_FLASH or USR_UPC02B for the stream vector
// sv; nullptr when none is kept (never flashed, or its slot was given to another stream).
const thermo::FlashResult* kept_result(const double* sv);

// Profile points recorded by SRP_PEQPT7 since the last reset (at most 4096; later points are
// counted in points_dropped).
struct ReportPoint {
    double T;       // K
    double P;       // Pa
    double beta;    // molar vapour fraction
    double h;       // molar enthalpy, J/kmol
    double smass;   // specific entropy, J/(kg K)
};
std::span<const ReportPoint> report_points();
int64_t report_points_dropped();
void clear_report_points();

}  // namespace refhost::services
