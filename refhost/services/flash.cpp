// Flash library of the reference host: EQB_FLASH on the Peng-Robinson thermodynamics, the
// flash status record, the flash diagnostics and composition packing.
//
// A flash either writes its whole result (stream vector words NC+1..NC+11, KRN_STWKWK words 1-3,
// 19-21, 23, STV_STWORK, the phase compositions in KRN_PLEX) or nothing at all. The thermodynamics
// itself allocates nothing; the result of each stream vector is kept in a fixed table of warm-start
// slots (the least recently used slot goes to a new stream vector).
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string_view>

#include "common/format.h"
#include "common/status.h"
#include "host/flash.h"
#include "host/kernel.h"
#include "host/streams.h"
#include "refhost/kernel/faults.h"
#include "refhost/services/flash_core.h"

namespace stw = pip::host::stw;
namespace sv = pip::host::sv;
using pip::host::stream;

namespace refhost::services {
namespace {

void set_reason(char (&reason)[160], const char* text) {
    size_t n = 0;
    while (n + 1 < sizeof reason && text[n] != '\0') {
        reason[n] = text[n];
        ++n;
    }
    reason[n] = '\0';
}

bool usable_temperature(double t) {
    return std::isfinite(t) && t >= thermo::kTemperatureMin && t <= thermo::kTemperatureMax;
}
bool usable_pressure(double p) {
    return std::isfinite(p) && p >= thermo::kPressureMin && p <= thermo::kPressureMax;
}

// The warm-start slot of a stream: its own when it has one for the present fluid (the same
// address, and the flash words as its last flash left them), otherwise the slot of that address
// or the least recently used one, emptied.
WarmSlot& slot_for(const double* key) {
    HostState& s = state();
    const uint64_t gen = s.fluid.generation;
    const StreamMark mark = stream_mark(key);
    WarmSlot* oldest = &s.warm[0];
    for (WarmSlot& w : s.warm) {
        if (w.key == key && w.generation == gen && same_mark(w.mark, mark)) {
            w.last_use = ++s.use_clock;
            return w;
        }
        if (w.key == key) {   // another stream at this address: its slot starts empty
            oldest = &w;
            break;
        }
        if (w.last_use < oldest->last_use) oldest = &w;
    }
    oldest->key = key;
    oldest->generation = gen;
    oldest->valid = false;
    oldest->last_use = ++s.use_clock;
    return *oldest;
}

bool same_feed(const double* a, const double* b, int n) {
    for (int i = 0; i < n; ++i)
        if (std::fabs(a[i] - b[i]) > 1.0e-10) return false;
    return true;
}

// One line on the host's diagnostic unit.
class DiagLine {
public:
    void add(std::string_view t) {
        const size_t n = std::min(t.size(), sizeof text_ - len_);
        std::memcpy(text_ + len_, t.data(), n);
        len_ += n;
    }
    void write() const {
        const int64_t unit = KRN_GLOBAL[pip::host::LUNDIAG - 1];
        const int64_t len = static_cast<int64_t>(len_);
        KRN_WRTLUN(&unit, text_, &len);
    }
private:
    char text_[200];
    size_t len_ = 0;
};

// Lines of one message in KRN_ERROUT (each begins with six blanks, at most 80 characters, at
// most 10 lines), printed with KRN_ERRPRT.
class MessageBuffer {
public:
    MessageBuffer() { std::memset(KRN_ERROUT, ' ', sizeof KRN_ERROUT); }
    template <class... P>
    void line(const P&... pieces) {
        if (count_ >= KRN_ERROUT_LINES) return;
        ++count_;
        col_ = 6;
        (add(std::string_view(pieces)), ...);
    }
    void print() const {
        const int64_t n = count_;
        KRN_ERRPRT(&n);
    }

private:
    void add(std::string_view t) {
        const size_t n = std::min(t.size(), static_cast<size_t>(KRN_ERROUT_WIDTH - col_));
        std::memcpy(&KRN_ERROUT[count_ - 1][col_], t.data(), n);
        col_ += static_cast<int>(n);
    }
    int count_ = 0;
    int col_ = 0;
};

void trace_flash(const FlashRequest& rq, const LastFlash& l) {
    using namespace pip::fmt;
    DiagLine t;
    t.add(" EQB_FLASH KEY=");
    t.add(i(rq.key, 2));
    t.add(" NPHASE=");
    t.add(i(rq.nphase, 3));
    t.add(" STATUS=");
    t.add(i(l.status, 2));
    t.add(" ERROR=");
    t.add(i(l.error, 3));
    t.add(" ITER=");
    t.add(i(l.iterations, 5));
    if (l.has_results) {
        t.add(" T=");
        t.add(pe(l.T, 13, 6));
        t.add(" P=");
        t.add(pe(l.P, 13, 6));
        t.add(" BETA=");
        t.add(pe(l.beta, 13, 6));
    }
    t.write();
}

// Phase compositions of the result just written, one component to a line.
void trace_compositions() {
    using namespace pip::fmt;
    const int64_t n = KRN_STWKWK[pip::host::NPACK - 1].i;
    const int64_t* list = pip::host::flash_components();
    const double* y = pip::host::flash_composition(stw::OVAP);
    const double* x1 = pip::host::flash_composition(stw::OLIQ1);
    const double* x2 = pip::host::flash_composition(stw::OLIQ2);
    for (int64_t k = 0; k < n; ++k) {
        DiagLine t;
        t.add("   COMPONENT");
        t.add(i(list[k], 4));
        t.add("  Y=");
        t.add(pe(y[k], 13, 6));
        t.add("  X1=");
        t.add(pe(x1[k], 13, 6));
        t.add("  X2=");
        t.add(pe(x2[k], 13, 6));
        t.write();
    }
}

void remember(const FlashRequest& rq, int64_t status, int64_t error, int iterations,
              const char* reason, const thermo::FlashResult* r) {
    LastFlash& l = state().last;
    l.any = true;
    l.key = rq.key;
    l.nphase = rq.nphase;
    l.status = status;
    l.error = error;
    l.iterations = iterations;
    l.start = rq.options.start;
    l.spec1 = rq.spec1;
    l.spec2 = rq.spec2;
    l.spec3 = rq.spec3;
    set_reason(l.reason, reason ? reason : "");
    l.has_results = r != nullptr;
    if (r) {
        l.T = r->T;
        l.P = r->P;
        l.beta = r->beta[static_cast<int>(thermo::Phase::Vapour)];
        l.h = r->h;
        l.smass = r->mw > 0.0 ? r->s / r->mw : 0.0;
    }
    if (rq.level1 >= 8) trace_flash(rq, l);
}

// Writes a result everywhere the engine reads it.
void publish(const FlashRequest& rq, const thermo::FlashResult& r, double total, int64_t state_word,
             int64_t status) {
    HostState& s = state();
    const Fluid& f = s.fluid;
    const int nc = f.nc;
    constexpr int V = static_cast<int>(thermo::Phase::Vapour);
    constexpr int L = static_cast<int>(thermo::Phase::Liquid);
    constexpr int A = static_cast<int>(thermo::Phase::Aqueous);

    // Component list: the components of the feed.
    int64_t* list = &KRN_PLEX[s.plex.components - 1].i;
    int npack = 0;
    for (int i = 0; i < nc; ++i)
        if (r.z[i] > 0.0) list[npack++] = i + 1;

    double* comp = &KRN_PLEX[s.plex.compositions - 1].r;
    const double* phase_x[4] = {
        r.liquid_beta > 0.0 ? r.xl : nullptr,
        r.present[L] ? r.x[L] : nullptr,
        r.present[A] ? r.x[A] : nullptr,
        r.present[V] ? r.x[V] : nullptr,
    };
    for (int k = 0; k < 4; ++k) {
        double* out = comp + k * kMaxNc;
        for (int j = 0; j < npack; ++j) out[j] = phase_x[k] ? phase_x[k][list[j] - 1] : 0.0;
    }

    auto sv_ = stream(rq.sv);
    sv_(sv::TOTAL) = total;
    sv_(sv::TEMP) = r.T;
    sv_(sv::PRES) = r.P;
    sv_(sv::HMOLAR) = r.h;
    sv_(sv::VFRAC) = r.beta[V];
    sv_(sv::LFRAC) = r.liquid_beta;
    sv_(sv::SMASS) = r.mw > 0.0 ? r.s / r.mw : 0.0;
    sv_(sv::DENS) = r.rho;
    sv_(sv::MW) = r.mw;
    sv_(sv::L1FRAC) = r.liquid1_fraction;
    sv_(sv::FLSTAT) = static_cast<double>(state_word);

    using pip::host::stwkwk;
    stwkwk(pip::host::PLEXR).i = s.plex.compositions;
    stwkwk(pip::host::PLEXI).i = s.plex.components;
    stwkwk(pip::host::NPACK).i = npack;
    stwkwk(pip::host::FTEMP).r = r.T;
    stwkwk(pip::host::FPRES).r = r.P;
    stwkwk(pip::host::FBETA).r = r.beta[V];
    stwkwk(pip::host::FBETA1).r = r.liquid1_fraction;

    using pip::host::stwork_i;
    using pip::host::stwork_r;
    stwork_i(stw::FSTAT) = status;
    stwork_i(stw::FKEY) = rq.key;
    stwork_i(stw::FITER) = r.iterations;
    stwork_i(stw::FNPH) = r.nphases;
    stwork_i(stw::FSTART) = rq.options.start;
    stwork_i(stw::OLIQ) = 0;
    stwork_i(stw::OLIQ1) = kMaxNc;
    stwork_i(stw::OLIQ2) = 2 * kMaxNc;
    stwork_i(stw::OVAP) = 3 * kMaxNc;
    stwork_i(stw::OCLIST) = 0;
    auto phase_value = [&](int p, double thermo::PhaseState::*m) {
        return r.present[p] ? r.phase[p].*m : 0.0;
    };
    stwork_r(stw::VV) = phase_value(V, &thermo::PhaseState::v);
    stwork_r(stw::VL1) = phase_value(L, &thermo::PhaseState::v);
    stwork_r(stw::VL2) = phase_value(A, &thermo::PhaseState::v);
    stwork_r(stw::MWV) = phase_value(V, &thermo::PhaseState::mw);
    stwork_r(stw::MWL1) = phase_value(L, &thermo::PhaseState::mw);
    stwork_r(stw::MWL2) = phase_value(A, &thermo::PhaseState::mw);
    stwork_r(stw::HV) = phase_value(V, &thermo::PhaseState::h);
    stwork_r(stw::HL1) = phase_value(L, &thermo::PhaseState::h);
    stwork_r(stw::HL2) = phase_value(A, &thermo::PhaseState::h);
    const bool liquid = r.liquid_beta > 0.0;
    stwork_r(stw::VL) = liquid ? r.vl : 0.0;
    stwork_r(stw::MWL) = liquid ? r.mwl : 0.0;
    stwork_r(stw::HL) = liquid ? r.hl : 0.0;
    stwork_r(stw::BETA1) = r.liquid1_fraction;
}

// The one injected failure that lets the flash run: its result becomes the best estimate of an
// iteration limit.
constexpr int64_t kInjectedIterationLimit = -6;

int64_t host_error(int thermo_error) {
    switch (thermo_error) {
        case thermo::kFlashBadInput: return -1;
        case thermo::kFlashOutOfRange: return -2;
        case thermo::kFlashNoSolution: return -3;
        case thermo::kFlashEosFailure: return -4;
        case thermo::kFlashIterationLimit: return -6;
        default: return thermo_error < 0 ? thermo_error : -4;
    }
}

// A limit of the thermodynamics converted to another unit and back (the psia or degF of an
// engine, say) lands a few rounding units outside itself: a value within a millionth outside a
// limit is the limit.
void snap(double& v, double lo, double hi) {
    constexpr double kRoundTrip = 1.0e-6;
    if (v < lo && v >= lo * (1.0 - kRoundTrip)) v = lo;
    else if (v > hi && v <= hi * (1.0 + kRoundTrip)) v = hi;
}

bool same_inputs(const FlashInputs& a, const double* z, const FlashRequest& rq, int nc) {
    auto same = [](double x, double y) { return std::memcmp(&x, &y, sizeof x) == 0; };
    const thermo::FlashSpec& p = a.spec;
    const thermo::FlashSpec& q = rq.spec;
    const thermo::FlashOptions& o = a.options;
    const thermo::FlashOptions& u = rq.options;
    return p.key == q.key && same(p.T, q.T) && same(p.P, q.P) && same(p.h, q.h) && same(p.s, q.s) &&
           same(p.beta, q.beta) && o.nphase == u.nphase && o.kphase == u.kphase && o.maxit == u.maxit &&
           same(o.tol, u.tol) && o.start == u.start && std::memcmp(a.z, z, sizeof(double) * nc) == 0;
}

void keep_inputs(FlashInputs& a, const double* z, const FlashRequest& rq, int nc) {
    std::memcpy(a.z, z, sizeof(double) * nc);
    a.spec = rq.spec;
    a.options = rq.options;
}

// Publishes the stream's result (a success, or the best estimate of an iteration limit) and
// fills the status record.
void finish(const FlashRequest& rq, WarmSlot& slot, int64_t injected, double total, bool corrected,
            int64_t* flsrec) {
    const thermo::FlashResult& r = slot.result;
    if (r.status == thermo::kFlashWarning || injected == kInjectedIterationLimit) {
        // Iteration limit: a failure for the caller, but the best estimate is a consistent
        // state and is written in full.
        publish(rq, r, total, 3, pip::host::FLASH_FAILED);
        slot.mark = stream_mark(rq.sv);   // the slot knows its stream by the words just written
        flsrec[0] = pip::host::FLASH_FAILED;
        flsrec[1] = 0;
        EQB_XFLERR[0] = r.status == thermo::kFlashWarning
                            ? host_error(r.last_error == 0 ? thermo::kFlashIterationLimit : r.last_error)
                            : injected;
        remember(rq, pip::host::FLASH_FAILED, EQB_XFLERR[0], r.iterations,
                 r.status != thermo::kFlashWarning ? "ITERATION LIMIT INJECTED BY THE HOST'S FAULT PLAN"
                 : r.message[0]                    ? r.message
                                                   : "ITERATION LIMIT REACHED",
                 &r);
        return;
    }
    const bool warning = corrected || injected == pip::host::FLASH_WARNING;
    publish(rq, r, total, warning ? 3 : 1, warning ? pip::host::FLASH_WARNING : pip::host::FLASH_OK);
    slot.mark = stream_mark(rq.sv);
    flsrec[0] = warning ? pip::host::FLASH_WARNING : pip::host::FLASH_OK;
    flsrec[1] = 0;
    EQB_XFLERR[0] = 0;
    remember(rq, flsrec[0], 0, r.iterations,
             corrected  ? "TOTAL FLOW OF THE STREAM DID NOT EQUAL THE SUM OF ITS COMPONENT FLOWS"
             : warning ? "WARNING INJECTED BY THE HOST'S FAULT PLAN"
                        : nullptr,
             &r);
    if (rq.level1 >= 8 && rq.level2 >= 9) trace_compositions();
}

}  // namespace

void snap_to_limits(thermo::FlashSpec& sp) {
    snap(sp.T, thermo::kTemperatureMin, thermo::kTemperatureMax);
    snap(sp.P, thermo::kPressureMin, thermo::kPressureMax);
}

int64_t read_stream(const Fluid& f, const double* sv_, double* z, double& total, bool& corrected,
                    char (&reason)[160]) {
    const auto s = stream(sv_);
    double sum = 0.0, largest = 0.0;
    for (int i = 1; i <= f.nc; ++i) {
        const double n = s.flow(i);
        if (!std::isfinite(n)) {
            std::snprintf(reason, sizeof reason, "FLOW OF COMPONENT %d IS NOT A NUMBER", i);
            return -1;
        }
        largest = std::max(largest, std::fabs(n));
        sum += n;
    }
    if (!(sum > 0.0)) {
        set_reason(reason, "STREAM HAS NO FLOW: NO COMPOSITION TO FLASH");
        return -1;
    }
    for (int i = 1; i <= f.nc; ++i) {
        const double n = s.flow(i);
        if (n < 0.0 && n < -1.0e-12 * largest) {
            std::snprintf(reason, sizeof reason, "FLOW OF COMPONENT %d IS NEGATIVE", i);
            return -1;
        }
    }
    double pos = 0.0;
    for (int i = 1; i <= f.nc; ++i) pos += std::max(0.0, s.flow(i));
    for (int i = 1; i <= f.nc; ++i) z[i - 1] = std::max(0.0, s.flow(i)) / pos;
    total = pos;
    const double word = s(sv::TOTAL);
    corrected = !(std::fabs(word - pos) <= 1.0e-9 * pos);
    return 0;
}

int64_t read_options(int64_t nphase, int64_t kphase, int64_t maxit, double tol,
                     thermo::FlashOptions& out, char (&reason)[160]) {
    if (nphase == 1) {
        if (kphase != 1 && kphase != 2) {
            set_reason(reason, "ONE-PHASE FLASH NEEDS KPHASE 1 (VAPOUR) OR 2 (LIQUID)");
            return -1;
        }
        out.nphase = 1;
        out.kphase = static_cast<int>(kphase);
    } else if (nphase == 2) {
        out.nphase = 2;
    } else if (nphase == 3 || (nphase > 10 && nphase != 12)) {
        out.nphase = 3;
    } else if (nphase == 12) {
        out.nphase = 12;
    } else {
        set_reason(reason, "NPHASE MUST BE 1, 2, 3 OR ABOVE 10");
        return -1;
    }
    out.maxit = maxit > 0 ? static_cast<int>(std::min<int64_t>(maxit, 1000)) : 100;
    out.tol = std::isfinite(tol) && tol > 0.0 ? tol : 1.0e-10;
    return 0;
}

void refuse_flash(const FlashRequest& rq, int64_t error, const char* reason, int64_t* flsrec) {
    flsrec[0] = pip::host::FLASH_FAILED;
    flsrec[1] = 1;
    EQB_XFLERR[0] = error;
    remember(rq, pip::host::FLASH_FAILED, error, 0, reason, nullptr);
}

void run_flash(FlashRequest& rq, const double* z, double total, bool corrected, int64_t* flsrec) {
    // A failure of the fault plan: a refusal before the flash, or an outcome made worse after it.
    const int64_t injected = faults::armed() ? faults::fail(faults::Service::Flash) : 0;
    if (injected < 0 && injected != kInjectedIterationLimit)
        return refuse_flash(rq, injected, "FAILURE INJECTED BY THE HOST'S FAULT PLAN", flsrec);

    HostState& s = state();
    const Fluid& f = s.fluid;
    WarmSlot& slot = slot_for(rq.sv);
    rq.options.start = 1;
    if (rq.warm_asked) {
        if (slot.valid && slot.result.has_results && same_feed(slot.result.z, z, f.nc)) {
            rq.options.start = 2;
            ++s.warm_hits;
        } else {
            ++s.warm_misses;
        }
    }
    thermo::FlashResult& r = slot.result;
    if (rq.options.start == 1 && slot.valid && slot.cold && same_inputs(slot.asked, z, rq, f.nc)) {
        // The stream's result is the one this very request calculated before.
        ++s.repeats;
        return finish(rq, slot, injected, total, corrected, flsrec);
    }
    slot.cold = rq.options.start == 1;
    if (slot.cold) keep_inputs(slot.asked, z, rq, f.nc);
    thermo::flash(*f.mix, z, rq.spec, rq.options, r);
    if (r.status == thermo::kFlashFailed && rq.options.start == 2) {
        // The kept result led nowhere: once more from estimates.
        rq.options.start = 1;
        thermo::flash(*f.mix, z, rq.spec, rq.options, r);
    }
    const bool guessed = (rq.spec.key == thermo::kFlashPH || rq.spec.key == thermo::kFlashPBeta ||
                          rq.spec.key == thermo::kFlashPS) ? rq.spec.T != 0.0
                         : rq.spec.key == thermo::kFlashTBeta ? rq.spec.P != 0.0 : false;
    if (r.status == thermo::kFlashFailed && guessed && r.last_error != thermo::kFlashBadInput &&
        r.last_error != thermo::kFlashOutOfRange && r.last_error != thermo::kFlashNoSolution) {
        // A search that failed from the caller's guess: once more from the thermodynamics' own
        // estimate of the quantity sought.
        (rq.spec.key == thermo::kFlashTBeta ? rq.spec.P : rq.spec.T) = 0.0;
        rq.options.start = 1;
        thermo::flash(*f.mix, z, rq.spec, rq.options, r);
    }

    if (r.status == thermo::kFlashFailed || !r.has_results) {
        // Nothing is written; a result kept from before stays usable for warm starts only if it
        // still belongs to this stream.
        slot.cold = false;
        const int64_t err = host_error(r.last_error);
        flsrec[0] = pip::host::FLASH_FAILED;
        flsrec[1] = 1;
        EQB_XFLERR[0] = err;
        remember(rq, pip::host::FLASH_FAILED, err, r.iterations,
                 r.message[0] ? r.message : "FLASH FAILED", nullptr);
        return;
    }
    slot.valid = true;
    finish(rq, slot, injected, total, corrected, flsrec);
}

}  // namespace refhost::services

