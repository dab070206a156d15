// State of the reference host's stream, flash and property services, shared by their source
// files; not part of the application interface (services.h).
#pragma once

#include <cstdint>
#include <optional>

#include "refhost/services/services.h"
#include "refhost/thermo/thermo.h"

namespace refhost::services {

inline constexpr int kMaxNc = thermo::kMaxComponents;

// The one stream class of the reference host.
inline constexpr int64_t kStreamClass = 1;
inline constexpr int64_t kStreamClassPhases = 3;

// Stream vectors whose last result is kept for warm starts.
inline constexpr int kWarmSlots = 32;

// Regions of KRN_PLEX the services use (1-based positions; 0 = not yet reserved).
struct PlexLayout {
    int64_t compositions = 0;   // 4 x kMaxNc reals: total liquid, first liquid, second liquid,
                                // vapour (STV_STWORK offsets 0, kMaxNc, 2 kMaxNc, 3 kMaxNc)
    int64_t components = 0;     // kMaxNc integers: the component list
    int64_t scratch = 0;        // kMaxNc + 11 reals: the scratch stream of the class
};

// The fluid the services work on (installed by the application).
struct Fluid {
    std::optional<thermo::Mixture> mix;
    int nc = 0;
    uint64_t generation = 0;          // changes with every installation
    double mw[kMaxNc] = {};
    double tc[kMaxNc] = {};
    double pc[kMaxNc] = {};
};

// The words of a stream vector that only a flash writes (vapour, liquid and first-liquid
// fractions, entropy, density, molecular weight, state word), as the last flash of the stream
// left them. With the address they identify the stream: a later stream vector at the same
// address, a copy of another stream or words written by another hand do not match.
inline constexpr int kMarkWords = 7;
struct StreamMark {
    double w[kMarkWords] = {};
};
StreamMark stream_mark(const double* sv);
bool same_mark(const StreamMark& a, const StreamMark& b);

// What a flash of the thermodynamics is calculated from: the feed composition (normalised, to
// the bit), the flash key with the values it names (FlashSpec), and the options.
struct FlashInputs {
    double z[kMaxNc] = {};
    thermo::FlashSpec spec;
    thermo::FlashOptions options;
};

// Last result of one stream vector.
struct WarmSlot {
    const double* key = nullptr;      // address of the stream vector
    StreamMark mark;                  // its flash words after that result
    uint64_t generation = 0;          // fluid generation the result belongs to
    bool valid = false;               // result holds a result of this stream and fluid
    uint64_t last_use = 0;
    thermo::FlashResult result;
    // The result came from the thermodynamics' own estimates (no warm start) for these inputs:
    // the same request again would calculate it again, to the bit, so it is answered from here.
    bool cold = false;
    FlashInputs asked;
};

// The last phase states the property monitors calculated, each with everything it is
// calculated from (fluid generation, composition over the fluid's components, temperature,
// pressure and root, to the bit): one point's monitors ask for the same phase more than once.
inline constexpr int kKeptPhaseStates = 4;
struct KeptPhaseState {
    bool used = false;
    uint64_t generation = 0;
    thermo::Phase root = thermo::Phase::Vapour;
    double T = 0.0, P = 0.0;
    double x[kMaxNc] = {};
    thermo::PhaseState state;
};

// What the last flash was asked and gave, for the diagnostics and the report points.
struct LastFlash {
    bool any = false;           // a flash has been made since the reset
    int key = 0;
    int nphase = 0;
    int64_t status = 1;         // host status: 0, 1, 3
    int64_t error = 0;          // EQB_XFLERR code
    int iterations = 0;
    int start = 1;
    double spec1 = 0, spec2 = 0, spec3 = 0;
    bool has_results = false;   // the values below are a result
    double T = 0, P = 0, beta = 0, h = 0, smass = 0;
    char reason[160] = {};      // why the flash failed or warned (empty otherwise)
};

inline constexpr int kMaxReportPoints = 4096;

struct HostState {
    Fluid fluid;
    PlexLayout plex;
    WarmSlot warm[kWarmSlots];
    uint64_t use_clock = 0;
    int64_t warm_hits = 0, warm_misses = 0, repeats = 0;
    KeptPhaseState phases[kKeptPhaseStates];
    int next_phase = 0;             // the entry a new phase state replaces
    int64_t phase_repeats = 0;
    LastFlash last;
    char flash_text[81] = {};   // text recorded by EQB_FLSMSG
    int flash_text_len = 0;
    double ratio_divisor = 1.0;
    ReportPoint points[kMaxReportPoints];
    int npoints = 0;
    int64_t points_dropped = 0;
};

HostState& state();

// Reserves the KRN_PLEX regions when they are not yet reserved; false when the kernel has no
// room (then the flash fails with a message).
bool ensure_plex_layout();

// The installed fluid when it matches the kernel's component count, else nullptr.
const Fluid* active_fluid();

}  // namespace refhost::services
