// Property monitors of the reference host: viscosities and surface tension by the transport
// methods of refhost/thermo/transport.h at the phase density of the equation of state, molar
// volumes and the temperature derivatives of the sonic velocity from the equation of state.
#include <cmath>
#include <cstring>

#include "host/props.h"
#include "refhost/kernel/faults.h"
#include "refhost/services/state.h"
#include "refhost/thermo/transport.h"

namespace refhost::services {
namespace {

constexpr int64_t kOk = 0, kBadComposition = 1, kBadCode = 2, kBadState = 3, kNoValue = 4;

// A packed phase composition expanded over the fluid's components.
struct PhaseComposition {
    int n = 0;                                   // packed entries
    const thermo::Component* comps[kMaxNc];      // their components
    double x[kMaxNc];                            // packed fractions, normalised
    double full[kMaxNc];                         // over all components of the fluid, normalised
};

int64_t unpack(const Fluid& f, const double* X, const int64_t* N, const int64_t* IDX,
               PhaseComposition& p) {
    if (!X || !N || !IDX || *N < 1 || *N > f.nc) return kBadComposition;
    p.n = static_cast<int>(*N);
    for (int i = 0; i < f.nc; ++i) p.full[i] = 0.0;
    double sum = 0.0;
    for (int k = 0; k < p.n; ++k) {
        const int64_t c = IDX[k];
        const double v = X[k];
        if (c < 1 || c > f.nc || !std::isfinite(v) || v < 0.0) return kBadComposition;
        p.comps[k] = &f.mix->component(static_cast<int>(c - 1));
        p.full[c - 1] += v;
        sum += v;
    }
    if (!(sum > 0.0)) return kBadComposition;
    for (int k = 0; k < p.n; ++k) p.x[k] = X[k] / sum;
    for (int i = 0; i < f.nc; ++i) p.full[i] /= sum;
    return kOk;
}

bool all_zero(const double* y, int n) {
    for (int k = 0; k < n; ++k)
        if (y[k] != 0.0) return false;
    return true;
}

bool usable_state(const double* T, const double* P) {
    return T && P && std::isfinite(*T) && std::isfinite(*P) && *T > 0.0 && *P > 0.0;
}

bool usable_code(const int64_t* k) { return k && *k >= 1 && *k <= 4; }

// KOPSET word 1 asks for the water correlations.
bool water_method(const int64_t* kopset) { return kopset && kopset[0] == 2; }

// Runs a monitor: checks, a failure of the fault plan, then body(fluid, composition) giving a
// status; on any non-zero status the outputs are 0.
template <class Body>
int64_t monitor(const double* T, const double* P, const double* X, const int64_t* N,
             const int64_t* IDX, const int64_t* KCALC, int64_t* IERR, Body&& body) {
    int64_t err = kOk;
    PhaseComposition p;
    const Fluid* f = active_fluid();
    if (!f) err = kBadComposition;
    else if (!usable_code(KCALC)) err = kBadCode;
    else if (!usable_state(T, P)) err = kBadState;
    else err = unpack(*f, X, N, IDX, p);
    if (err == kOk && faults::armed()) err = faults::fail(faults::Service::Property);
    if (err == kOk) err = body(*f, p);
    if (IERR) *IERR = err;
    return err;
}

// A one-component composition of the fluid's water, for the water correlations.
bool pure_water(const Fluid& f, PhaseComposition& w) {
    const int iw = f.mix->water_index();
    if (iw < 0) return false;
    w.n = 1;
    w.comps[0] = &f.mix->component(iw);
    w.x[0] = 1.0;
    for (int i = 0; i < f.nc; ++i) w.full[i] = i == iw ? 1.0 : 0.0;
    return true;
}

bool same_bits(const double* a, const double* b, int n) { return std::memcmp(a, b, sizeof(double) * n) == 0; }

// One phase of the fluid by the equation of state, or a kept state calculated from exactly the
// same inputs: the viscosity and the sonic velocity of one point both ask for its vapour.
bool state_of(const Fluid& f, const double* full, double T, double P, thermo::Phase root,
              thermo::PhaseState& out) {
    HostState& s = state();
    for (const KeptPhaseState& k : s.phases) {
        if (k.used && k.generation == f.generation && k.root == root && same_bits(&k.T, &T, 1) &&
            same_bits(&k.P, &P, 1) && same_bits(k.x, full, f.nc)) {
            out = k.state;
            ++s.phase_repeats;
            return true;
        }
    }
    if (!thermo::phase_state(*f.mix, full, T, P, root, out, nullptr)) return false;
    KeptPhaseState& k = s.phases[s.next_phase];
    s.next_phase = (s.next_phase + 1) % kKeptPhaseStates;
    k.used = true;
    k.generation = f.generation;
    k.root = root;
    k.T = T;
    k.P = P;
    std::memcpy(k.x, full, sizeof(double) * f.nc);
    k.state = out;
    return true;
}

int64_t finite_result(double v, double* out) {
    if (!std::isfinite(v) || v < 0.0) {
        *out = 0.0;
        return kNoValue;
    }
    *out = v;
    return kOk;
}

// Volume, enthalpy and their temperature derivatives of one phase.
void thermal_monitor(thermo::Phase root, const double* T, const double* P, const double* X,
                     const int64_t* N, const int64_t* IDX, const int64_t* KCALCV,
                     const int64_t* KCALCH, double* V, double* H, double* DHDT, double* DVDT,
                     int64_t* IERR) {
    double v = 0.0, h = 0.0, cp = 0.0, dvdt = 0.0;
    const int64_t err = monitor(T, P, X, N, IDX, KCALCV, IERR, [&](const Fluid& f, PhaseComposition& p) -> int64_t {
        if (!usable_code(KCALCH)) return kBadCode;
        const bool vapour = root == thermo::Phase::Vapour;
        thermo::PhaseState ps;
        if (!state_of(f, p.full, *T, *P, root, ps)) return kNoValue;
        v = ps.v;
        dvdt = ps.dvdt;
        h = ps.h;
        cp = ps.cp;
        if (vapour && *KCALCV == pip::host::CALC_IDEAL) {
            v = thermo::kGasConstant * *T / *P;
            dvdt = thermo::kGasConstant / *P;
        }
        if (vapour && *KCALCH == pip::host::CALC_IDEAL) {
            // The ideal gas: the enthalpy at the lowest pressure of the thermodynamics, where
            // the departure vanishes, and the ideal-gas heat capacity.
            thermo::PhaseState ig;
            if (!state_of(f, p.full, *T, thermo::kPressureMin, root, ig)) return kNoValue;
            h = ig.h;
            cp = thermo::ideal_gas_cp(*f.mix, p.full, *T);
        }
        if (!std::isfinite(v) || !std::isfinite(h) || !std::isfinite(cp) || !std::isfinite(dvdt))
            return kNoValue;
        return kOk;
    });
    const bool ok = err == kOk;
    if (V) *V = ok ? v : 0.0;
    if (H) *H = ok ? h : 0.0;
    if (DHDT) *DHDT = ok ? cp : 0.0;
    if (DVDT) *DVDT = ok ? dvdt : 0.0;
}

void volume_monitor(thermo::Phase root, const double* T, const double* P, const double* X,
                    const int64_t* N, const int64_t* IDX, const int64_t* KCALC, double* V,
                    int64_t* IERR) {
    double v = 0.0;
    const int64_t err = monitor(T, P, X, N, IDX, KCALC, IERR, [&](const Fluid& f, PhaseComposition& p) -> int64_t {
        if (root == thermo::Phase::Vapour && *KCALC == pip::host::CALC_IDEAL) {
            v = thermo::kGasConstant * *T / *P;
            return kOk;
        }
        thermo::PhaseState ps;
        if (!state_of(f, p.full, *T, *P, root, ps)) return kNoValue;
        return finite_result(ps.v, &v);
    });
    if (V) *V = err != kOk ? 0.0 : v;
}

}  // namespace
}  // namespace refhost::services

