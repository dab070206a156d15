// Phase viscosities and surface tension: the Chung et al. dense-fluid viscosity, the
// Lohrenz-Bray-Clark viscosity, the parachor surface tension, and the phase routines that
// combine them with the water correlations.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "refhost/thermo/transport.h"
#include "refhost/thermo/transport_internal.h"

namespace refhost::thermo {

namespace {

using transport_internal::components_usable;
using transport_internal::critical_volume;
using transport_internal::finite_nonnegative;
using transport_internal::finite_or_zero;
using transport_internal::finite_positive;
using transport_internal::is_water;
using transport_internal::normalise;
using transport_internal::split_water;
using transport_internal::TC_WATER;

constexpr int NMAX = kTransportMaxComponents;
constexpr double P_ATM = 101325.0;  // Pa

// ---- Chung, Ajlan, Lee and Starling (1988) -------------------------------------------------

// Table II of Chung et al. (1988): E_i = a_i + b_i omega + c_i mu_r^4 + d_i kappa.
constexpr double CHUNG_E[10][4] = {
    {6.32402, 50.41190, -51.68010, 1189.02000},
    {0.0012102, -0.0011536, -0.0062571, 0.037283},
    {5.28346, 254.20900, -168.48100, 3898.27000},
    {6.62263, 38.09570, -8.46414, 31.41780},
    {19.74540, 7.63034, -14.35440, 31.52670},
    {-1.89992, -12.53670, 4.98529, -18.15070},
    {24.27450, 3.44945, -11.29130, 69.34660},
    {0.79716, 1.11764, 0.012348, -4.11661},
    {-0.23816, 0.067695, -0.81630, 4.02528},
    {0.068629, 0.34793, 0.59256, -0.72663},
};

// The packing parameter y = rho Vc / 6 is held below this. G1 = (1 - y/2)/(1 - y)^3 is
// singular at y = 1; real liquids stay below about 0.5.
constexpr double CHUNG_Y_MAX = 0.95;

// Pseudo-component of the Chung mixing rules.
struct ChungFluid {
    double tc;     // K
    double vc;     // cm3/mol
    double mw;     // kg/kmol
    double omega;
    double mu_r;   // reduced dipole moment
    double kappa;  // association factor
};

// Mixing rules of Chung et al. (1988): sigma_i = 0.809 Vc_i^(1/3) (angstrom, Vc in cm3/mol),
// epsilon_i/k = Tc_i / 1.2593, geometric combining rules for sigma, epsilon and kappa,
// arithmetic for omega, M_ij = 2 M_i M_j / (M_i + M_j). A pure component reproduces itself.
ChungFluid chung_mixture(const Component* const* comps, const double* y, int n) {
    // Per component: sqrt(sigma), sqrt(epsilon/k), sqrt(kappa), dipole^2, omega.
    double rs[NMAX], re[NMAX], rk[NMAX], d2[NMAX], om[NMAX];
    for (int i = 0; i < n; ++i) {
        const Component& c = *comps[i];
        rs[i] = std::sqrt(0.809 * std::cbrt(critical_volume(c) * 1000.0));
        re[i] = std::sqrt(c.tc / 1.2593);
        rk[i] = std::sqrt(std::max(0.0, finite_or_zero(c.kappa)));
        const double d = finite_or_zero(c.dipole);
        d2[i] = d * d;
        om[i] = finite_or_zero(c.omega);
    }
    double s3 = 0.0, e = 0.0, w = 0.0, m = 0.0, mu4 = 0.0, kap = 0.0;
    for (int i = 0; i < n; ++i) {
        if (y[i] <= 0.0) continue;
        const double mi = comps[i]->mw;
        for (int j = 0; j < n; ++j) {
            if (y[j] <= 0.0) continue;
            const double mj = comps[j]->mw;
            const double yy = y[i] * y[j];
            const double sij = rs[i] * rs[j];
            const double sij2 = sij * sij;
            const double sij3 = sij2 * sij;
            const double eij = re[i] * re[j];
            s3 += yy * sij3;
            e += yy * eij * sij3;
            w += yy * 0.5 * (om[i] + om[j]) * sij3;
            m += yy * eij * sij2 * std::sqrt(2.0 * mi * mj / (mi + mj));
            mu4 += yy * d2[i] * d2[j] / sij3;
            kap += yy * rk[i] * rk[j];
        }
    }
    const double sm = std::cbrt(s3);
    const double em = e / s3;
    const double mm = m / (em * sm * sm);
    ChungFluid f;
    f.tc = 1.2593 * em;
    f.vc = std::pow(sm / 0.809, 3.0);
    f.mw = mm * mm;
    f.omega = w / s3;
    f.mu_r = 131.3 * std::sqrt(std::sqrt(mu4 * s3)) / std::sqrt(f.vc * f.tc);
    f.kappa = kap;
    return f;
}

// Chung et al. (1988) viscosity of a (pseudo-)component at T (K) and molar density
// rho (kmol/m3), Pa s:
//   eta = 36.344 sqrt(M Tc) / Vc^(2/3) * eta*        (micropoise)
//   eta* = sqrt(T*) / Omega_v * Fc (1/G2 + E6 y) + eta**,  T* = 1.2593 T/Tc, y = rho Vc / 6,
// with the Neufeld et al. (1972) collision integral Omega_v and Fc = 1 - 0.2756 omega
// + 0.059035 mu_r^4 + kappa. At y = 0 it is the dilute-gas value.
double chung_fluid_viscosity(const ChungFluid& f, double T, double rho) {
    const double tstar = 1.2593 * T / f.tc;
    const double omega_v = 1.16145 * std::pow(tstar, -0.14874) +
                           0.52487 * std::exp(-0.77320 * tstar) +
                           2.16178 * std::exp(-2.43787 * tstar);
    const double mur4 = std::pow(f.mu_r, 4.0);
    const double fc = 1.0 - 0.2756 * f.omega + 0.059035 * mur4 + f.kappa;
    double ev[10];
    for (int i = 0; i < 10; ++i) {
        ev[i] = CHUNG_E[i][0] + CHUNG_E[i][1] * f.omega + CHUNG_E[i][2] * mur4 +
                CHUNG_E[i][3] * f.kappa;
    }
    const double y = std::min(rho * f.vc * 1.0e-3 / 6.0, CHUNG_Y_MAX);  // rho mol/cm3 x Vc
    const double omy = 1.0 - y;
    const double g1 = (1.0 - 0.5 * y) / (omy * omy * omy);
    // (1 - exp(-E4 y)) / y, E4 at y -> 0.
    const double f4 = y > 1e-12 ? -std::expm1(-ev[3] * y) / y : ev[3];
    const double g2 = (ev[0] * f4 + ev[1] * g1 * std::exp(ev[4] * y) + ev[2] * g1) /
                      (ev[0] * ev[3] + ev[1] + ev[2]);
    // The exponent is held finite for temperatures far below the critical (T* < 0.05).
    const double arg = std::min(ev[7] + ev[8] / tstar + ev[9] / (tstar * tstar), 300.0);
    const double eta2 = ev[6] * y * y * g2 * std::exp(arg);
    const double eta1 = std::sqrt(tstar) / omega_v * fc * (1.0 / g2 + ev[5] * y) + eta2;
    const double micropoise = 36.344 * std::sqrt(f.mw * f.tc) / std::pow(f.vc, 2.0 / 3.0) * eta1;
    return std::max(0.0, micropoise * 1.0e-7);
}

bool state_usable(double T, double density) {
    return finite_positive(T) && finite_nonnegative(density);
}

// The mixing rules depend on the composition alone, and a host asks for the viscosity of the
// same phase at point after point of a pipe: the last pseudo-components of this thread are kept
// with everything they are calculated from (the fractions and the component data the rules read,
// to the bit), and a request from exactly those inputs takes its pseudo-component from there.
constexpr int kChungInputs = 9;   // per component: its fraction and the data the rules read
struct KeptChungFluid {
    int n = -1;
    double inputs[NMAX][kChungInputs];
    ChungFluid fluid;
};
constexpr int kKeptChungFluids = 2;   // a mixture and its water, for the water correction

ChungFluid kept_chung_mixture(const Component* const* comps, const double* y, int n) {
    thread_local KeptChungFluid kept[kKeptChungFluids];
    thread_local int next = 0;
    double inputs[NMAX][kChungInputs];
    for (int i = 0; i < n; ++i) {
        const Component& c = *comps[i];
        const double v[kChungInputs] = {y[i], c.tc, c.pc, c.vc, c.zc, c.omega, c.kappa, c.dipole, c.mw};
        std::memcpy(inputs[i], v, sizeof v);
    }
    const size_t bytes = sizeof(inputs[0]) * static_cast<size_t>(n);
    for (const KeptChungFluid& k : kept)
        if (k.n == n && std::memcmp(k.inputs, inputs, bytes) == 0) return k.fluid;
    KeptChungFluid& k = kept[next];
    next = (next + 1) % kKeptChungFluids;
    k.n = n;
    std::memcpy(k.inputs, inputs, bytes);
    k.fluid = chung_mixture(comps, y, n);
    return k.fluid;
}

// Chung viscosity of normalised fractions (inputs already checked).
double chung_checked(const Component* const* comps, const double* y, int n, double T,
                     double rho) {
    return chung_fluid_viscosity(kept_chung_mixture(comps, y, n), T, rho);
}

// Parachor of a component, the n-alkane estimate when the record has none.
double parachor_of(const Component& c) {
    return finite_positive(c.parachor) ? c.parachor : estimated_parachor(c.mw);
}

// Weinaug-Katz sum over normalised x and y (y may be all zero), N/m.
double parachor_checked(const Component* const* comps, const double* x, const double* y, int n,
                        double rho_l, double rho_v) {
    double s = 0.0;
    for (int i = 0; i < n; ++i) {
        s += parachor_of(*comps[i]) * (x[i] * rho_l - y[i] * rho_v);
    }
    s *= 1.0e-3;  // kmol/m3 -> mol/cm3
    if (!(s > 0.0)) return 0.0;
    const double s2 = s * s;
    return s2 * s2 * 1.0e-3;  // dyn/cm -> N/m
}

}  // namespace

double estimated_parachor(double mw) {
    if (!finite_positive(mw)) return 0.0;
    return 40.0 * (mw - 2.016) / 14.027 + 31.0;
}

double chung_viscosity(const Component* const* comps, const double* y, int n, double T,
                       double molar_density) {
    double yn[NMAX];
    if (!components_usable(comps, n) || !state_usable(T, molar_density) ||
        !(normalise(y, n, yn) > 0.0))
        return kTransportBadInput;
    return chung_checked(comps, yn, n, T, molar_density);
}

double vapour_viscosity(const Component* const* comps, const double* y, int n, double T,
                        double molar_density) {
    double yn[NMAX];
    if (!components_usable(comps, n) || !state_usable(T, molar_density) ||
        !(normalise(y, n, yn) > 0.0))
        return kTransportBadInput;
    const double mu = chung_checked(comps, yn, n, T, molar_density);

    // Water correction: the ratio of the IAPWS value to the Chung value of pure water at the
    // same temperature and molar density, raised to the water mole fraction.
    double yw = 0.0;
    const Component* water = nullptr;
    for (int i = 0; i < n; ++i) {
        if (is_water(comps[i]) && yn[i] > 0.0) {
            yw += yn[i];
            if (water == nullptr) water = comps[i];
        }
    }
    if (water == nullptr) return mu;
    const double one = 1.0;
    const double mu_chung_w = chung_checked(&water, &one, 1, T, molar_density);
    const double mu_iapws_w = water_viscosity(T, molar_density * water->mw);
    const double ratio = mu_iapws_w / mu_chung_w;
    if (!(ratio > 0.0) || !std::isfinite(ratio)) return mu;
    return mu * std::pow(ratio, std::min(yw, 1.0));
}

double liquid_viscosity(const Component* const* comps, const double* x, int n, double T,
                        double P, double molar_density) {
    double xn[NMAX], hc[NMAX];
    if (!components_usable(comps, n) || !state_usable(T, molar_density) ||
        !finite_nonnegative(P) || !(normalise(x, n, xn) > 0.0))
        return kTransportBadInput;
    const double w = split_water(comps, xn, n, hc);

    double ln_mu = 0.0;
    if (w < 1.0) {
        const double mu_hc = pedersen_viscosity(comps, hc, n, T, P, true);
        if (!(mu_hc > 0.0)) return kTransportBadInput;
        ln_mu += (1.0 - w) * std::log(mu_hc);
    }
    if (w > 0.0) {
        // Water part at the saturated-liquid density (the pressure effect on the viscosity of
        // liquid water is below 1 % per 10 MPa up to about 370 K); above the critical
        // temperature at the phase density.
        double mw_water = 18.015;
        for (int i = 0; i < n; ++i) {
            if (is_water(comps[i])) {
                mw_water = comps[i]->mw;
                break;
            }
        }
        double rho_w = water_saturated_liquid_density(T);
        if (T >= TC_WATER && molar_density > 0.0) rho_w = molar_density * mw_water;
        const double mu_w = water_viscosity(T, rho_w);
        if (!(mu_w > 0.0)) return kTransportBadInput;
        ln_mu += w * std::log(mu_w);
    }
    return std::exp(ln_mu);
}

double lbc_viscosity(const Component* const* comps, const double* x, int n, double T,
                     double molar_density) {
    double xn[NMAX];
    if (!components_usable(comps, n) || !state_usable(T, molar_density) ||
        !(normalise(x, n, xn) > 0.0))
        return kTransportBadInput;
    // Viscosity-reducing parameter xi = Tc^(1/6) / (M^(1/2) Pc^(2/3)), Tc in K, Pc in atm,
    // which makes the viscosity come out in cP.
    double num = 0.0, den = 0.0, tpc = 0.0, ppc = 0.0, mw = 0.0, vpc = 0.0;
    for (int i = 0; i < n; ++i) {
        if (xn[i] <= 0.0) continue;
        const Component& c = *comps[i];
        const double pc_atm = c.pc / P_ATM;
        const double sqrt_m = std::sqrt(c.mw);
        const double xi = std::pow(c.tc, 1.0 / 6.0) / (sqrt_m * std::pow(pc_atm, 2.0 / 3.0));
        // Stiel and Thodos (1961) dilute-gas viscosity.
        const double tr = T / c.tc;
        const double mu_xi = tr <= 1.5 ? 34.0e-5 * std::pow(tr, 0.94)
                                       : 17.78e-5 * std::pow(4.58 * tr - 1.67, 0.625);
        // Herning and Zipperer (1936) mixing.
        num += xn[i] * mu_xi / xi * sqrt_m;
        den += xn[i] * sqrt_m;
        tpc += xn[i] * c.tc;
        ppc += xn[i] * pc_atm;
        mw += xn[i] * c.mw;
        vpc += xn[i] * critical_volume(c);
    }
    const double mu_dilute = num / den;
    const double xi_m = std::pow(tpc, 1.0 / 6.0) / (std::sqrt(mw) * std::pow(ppc, 2.0 / 3.0));
    // Jossi, Stiel and Thodos (1962):
    // [(mu - mu*) xi + 1e-4]^(1/4) = 0.1023 + 0.023364 rr + 0.058533 rr^2 - 0.040758 rr^3
    //                               + 0.0093324 rr^4.
    const double rr = molar_density * vpc;
    const double poly =
        0.1023 + rr * (0.023364 + rr * (0.058533 + rr * (-0.040758 + rr * 0.0093324)));
    const double p2 = poly * poly;
    const double cp = mu_dilute + (p2 * p2 - 1.0e-4) / xi_m;
    return std::max(0.0, cp * 1.0e-3);
}

double parachor_surface_tension(const Component* const* comps, const double* x,
                                const double* y, int n, double rho_liquid_molar,
                                double rho_vapour_molar) {
    double xn[NMAX], yn[NMAX];
    if (!components_usable(comps, n) || !finite_nonnegative(rho_liquid_molar) ||
        !finite_nonnegative(rho_vapour_molar) || !(normalise(x, n, xn) > 0.0) ||
        normalise(y, n, yn) < 0.0)
        return kTransportBadInput;
    return parachor_checked(comps, xn, yn, n, rho_liquid_molar, rho_vapour_molar);
}

double surface_tension(const Component* const* comps, const double* x, const double* y, int n,
                       double rho_liquid_molar, double rho_vapour_molar, double T) {
    double xn[NMAX], yn[NMAX], xh[NMAX], yh[NMAX];
    if (!components_usable(comps, n) || !finite_positive(T) ||
        !finite_nonnegative(rho_liquid_molar) || !finite_nonnegative(rho_vapour_molar) ||
        !(normalise(x, n, xn) > 0.0) || normalise(y, n, yn) < 0.0)
        return kTransportBadInput;
    const double w = split_water(comps, xn, n, xh);
    double sigma = 0.0;
    if (w < 1.0) {
        // Water-free vapour composition (all zero when the vapour is only water or absent).
        split_water(comps, yn, n, yh);
        sigma += (1.0 - w) * parachor_checked(comps, xh, yh, n, rho_liquid_molar,
                                              rho_vapour_molar);
    }
    if (w > 0.0) sigma += w * water_surface_tension(T);
    return sigma;
}

}  // namespace refhost::thermo