using namespace refhost::services;
namespace thermo = refhost::thermo;

namespace {

double value_or(const double* p, double d) { return p ? *p : d; }

// Calls of EQB_FLASH and, when asked for, the time spent inside them, for the accounting of
// applications and benchmarks (reading the clock costs a good part of a cheap flash).
FlashTiming g_timing;
bool g_timed = false;

struct FlashTimer {
    std::chrono::steady_clock::time_point start =
        g_timed ? std::chrono::steady_clock::now() : std::chrono::steady_clock::time_point{};
    ~FlashTimer() {
        ++g_timing.calls;
        if (g_timed)
            g_timing.seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }
};
int64_t value_or(const int64_t* p, int64_t d) { return p ? *p : d; }

}  // namespace

extern "C" {

void EQB_FLASH(double* SV, const int64_t*, const int64_t*, const int64_t*, const int64_t*,
               const int64_t* KEY, const int64_t* NPHASE, const int64_t* KPHASE,
               const int64_t* MAXIT, const double* FLTOL, const double* SPEC1,
               const double* SPEC2, const double* SPEC3, const int64_t* LEVEL1,
               const int64_t* LEVEL2, const int64_t* KSTART, const int64_t*, double*, double*,
               int64_t* FLSREC) {
    const FlashTimer timer;
    if (!FLSREC) return;
    FlashRequest rq;
    rq.sv = SV;
    rq.key = static_cast<int>(std::clamp<int64_t>(value_or(KEY, 0), -1, 99));
    rq.nphase = static_cast<int>(std::clamp<int64_t>(value_or(NPHASE, 0), -999, 999));
    rq.level1 = value_or(LEVEL1, 0);
    rq.level2 = value_or(LEVEL2, 0);
    rq.spec1 = value_or(SPEC1, 0.0);
    rq.spec2 = value_or(SPEC2, 0.0);
    rq.spec3 = value_or(SPEC3, 0.0);
    rq.warm_asked = value_or(KSTART, 1) == 2;

    char reason[160] = {};
    const Fluid* f = active_fluid();
    if (!SV) return refuse_flash(rq, -1, "NO STREAM VECTOR", FLSREC);
    if (!f) return refuse_flash(rq, -5, "NO FLUID DEFINED FOR THE COMPONENTS OF THE STREAM", FLSREC);
    if (!ensure_plex_layout()) return refuse_flash(rq, -5, "NO ROOM FOR THE FLASH RESULTS", FLSREC);

    double z[kMaxNc];
    double total = 0.0;
    bool corrected = false;
    if (int64_t e = read_stream(*f, SV, z, total, corrected, reason)) return refuse_flash(rq, e, reason, FLSREC);
    if (int64_t e = read_options(rq.nphase, value_or(KPHASE, 0), value_or(MAXIT, 0),
                                 value_or(FLTOL, 0.0), rq.options, reason))
        return refuse_flash(rq, e, reason, FLSREC);

    const auto s = stream(static_cast<const double*>(SV));
    auto own = [](double spec, double stream_value) { return spec == 0.0 ? stream_value : spec; };
    auto guess_t = [&](double g) {
        return usable_temperature(g) ? g : usable_temperature(s(sv::TEMP)) ? s(sv::TEMP) : 0.0;
    };
    auto guess_p = [&](double g) {
        return usable_pressure(g) ? g : usable_pressure(s(sv::PRES)) ? s(sv::PRES) : 0.0;
    };
    // A bubble or dew point is found from the caller's guess or, without one, by the search of
    // the thermodynamics: never from the state the stream happens to be in, so that the point
    // depends on the request alone.
    auto saturation_guess = [&](double g, bool temperature) {
        return (temperature ? usable_temperature(g) : usable_pressure(g)) ? g : 0.0;
    };
    thermo::FlashSpec& sp = rq.spec;
    switch (rq.key) {
        case 1:
            sp.key = thermo::kFlashPH;
            sp.P = own(rq.spec1, s(sv::PRES));
            sp.h = s(sv::HMOLAR) + rq.spec2 / total;
            sp.T = guess_t(rq.spec3);
            break;
        case 2:
            sp.key = thermo::kFlashTP;
            sp.T = own(rq.spec1, s(sv::TEMP));
            sp.P = own(rq.spec2, s(sv::PRES));
            break;
        case 3:
            sp.key = thermo::kFlashPBeta;
            sp.P = own(rq.spec1, s(sv::PRES));
            sp.beta = rq.spec2;
            sp.T = saturation_guess(rq.spec3, true);
            break;
        case 4:
            sp.key = thermo::kFlashTDuty;
            sp.T = own(rq.spec1, s(sv::TEMP));
            sp.h = s(sv::HMOLAR) + rq.spec2 / total;
            sp.P = guess_p(rq.spec3);
            break;
        case 5:
            sp.key = thermo::kFlashTBeta;
            sp.T = own(rq.spec1, s(sv::TEMP));
            sp.beta = rq.spec2;
            sp.P = saturation_guess(rq.spec3, false);
            break;
        default:
            return refuse_flash(rq, -1, "FLASH KEY MUST BE 1 TO 5", FLSREC);
    }
    snap_to_limits(sp);
    if ((rq.key == 1 || rq.key == 4) && !std::isfinite(sp.h))
        return refuse_flash(rq, -1, "ENTHALPY OF THE STREAM OR THE DUTY IS NOT A NUMBER", FLSREC);
    run_flash(rq, z, total, corrected, FLSREC);
}

int64_t EQB_FLSTAT(const int64_t* ITEM, const int64_t* FLSREC) {
    if (!ITEM || !FLSREC) return 0;
    return *ITEM == 0 ? FLSREC[0] : *ITEM == 1 ? FLSREC[1] : 0;
}

void EQB_FLSMSG(const int64_t*, const char* TEXT, PIP_WORD* MSGAREA) {
    HostState& s = state();
    int n = 0;
    if (TEXT)
        while (n < EQB_FLSMSG_CHARS && TEXT[n] != '\0') ++n;
    std::memcpy(s.flash_text, TEXT ? TEXT : "", static_cast<size_t>(n));
    while (n > 0 && s.flash_text[n - 1] == ' ') --n;
    s.flash_text[n] = '\0';
    s.flash_text_len = n;
    if (MSGAREA) MSGAREA->i = n;
}

void EQB_FLSERR(const char* NAME, const int64_t* ICLASS, const int64_t* MSGNO, const int64_t* LEVEL) {
    HostState& s = state();
    char name[8];
    std::memset(name, ' ', sizeof name);
    if (NAME)
        for (int k = 0; k < 8 && NAME[k] != '\0'; ++k) name[k] = NAME[k];
    const int64_t cls = value_or(ICLASS, 2), num = value_or(MSGNO, 0);
    const int64_t* level = LEVEL ? LEVEL : &KRN_GLOBAL[pip::host::MSGLEVEL - 1];
    const int64_t imiss = KRN_GLOBAL[pip::host::IMISS - 1], zero = 0, two = 2;
    if (KRN_IRRCHK(name, &cls, &num, level, &imiss, &zero, &zero, &two) != 0) {
        using namespace pip::fmt;
        MessageBuffer m;
        if (s.flash_text_len > 0) m.line(std::string_view(s.flash_text, static_cast<size_t>(s.flash_text_len)));
        const LastFlash& l = s.last;
        if (l.any) {
            m.line("FLASH KEY=", i(l.key, 2), "  NPHASE=", i(l.nphase, 3), "  SPECIFICATIONS=",
                   pe(l.spec1, 12, 4), pe(l.spec2, 12, 4));
            // The reason, cut into lines of at most 74 characters.
            std::string_view r(l.reason);
            while (!r.empty()) {
                size_t n = std::min<size_t>(r.size(), 74);
                if (n < r.size()) {
                    const size_t blank = r.substr(0, n).rfind(' ');
                    if (blank != std::string_view::npos && blank > 20) n = blank;
                }
                m.line(r.substr(0, n));
                r.remove_prefix(n);
                while (!r.empty() && r.front() == ' ') r.remove_prefix(1);
            }
            if (l.has_results)
                m.line("RESULT USED: T=", pe(l.T, 12, 4), " K  P=", pe(l.P, 12, 4), " PA  VAPOUR FRACTION=",
                       f(l.beta, 7, 4));
        }
        m.print();
    }
    s.flash_text_len = 0;
    s.flash_text[0] = '\0';
}

void EQB_FLSISCP5(const int64_t* FLSREC, int64_t* ISTAT) {
    if (!FLSREC || !ISTAT) return;
    if (FLSREC[0] > 1 && *ISTAT == pip::kdg::NOTHING) *ISTAT = pip::kdg::FLASH_WARNING;
}

void EQB_MXPACK(const double* SV, const int64_t*, const int64_t*, const int64_t*, double* X,
                int64_t* IDX, int64_t* NPACK, int64_t* KPHPRS) {
    if (NPACK) *NPACK = 0;
    if (KPHPRS) *KPHPRS = 0;
    const int64_t nc = pip::host::ncomp();
    if (!SV || nc < 1) return;
    const auto s = stream(SV);
    const double trace = pip::host::rglob(pip::host::RTRACE);
    double sum = 0.0;
    int64_t n = 0;
    for (int64_t i = 1; i <= nc; ++i) {
        const double fl = s.flow(i);
        if (std::isfinite(fl) && fl >= trace && fl > 0.0) {
            sum += fl;
            if (X) X[n] = fl;
            if (IDX) IDX[n] = i;
            ++n;
        }
    }
    if (X && sum > 0.0)
        for (int64_t k = 0; k < n; ++k) X[k] /= sum;
    if (NPACK) *NPACK = n;
    if (KPHPRS && n > 0) {
        const double eps = pip::host::rglob(pip::host::RSMALL);
        const double beta = s(sv::VFRAC);
        const bool vap = beta > eps, liq = beta < 1.0 - eps;
        *KPHPRS = vap && liq ? 3 : vap ? 1 : 2;
    }
}

}  // extern "C"

namespace refhost::services {

FlashTiming flash_timing() { return g_timing; }
void reset_flash_timing() { g_timing = FlashTiming{}; }
void time_flashes(bool on) { g_timed = on; }

}  // namespace refhost::services
