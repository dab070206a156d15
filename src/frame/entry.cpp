// PIPCAL: one pipe segment for the host. Resets the shared state, applies the defaults of
// missing arguments, tests for a single-component fluid, flashes the known end, checks the
// stream velocity against the sonic velocity, runs the driver, stores the end results, writes
// the calculated end back into the host's stream vector and maps the error code to the host's
// status convention.
#include "frame/entry.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <iterator>

#include "common/format.h"
#include "common/messages.h"
#include "common/method_keys.h"
#include "common/status.h"
#include "frame/driver.h"
#include "frame/entry_tables.h"
#include "frame/results.h"
#include "host/flash.h"
#include "host/kernel.h"
#include "host/misc.h"
#include "host/streams.h"
#include "integration/integration_state.h"
#include "properties/fluid.h"
#include "state/resets.h"
#include "state/shared_state.h"
#include "state/units.h"

namespace pip {

namespace {

// Flash of a stream vector by the entry, bracketed for the host's bookkeeping; a failure is
// reported and the calculation goes on with what the flash left.
struct EntryFlash {
    const EntryArgs& a;
    int64_t level1, level2;
    double fltol;

    void run(double* sv, int64_t key, double spec1, double spec2, double spec3, int64_t kws, double* w1,
             double* w2) const {
        const bool host_areas = host::is_missing(kws);
        const int64_t control = host_areas ? 0 : kws;
        double* work1 = host_areas ? STV_WORKA1 : w1;
        double* work2 = host_areas ? STV_WORKA2 : w2;
        const int64_t start = 1;
        int64_t record[EQB_FLSREC_WORDS] = {};
        KRN_PPENT();
        EQB_FLASH(sv, a.DESC1, a.DESC2, a.DESC3, a.KOPSET, &key, a.NPHASE, a.KPHASE, a.MAXIT, &fltol, &spec1,
                  &spec2, &spec3, &level1, &level2, &start, &control, work1, work2, record);
        KRN_PPEXT();
        const int64_t item0 = 0;
        if (EQB_FLSTAT(&item0, record) == 1) {
            const int64_t opt = 0, cls = 2, num = 5;
            char text[EQB_FLSMSG_CHARS];
            std::memset(text, ' ', sizeof text);
            std::memcpy(text, "ERROR IN FLASH CALCULATIONS FOR  INTERFACE .", 44);
            EQB_FLSMSG(&opt, text, &KRN_STWKWK[host::FMSG - 1]);
            EQB_FLSERR("PIPCAL  ", &cls, &num, a.KDGREC);
            kdg::note_status(a.KDGREC, kdg::FLASH_FAILED);
        }
    }
};

// Phase forced for a single component without the thermal option.
void force_one_phase(const EntryArgs& a, const double* known, int number) {
    *a.NPHASE = 1;
    *a.KPHASE = host::stream(known)(host::sv::VFRAC) >= 0.5 ? 1 : 2;
    report("PIPCAL", 3, number, a.KDGREC, [&](MessageLines& m) {
        m.line("THERMAL OPTION IS REQUIRED FOR SINGLE COMPONENT MODEL");
        m.line("UNLESS NPHASE=1 IS SPECIFIED.");
        m.line("CALCULATIONS WILL CONTINUE WITH NPHASE=1, PHASE=", *a.KPHASE == 1 ? "VAPOR " : "LIQUID");
    });
    kdg::note_status(a.KDGREC, kdg::ONE_PHASE_FORCED);
}

void copy_stream(double* to, const double* from, int64_t nsvec) {
    if (to == from || nsvec <= 0) return;
    std::memmove(to, from, static_cast<size_t>(nsvec) * sizeof(double));
}

// What a missing argument of the segment entry stands for.
namespace entry_default {
inline constexpr double EROSIONAL_CONSTANT = 100.0;  // C of the erosional velocity C/sqrt(rho)
inline constexpr double ROUGHNESS = 4.572E-5;        // absolute roughness, m (0.00015 ft)
inline constexpr double EFFICIENCY = 1.0;
inline constexpr double HAZEN_WILLIAMS_C = 100.0;    // the efficiency of the Hazen-Williams key
inline constexpr int64_t ODE_OPTION = 1;
inline constexpr int64_t INTEGRATOR = 0;             // the host ODE solver
inline constexpr double ODE_TOLERANCE = 1.0E-4;
inline constexpr double ODE_FACTOR = 0.1;
}  // namespace entry_default

double given_or(double arg, double fallback) { return host::is_missing(arg) ? fallback : arg; }
int64_t given_or(int64_t arg, int64_t fallback) { return host::is_missing(arg) ? fallback : arg; }

// The settings of the segment from the arguments, defaults applied: the erosional constant, the
// pipe efficiency, the flash tolerance and the controls of the integration.
struct EntrySettings {
    double ceros = entry_default::EROSIONAL_CONSTANT;
    int64_t odeopt = entry_default::ODE_OPTION;
    int64_t kinteg = entry_default::INTEGRATOR;
    double odetol = entry_default::ODE_TOLERANCE;
    double odefac = entry_default::ODE_FACTOR;
    double effcy = entry_default::EFFICIENCY;
    double fltol = 0.0;
};

// 1. Reset of the shared state, and the Beggs and Brill options.
void reset_shared_state(const EntryArgs& a) {
    PIPBL1();
    PIPBL2();
    PIPFFC();
    for (int n = 1; n <= 10; ++n) bandb(n) = a.BBOPTS[n - 1];
}

// 2, 3. Erosional constant and method key: integration (the integration controls are read, the
// flash tolerance follows the host ODE solver's), the constant-gradient method (no integration)
// or a closed-form equation (its key becomes SINGL1).
EntrySettings settings_from(const EntryArgs& a) {
    EntrySettings s;
    s.ceros = given_or(*a.CEROS, entry_default::EROSIONAL_CONSTANT);
    s.fltol = *a.FLTOL;
    const int64_t kmeth = *a.KMETH;
    if (kmeth <= as_word(SegmentMethodKey::Integrate)) {
        s.odeopt = given_or(*a.ODEOPT, entry_default::ODE_OPTION);
        s.effcy = given_or(*a.EFFCY, entry_default::EFFICIENCY);
        s.odetol = given_or(*a.ODETOL, entry_default::ODE_TOLERANCE);
        s.kinteg = given_or(*a.KINTEG, entry_default::INTEGRATOR);
        s.odefac = given_or(*a.ODEFAC, entry_default::ODE_FACTOR);
        s.fltol = std::max(1.0E-12, std::min(*a.FLTOL, s.odetol * static_cast<double>(0.1f) * s.odefac));
        if (*a.DXINI < host::real_missing()) fkeys5(DXINIT) = *a.DXINI;
        if (kmeth == as_word(SegmentMethodKey::ConstantGradient)) {
            fkeys3(INTEGR) = false;
            fkeys1(SINGL1) = kmeth;
        }
    } else {
        fkeys3(INTEGR) = false;
        fkeys1(SINGL1) = kmeth;
        const bool hazen_williams = kmeth == as_word(SegmentMethodKey::HazenWilliams);
        s.effcy = given_or(*a.EFFCY, hazen_williams ? entry_default::HAZEN_WILLIAMS_C : entry_default::EFFICIENCY);
    }
    return s;
}

// 4. The diagnostic level of the block, lowered when warnings are not to be reported; returns
// the level it had, which the exit restores.
int64_t lower_diagnostic_level(const EntryArgs& a) {
    auto rec = kdg::record(a.KDGREC);
    const int64_t level_entry = rec(kdg::LEVEL);
    if (*a.KREPRT == 0) rec(kdg::LEVEL) = std::max<int64_t>(lowered_level(rec(kdg::LEVEL), 3), 3);
    return level_entry;
}

// 5. Property model: the tables when the host asks for them (steps 7-9 build or reload them, or
// give them up for rigorous flashes), otherwise rigorous flashes.
void choose_property_model(const EntryArgs& a) {
    fkeys2(IMODEL) = *a.KTABLE == TABLE_BUILD || *a.KTABLE == TABLE_RELOAD ? MODEL_TABLES : MODEL_RIGOROUS;
}

// 6. Single-component test of the known stream (not with a reloaded table): a fluid with fewer
// than two components above the trace flow is a single component, which runs as one phase
// without the thermal option.
void test_single_component(const EntryArgs& a, double* known) {
    if (*a.KTABLE == TABLE_RELOAD) return;
    if (*a.NPHASE == 1) {
        fkeys2(KSING) = 0;
        return;
    }
    const int64_t nc = host::ncomp();
    const double trace_flow = host::rglob(host::RTRACE);
    int64_t found = 0;
    for (int64_t i = 1; i <= nc && found < 2; ++i) {
        if (known[i - 1] >= trace_flow) ++found;
    }
    if (found >= 2) {
        fkeys2(KSING) = 0;
    } else {
        fkeys2(KSING) = 1;
        if (*a.KTHERM == 0) force_one_phase(a, known, 2);
    }
}

// 7-9. The property table: built by host flashes on the host's grid and saved in host workspace,
// or reloaded from there (a reloaded pure fluid runs as one phase without the thermal option);
// then loaded into the table blocks.
void property_table(const EntryArgs& a, const EntryFlash& flash, double* known) {
    EntryTable table;
    const TableOutcome t = prepare_property_table(a, flash.fltol, flash.level1, flash.level2, table);
    if (t.reloaded_single_component && *a.KTHERM == 0) force_one_phase(a, known, 4);
    load_property_table(a, table);
}

// 10.1-10.5. The block status set aside, the method keys, direction and thermal option into the
// shared state; returns the relative roughness.
double start_segment(const EntryArgs& a) {
    auto rec = kdg::record(a.KDGREC);
    *a.ISTAT = rec(kdg::STATUS);
    *a.IERR = ERR_NONE;
    rec(kdg::STATUS) = kdg::NOTHING;
    if (!host::is_missing(*a.HLDKEY)) fkeys1(HLDKEY) = *a.HLDKEY;
    if (!host::is_missing(*a.DPMKEY)) fkeys1(DPMKEY) = *a.DPMKEY;
    fkeys1(IDIR) = *a.IDIR;
    fkeys3(THERML) = *a.KTHERM != 0;
    fkeys3(ANNULS) = *a.DIAMO > host::rglob(host::RSMALL);
    return given_or(*a.ROUGH, entry_default::ROUGHNESS) / *a.DIAM;
}

// A known end at or above the sonic velocity is where the flow chokes: kept with the choke of
// the host ODE integration, for an application to show (position, state, both velocities).
void note_sonic_known_end(const EntryArgs& a, double v, double c) {
    auto s = host::stream(a.SVIN);
    HostOdeSummary& sum = integration_state().ode;
    sum = HostOdeSummary{};
    sum.choked = sum.choked_at_known_end = true;
    sum.length = *a.PLEN / units::M_PER_FT;
    sum.choke_x = *a.IDIR == -1 ? sum.length : 0.0;
    sum.choke_mach = c > 0.0 ? v / c : host::real_missing();
    sum.choke_sonic = c / units::M_PER_FT;
    std::fill(std::begin(sum.choke_row), std::end(sum.choke_row), host::real_missing());
    sum.choke_row[PRF_TEMP - 1] = s(host::sv::TEMP);
    sum.choke_row[PRF_PRES - 1] = s(host::sv::PRES);
    sum.choke_row[PRF_DENS - 1] = s(host::sv::DENS);
    sum.choke_row[PRF_VMIX - 1] = v;
}

// 11. Sonic check of the known stream SVIN: false, with the message when warnings are reported,
// when the stream velocity is not below the sonic velocity.
bool below_sonic_velocity(const EntryArgs& a) {
    auto s = host::stream(a.SVIN);
    const double beta = KRN_STWKWK[host::FBETA - 1].r, beta1 = KRN_STWKWK[host::FBETA1 - 1].r;
    const double c = PIPSON(s(host::sv::TEMP), s(host::sv::PRES), last_flash_phases(), kdg::record(a.KDGREC)(kdg::LEVEL2),
                            RUN_KBASE, a.KOPSET, beta, beta1, *a.NPHASE, s(host::sv::MW), a.KDGREC, *a.KSONIC,
                            a.KDGREC);
    const double area = *a.DIAMO > host::rglob(host::RSMALL)
                            ? 0.7853975f * std::fabs(*a.DIAMO * *a.DIAMO - *a.DIAM * *a.DIAM)
                            : 0.7853975f * *a.DIAM * *a.DIAM;
    const double v = s(host::sv::TOTAL) * s(host::sv::MW) / (area * s(host::sv::DENS));
    if (c > v) return true;
    note_sonic_known_end(a, v, c);
    if (*a.KREPRT == 1) {
        report("PIPCAL", 2, 1, &KRN_GLOBAL[host::MSGLEVEL - 1], [&](MessageLines& m) {
            m.line("STREAM VELOCITY EXCEEDS SONIC VELOCITY.");
            m.line("PIPELINE CALCULATIONS WILL BE BYPASSED.");
            m.line("STREAM VELOCITY=", fmt::pd(v, 14, 6), " M/SEC  SONIC VELOCITY=", fmt::pd(c, 14, 6));
        });
    }
    return false;
}

// 13. The states at both ends and the driver's outputs, which the driver's arguments point to;
// the copies of the entry's arguments that the driver converts in place.
struct SegmentValues {
    double tin, pin, tout, pout;  // K, Pa
    double mdot;                  // kg/s
    double hin, hout;             // J/kg
    double& hltotl;               // liquid volume held in the segment, m3
    double regime = 0.0, dpfric = 0.0, dpacc = 0.0, vin = 0.0, vout = 0.0;
    double relruf, dmax = 0.0;
    double tambi, tambo, qadd, uhtc, diam, diamo, plen, angle, angreg;
    int64_t kctl = 1;             // property-call control word
    int64_t kfitm = 0, kfitt = 0; // no fittings
    int64_t one_a = 1, one_b = 1;
};

SegmentValues end_states(const EntryArgs& a, double relruf) {
    auto in = host::stream(a.SVIN);
    auto out = host::stream(a.SVOUT);
    const double mdot = STV_TOTMAS(a.SVIN, a.DESC1, a.DESC2, a.DESC3);
    const double hin = STV_TOTENT(a.SVIN, a.DESC1, a.DESC2, a.DESC3) / mdot;
    const double hout = STV_TOTENT(a.SVOUT, a.DESC1, a.DESC2, a.DESC3) / mdot;
    // The liquid volume held in the segment goes to the host's stream work block beside the
    // holdup, where the host can read it.
    double& hltotl = host::stwork_r(host::stw::HLVSLOT);
    hltotl = 0.0;
    *a.DPELEV = 0.0;
    return SegmentValues{.tin = in(host::sv::TEMP), .pin = in(host::sv::PRES), .tout = out(host::sv::TEMP),
                         .pout = out(host::sv::PRES), .mdot = mdot, .hin = hin, .hout = hout, .hltotl = hltotl,
                         .relruf = relruf, .tambi = *a.TAMBI, .tambo = *a.TAMBO, .qadd = *a.QADD, .uhtc = *a.UHTC,
                         .diam = *a.DIAM, .diamo = *a.DIAMO, .plen = *a.PLEN, .angle = *a.ANGLE,
                         .angreg = *a.ANGREG};
}

// 14. The driver's 108 arguments: the end states, the settings, and the entry's arguments
// handed on unchanged (the table of the segment entry gives the numbers).
DriverArgs driver_args(const EntryArgs& a, EntrySettings& s, SegmentValues& v) {
    const bool outlet_known = *a.IDIR == -1;
    DriverArgs d{};
    d.PIN = &v.pin;
    d.TIN = outlet_known ? a.TCALC : &v.tin;
    d.HIN = &v.hin;
    d.TAMBIN = &v.tambi;
    d.POUT = &v.pout;
    d.TOUT = outlet_known ? &v.tout : a.TCALC;
    d.HOUT = &v.hout;
    d.TAMBOT = &v.tambo;
    d.QADD = &v.qadd;
    d.U = &v.uhtc;
    d.MDOT = &v.mdot;
    d.ID = &v.diam;
    d.OD = &v.diamo;
    d.RELRUF = &v.relruf;
    d.LENGTH = &v.plen;
    d.DMAX = &v.dmax;
    d.DTHETA = &v.angle;
    d.EFFCY = &s.effcy;
    d.HL = &host::stwork_r(host::stw::HLSLOT);
    d.HLTOTL = &v.hltotl;
    d.REGIME = &v.regime;
    d.DPFRIC = &v.dpfric;
    d.DPELEV = a.DPELEV;
    d.DPACC = &v.dpacc;
    d.VIN = &v.vin;
    d.VOUT = &v.vout;
    d.IERROR = a.IERR;
    d.SV = outlet_known ? a.SVIN : a.SVOUT;
    d.DESC1 = a.DESC1;
    d.DESC2 = a.DESC2;
    d.DESC3 = a.DESC3;
    d.KOPSET = a.KOPSET;
    d.NPHASE = a.NPHASE;
    d.KPHASE = a.KPHASE;
    d.MAXIT = a.MAXIT;
    d.FLTOL = &s.fltol;
    d.KCTL = &v.kctl;
    d.KDGREC = a.KDGREC;
    d.HCTX = a.HCTX;
    d.KINTEG = &s.kinteg;
    d.ODEOPT = &s.odeopt;
    d.ODETOL = &s.odetol;
    d.ODEFAC = &s.odefac;
    d.A44 = a.W4;
    d.A45 = a.W3;
    // 46-49 the arrays of the user holdup routine, 50-53 those of the user friction routine.
    d.A46 = a.W77[0];
    d.A47 = a.W77[1];
    d.A48 = a.W77[2];
    d.A49 = a.W77[3];
    d.A50 = a.W77[4];
    d.A51 = a.W77[5];
    d.A52 = a.W77[6];
    d.A53 = a.W77[7];
    d.A54 = a.W5;
    d.KREPRT = a.KREPRT;
    d.QPROF = a.QPROF;
    d.XPROF = a.XPROF;
    d.NPROF = a.NPROF;
    d.KCHOKE = a.KCHOKE;
    d.LRESLT = a.LRESLT;
    // 61-64 and 65-68: their work arrays.
    d.A61 = a.W85[0];
    d.A62 = a.W85[1];
    d.A63 = a.W85[2];
    d.A64 = a.W85[3];
    d.A65 = a.W85[4];
    d.A66 = a.W85[5];
    d.A67 = a.W85[6];
    d.A68 = a.W85[7];
    d.A69 = a.W46;
    d.A70 = a.W47;
    d.KSONIC = a.KSONIC;
    d.STPMAX = a.STPMAX;
    d.NPOINTS = a.NPOINTS;
    static_assert(std::size(EntryArgs{}.PROF) == std::size(DriverArgs{}.PROF));
    std::copy(std::begin(a.PROF), std::end(a.PROF), d.PROF);
    d.CEROS = &s.ceros;
    d.DPTOL = a.DPTOL;
    d.SRP1 = a.SRP1;
    d.SRP2 = a.SRP2;
    d.ANGREG = &v.angreg;
    d.A96 = a.W104;
    d.A97 = a.W105;
    d.A98 = a.W106;
    d.PODE = a.PODE;
    d.TODE = a.TODE;
    d.HODE = a.HODE;
    d.A102 = a.W110;
    d.KFITM = &v.kfitm;
    d.KFITT = &v.kfitt;
    d.FITI = reinterpret_cast<int64_t*>(a.WKIN1);
    d.A106 = reinterpret_cast<PIP_WORD*>(&v.one_a);
    d.FITR = a.WKIN2;
    d.A108 = reinterpret_cast<PIP_WORD*>(&v.one_b);
    return d;
}

// 15. End results when the driver succeeded (or the host asked for the results of a stopped
// host ODE integration without a profile).
bool results_wanted(const EntryArgs& a) {
    return *a.IERR == ERR_NONE || (!host::is_missing(*a.PODE) && *a.NPROF == 0);
}

// 15.1. The end results of both ends into RESULT, and the velocity-range warning.
void store_end_results(const EntryArgs& a, const EntrySettings& s, SegmentValues& v, const char* task) {
    int64_t flags[4] = {0, 0, 0, 0};
    double vs[4] = {0, 0, 0, 0};  // liquid and gas superficial velocities, inlet then outlet
    int64_t reg = 0;
    FlashContext ctx{a.SVIN, a.DESC1, a.DESC2, a.DESC3, a.KOPSET, a.NPHASE, a.KPHASE, a.MAXIT,
                     a.FLTOL, nullptr, &v.kctl, a.KDGREC, a.HCTX, nullptr, nullptr, nullptr};
    const EndState in_end{v.pin, v.tin, v.hin, task, v.mdot, *a.DIAM, *a.DIAMO, *a.ANGREG};
    PIPSTO(in_end, reg, ctx, true, *a.KSTORE, a.RESULT, s.ceros, flags[0], flags[1], vs[0], vs[1]);
    ctx.stream = a.SVOUT;
    const EndState out_end{v.pout, v.tout, v.hout, task, v.mdot, *a.DIAM, *a.DIAMO, *a.ANGREG};
    PIPSTO(out_end, reg, ctx, true, *a.KSTORE, a.RESULT + 6, s.ceros, flags[2], flags[3], vs[2], vs[3]);
    if (*a.KREPRT == 1 && (flags[0] || flags[1] || flags[2] || flags[3])) {
        if (*a.ISTAT == kdg::NOTHING) *a.ISTAT = kdg::VELOCITY_OUTSIDE_MAP;
        report("PIPCAL", 3, 5, a.KDGREC, [&](MessageLines& m) {
            m.line("FLUID VELOCITY IS OUT OF RANGE TO CALCULATE FLOW ", "REGIME.");
            m.line("GAS SUPERFICIAL VELOCITY MUST BE BETWEEN .05 AND 500 ", "M/SEC.");
            m.line("LIQUID SUPERFICIAL VELOCITY MUST BE BETWEEN .005 AND ", "50 M/SEC.");
            m.line("GAS INLET SUPERFICIAL VELOCITY =     ", fmt::pd(vs[1], 16, 6), " M/SEC");
            m.line("LIQUID INLET SUPERFICIAL VELOCITY =  ", fmt::pd(vs[0], 16, 6), " M/SEC");
            m.line("GAS OUTLET SUPERFICIAL VELOCITY =    ", fmt::pd(vs[3], 16, 6), " M/SEC");
            m.line("LIQUID OUTLET SUPERFICIAL VELOCITY = ", fmt::pd(vs[2], 16, 6), " M/SEC");
        });
    }
    a.RESULT[12] = v.dpfric;
    a.RESULT[13] = *a.DPELEV;
    a.RESULT[14] = v.dpacc;
    a.RESULT[15] = v.dpfric + *a.DPELEV + v.dpacc;
}

// 15.2. The calculated end written back into its stream vector and flashed there.
void write_calculated_end(const EntryArgs& a, const SegmentValues& v, const EntryFlash& flash) {
    const bool outlet_known = *a.IDIR == -1;
    double* calc = outlet_known ? a.SVIN : a.SVOUT;
    const double p_calc = outlet_known ? v.pin : v.pout;
    const double h_calc = outlet_known ? v.hin : v.hout;
    STV_SETT(calc, a.DESC1, a.DESC2, a.DESC3, a.TCALC);
    STV_SETP(calc, a.DESC1, a.DESC2, a.DESC3, &p_calc);
    STV_SETH(calc, a.DESC1, a.DESC2, a.DESC3, &h_calc);
    if (*a.KTHERM != 0) flash.run(calc, 1, 0.0, 0.0, *a.TCALC, *a.KWSOUT, a.WKOUT1, a.WKOUT2);
    else flash.run(calc, 2, *a.TCALC, 0.0, host::real_missing(), *a.KWSOUT, a.WKOUT1, a.WKOUT2);
}

// 16. Exit: the diagnostic level and the status cell restored, the error code mapped to the
// host status.
void finish(const EntryArgs& a, int64_t level_entry) {
    auto rec = kdg::record(a.KDGREC);
    rec(kdg::LEVEL) = level_entry;
    const int64_t left = rec(kdg::STATUS);
    rec(kdg::STATUS) = *a.ISTAT;
    *a.ISTAT = entry_status(*a.IERR, left);
}

}  // namespace

int64_t entry_status(int64_t ierr, int64_t left) {
    if (ierr > 0) return -ierr;
    if (ierr == ERR_INTERRUPTED) return kdg::INTERRUPTED;
    if (ierr == 0) return left;
    return ierr - 100;
}

void PIPCAL(const EntryArgs& a) {
    const bool outlet_known = *a.IDIR == -1;
    reset_shared_state(a);
    EntrySettings s = settings_from(a);
    const int64_t level_entry = lower_diagnostic_level(a);
    const auto rec = kdg::record(a.KDGREC);
    const EntryFlash flash{a, rec(kdg::LEVEL), rec(kdg::LEVEL2), s.fltol};
    choose_property_model(a);
    test_single_component(a, outlet_known ? a.SVOUT : a.SVIN);
    property_table(a, flash, outlet_known ? a.SVOUT : a.SVIN);

    // 10. Segment set-up: SVIN always holds the known end, flashed.
    const double relruf = start_segment(a);
    const char* task = fkeys3(THERML) ? "PH" : "PT";
    if (outlet_known) copy_stream(a.SVIN, a.SVOUT, *a.NSVEC);
    flash.run(a.SVIN, 1, 0.0, 0.0, host::stream(a.SVIN)(host::sv::TEMP), *a.KWSIN, a.WKIN1, a.WKIN2);

    if (*a.KCHOKE == 0 && !below_sonic_velocity(a)) {
        *a.IERR = ERR_SONIC;
        finish(a, level_entry);
        return;
    }

    // 12-14. Both ends, the driver, the calculated end's temperature.
    if (!outlet_known) copy_stream(a.SVOUT, a.SVIN, *a.NSVEC);
    SegmentValues v = end_states(a, relruf);
    PIPUFT(driver_args(a, s, v));
    if (outlet_known) v.tin = *a.TCALC;
    else v.tout = *a.TCALC;

    if (results_wanted(a)) {
        if (*a.KSTORE == 1) store_end_results(a, s, v, task);
        write_calculated_end(a, v, flash);
    }
    finish(a, level_entry);
}

}  // namespace pip