using namespace refhost::services;
namespace thermo = refhost::thermo;

extern "C" {

void TPM_VISCV(const double* T, const double* P, const double* X, const int64_t* N,
               const int64_t* IDX, const int64_t* KOPSET, const int64_t* KCALC, const int64_t*,
               double* VISC, int64_t* IERR) {
    double mu = 0.0;
    const int64_t err = monitor(T, P, X, N, IDX, KCALC, IERR, [&](const Fluid& f, PhaseComposition& p) -> int64_t {
        PhaseComposition w;
        PhaseComposition& c = water_method(KOPSET) && pure_water(f, w) ? w : p;
        double density = 0.0;  // kmol/m3
        if (*KCALC == pip::host::CALC_IDEAL) {
            density = *P / (thermo::kGasConstant * *T);
        } else {
            thermo::PhaseState ps;
            if (!state_of(f, c.full, *T, *P, thermo::Phase::Vapour, ps)) return kNoValue;
            density = 1.0 / ps.v;
        }
        return finite_result(thermo::vapour_viscosity(c.comps, c.x, c.n, *T, density), &mu);
    });
    if (VISC) *VISC = err != kOk ? 0.0 : mu;
}

void TPM_VISCL(const double* T, const double* P, const double* X, const int64_t* N,
               const int64_t* IDX, const int64_t* KOPSET, const int64_t* KCALC, const int64_t*,
               double* VISC, int64_t* IERR) {
    double mu = 0.0;
    const int64_t err = monitor(T, P, X, N, IDX, KCALC, IERR, [&](const Fluid& f, PhaseComposition& p) -> int64_t {
        PhaseComposition w;
        PhaseComposition& c = water_method(KOPSET) && pure_water(f, w) ? w : p;
        thermo::PhaseState ps;
        if (!state_of(f, c.full, *T, *P, thermo::Phase::Liquid, ps)) return kNoValue;
        return finite_result(thermo::liquid_viscosity(c.comps, c.x, c.n, *T, *P, 1.0 / ps.v), &mu);
    });
    if (VISC) *VISC = err != kOk ? 0.0 : mu;
}

void TPM_SRFTNY(const double* T, const double* P, const double* X, const double* Y,
                const int64_t* N, const int64_t* IDX, const int64_t* KOPSET,
                const int64_t* KCALC, const int64_t*, double* SIGMA, int64_t* IERR) {
    double sigma = 0.0;
    const int64_t err = monitor(T, P, X, N, IDX, KCALC, IERR, [&](const Fluid& f, PhaseComposition& p) -> int64_t {
        if (water_method(KOPSET) && f.mix->water_index() >= 0)
            return finite_result(thermo::water_surface_tension(*T), &sigma);
        thermo::PhaseState liq;
        if (!state_of(f, p.full, *T, *P, thermo::Phase::Liquid, liq)) return kNoValue;
        double y[kMaxNc] = {};
        double rho_v = 0.0;
        if (Y && !all_zero(Y, p.n)) {
            PhaseComposition vap;
            if (unpack(f, Y, N, IDX, vap) != kOk) return kBadComposition;
            thermo::PhaseState ps;
            if (!state_of(f, vap.full, *T, *P, thermo::Phase::Vapour, ps)) return kNoValue;
            rho_v = 1.0 / ps.v;
            for (int k = 0; k < p.n; ++k) y[k] = vap.x[k];
        }
        return finite_result(thermo::surface_tension(p.comps, p.x, y, p.n, 1.0 / liq.v, rho_v, *T),
                             &sigma);
    });
    if (SIGMA) *SIGMA = err != kOk ? 0.0 : sigma;
}

void TPM_VOLV(const double* T, const double* P, const double* X, const int64_t* N,
              const int64_t* IDX, const int64_t*, const int64_t* KCALC, const int64_t*, double* V,
              int64_t* IERR) {
    volume_monitor(thermo::Phase::Vapour, T, P, X, N, IDX, KCALC, V, IERR);
}

void TPM_VOLL(const double* T, const double* P, const double* X, const int64_t* N,
              const int64_t* IDX, const int64_t*, const int64_t* KCALC, const int64_t*, double* V,
              int64_t* IERR) {
    volume_monitor(thermo::Phase::Liquid, T, P, X, N, IDX, KCALC, V, IERR);
}

void TPM_VMTHRM(const double* T, const double* P, const double* X, const int64_t* N,
                const int64_t* IDX, const int64_t*, const int64_t* KCALCV, const int64_t* KCALCH,
                const int64_t*, double* V, double* H, double* DHDT, double* DVDT, int64_t* IERR) {
    thermal_monitor(thermo::Phase::Vapour, T, P, X, N, IDX, KCALCV, KCALCH, V, H, DHDT, DVDT, IERR);
}

void TPM_LMTHMY(const double* T, const double* P, const double* X, const int64_t* N,
                const int64_t* IDX, const int64_t*, const int64_t* KCALCV, const int64_t* KCALCH,
                const int64_t*, double* V, double* H, double* DHDT, double* DVDT, int64_t* IERR) {
    thermal_monitor(thermo::Phase::Liquid, T, P, X, N, IDX, KCALCV, KCALCH, V, H, DHDT, DVDT, IERR);
}

}  // extern "C"
