// Transport properties of the reference host against published values, and the limits and
// invariants of the methods.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "refhost/thermo/transport.h"

namespace refhost::thermo {
namespace {

constexpr double NaN = std::numeric_limits<double>::quiet_NaN();
constexpr double P_ATM = 101325.0;

// Component constants of Poling, Prausnitz and O'Connell, The Properties of Gases and Liquids,
// 5th ed. (2001), Appendix A; parachors of Weinaug and Katz (1943), n-decane from Quayle's
// (1953) atomic contributions; dipole moments of Reid et al. (1987); the association factor of
// water from Chung et al. (1988). The tests carry their own records so that they check the
// methods, not a particular data table.
Component comp(std::string_view id, Family family, double mw, double tc, double pc_bar,
               double vc_cm3, double omega, double parachor, double dipole = 0.0,
               double kappa = 0.0) {
    Component c{};
    c.id = id;
    c.family = family;
    c.mw = mw;
    c.tc = tc;
    c.pc = pc_bar * 1e5;
    c.vc = vc_cm3 * 1e-3;
    c.zc = c.pc * c.vc / (8314.462618 * tc);
    c.omega = omega;
    c.parachor = parachor;
    c.dipole = dipole;
    c.kappa = kappa;
    return c;
}

const Component kMethane = comp("methane", Family::Hydrocarbon, 16.043, 190.56, 45.99, 98.6, 0.011, 77.0);
const Component kEthane = comp("ethane", Family::Hydrocarbon, 30.070, 305.32, 48.72, 145.5, 0.099, 108.0);
const Component kPropane = comp("propane", Family::Hydrocarbon, 44.097, 369.83, 42.48, 200.0, 0.152, 150.3);
const Component kNitrogen = comp("nitrogen", Family::Inert, 28.014, 126.20, 33.98, 90.1, 0.037, 41.0);
const Component kCO2 = comp("carbon-dioxide", Family::AcidGas, 44.010, 304.12, 73.74, 94.07, 0.225, 78.0);
const Component kHexane = comp("n-hexane", Family::Hydrocarbon, 86.177, 507.60, 30.25, 368.0, 0.300, 271.0);
const Component kDecane = comp("n-decane", Family::Hydrocarbon, 142.285, 617.70, 21.10, 624.0, 0.490, 431.0);
const Component kToluene = comp("toluene", Family::Hydrocarbon, 92.141, 591.75, 41.08, 316.0, 0.264, 245.6, 0.4);
const Component kWater = comp("water", Family::Water, 18.015, 647.14, 220.64, 55.95, 0.344, 52.0, 1.8, 0.076);

// A phase: components and their mole fractions.
struct Phase {
    std::vector<const Component*> comps;
    std::vector<double> z;
    int n() const { return static_cast<int>(comps.size()); }
    double mw() const {
        double m = 0.0;
        for (int i = 0; i < n(); ++i) m += z[i] * comps[i]->mw;
        return m;
    }
};

Phase pure(const Component& c) { return {{&c}, {1.0}}; }

double vapour(const Phase& p, double T, double rho) {
    return vapour_viscosity(p.comps.data(), p.z.data(), p.n(), T, rho);
}
double liquid(const Phase& p, double T, double P, double rho = 0.0) {
    return liquid_viscosity(p.comps.data(), p.z.data(), p.n(), T, P, rho);
}
double sigma(const Phase& l, const std::vector<double>& y, double rho_l, double rho_v, double T) {
    return surface_tension(l.comps.data(), l.z.data(), y.data(), l.n(), rho_l, rho_v, T);
}

// ---- Water --------------------------------------------------------------------------------

// Check values of the IAPWS 2008 viscosity release (R12-08, Table 4, computed without the
// critical enhancement): T (K), rho (kg/m3), viscosity (micro Pa s).
TEST(WaterIapws, ViscosityReproducesTheReleaseCheckValues) {
    struct Point { double T, rho, mu; };
    const Point points[] = {
        {298.15, 998.0, 889.735100},  {298.15, 1200.0, 1437.649467}, {373.15, 1000.0, 307.883622},
        {433.15, 1.0, 14.538324},     {433.15, 1000.0, 217.685358},  {873.15, 1.0, 32.619287},
        {873.15, 100.0, 35.802262},   {873.15, 600.0, 77.430195},    {1173.15, 1.0, 44.217245},
        {1173.15, 100.0, 47.640433},  {1173.15, 400.0, 64.154608},
    };
    for (const Point& p : points) {
        // The release gives six decimals.
        EXPECT_NEAR(water_viscosity(p.T, p.rho) * 1e6, p.mu, 1e-6) << p.T << " K " << p.rho;
    }
}

TEST(WaterIapws, SurfaceTensionAndSaturatedDensity) {
    // IAPWS (1994) surface tension table: 71.97 mN/m at 25 C, 58.91 mN/m at 100 C; zero from
    // the critical point on.
    EXPECT_NEAR(water_surface_tension(298.15) * 1e3, 71.97, 0.01);
    EXPECT_NEAR(water_surface_tension(373.15) * 1e3, 58.91, 0.01);
    EXPECT_EQ(water_surface_tension(647.096), 0.0);
    EXPECT_EQ(water_surface_tension(700.0), 0.0);
    // Saturated-liquid densities of IAPWS-95 (Wagner and Pruss 2002): 997.05 kg/m3 at 25 C,
    // 958.35 kg/m3 at 100 C; the critical density from the critical point on.
    EXPECT_NEAR(water_saturated_liquid_density(298.15), 997.05, 0.1);
    EXPECT_NEAR(water_saturated_liquid_density(373.15), 958.35, 0.1);
    EXPECT_EQ(water_saturated_liquid_density(647.096), 322.0);
    EXPECT_EQ(water_saturated_liquid_density(800.0), 322.0);
}

// ---- Gas viscosity --------------------------------------------------------------------------

// Lee, Gonzalez and Eakin (1966) natural-gas viscosity, Pa s: T in K, mass density kg/m3,
// molecular weight M. mu = 1e-4 K exp(X rho^Y) cP with T in degR and rho in g/cm3.
double lee_gonzalez_eakin(double T, double rho, double M) {
    const double tr = T * 1.8;
    const double k = (9.4 + 0.02 * M) * std::pow(tr, 1.5) / (209.0 + 19.0 * M + tr);
    const double x = 3.5 + 986.0 / tr + 0.01 * M;
    const double y = 2.4 - 0.2 * x;
    return 1e-4 * k * std::exp(x * std::pow(rho * 1e-3, y)) * 1e-3;
}

struct GasPoint {
    std::string label;
    Phase phase;
    double T;    // K
    double rho;  // kmol/m3
    double mu;   // Pa s, the published value
};

TEST(GasViscosity, PublishedValuesWithinTenPercent) {
    const Phase gas{{&kMethane, &kEthane, &kPropane, &kNitrogen, &kCO2},
                    {0.90, 0.05, 0.02, 0.02, 0.01}};
    // 320 K and 10 MPa with Z = 0.865 (Standing-Katz at Tpr 1.60, Ppr 2.17).
    const double rho_gas = 10e6 / (0.865 * 8314.462618 * 320.0);
    const GasPoint points[] = {
        // CRC Handbook of Chemistry and Physics, viscosity of gases: 11.2 micro Pa s at 300 K.
        {"methane 300 K 0.1 MPa", pure(kMethane), 300.0, 0.0401, 11.2e-6},
        // NIST Chemistry WebBook (Setzmann-Wagner equation of state, Quinones-Cisneros and
        // Deiters viscosity), 350 K: 14.613 micro Pa s at 10 MPa, 21.755 at 30 MPa; densities
        // 59.45 and 169.06 kg/m3 from McCarty's (1974) equation of state.
        {"methane 350 K 10 MPa", pure(kMethane), 350.0, 59.451 / 16.043, 14.613e-6},
        {"methane 350 K 30 MPa", pure(kMethane), 350.0, 169.059 / 16.043, 21.755e-6},
        // CRC Handbook, thermophysical properties of fluids (Younglove 1982): nitrogen at
        // 300 K and 0.1 MPa, 0.040 mol/L, 18.0 micro Pa s.
        {"nitrogen 300 K 0.1 MPa", pure(kNitrogen), 300.0, 0.040, 18.0e-6},
        // Lemmon and Jacobsen (2004), Int. J. Thermophys. 25, 21, check values: 6.90349 at
        // 100 K and zero density; 21.081 at 200 K and 10 mol/dm3; 20.7430 at 300 K and
        // 5 mol/dm3 (about 12.6 MPa).
        {"nitrogen 100 K dilute", pure(kNitrogen), 100.0, 0.0, 6.90349e-6},
        {"nitrogen 200 K 10 mol/L", pure(kNitrogen), 200.0, 10.0, 21.081e-6},
        {"nitrogen 300 K 5 mol/L", pure(kNitrogen), 300.0, 5.0, 20.7430e-6},
        // Natural gas at 320 K, 10 MPa: the Lee-Gonzalez-Eakin correlation (their data
        // within 2-4 %) at the same density.
        {"natural gas 320 K 10 MPa", gas, 320.0, rho_gas,
         lee_gonzalez_eakin(320.0, rho_gas * gas.mw(), gas.mw())},
    };
    for (const GasPoint& p : points) {
        const double mu = vapour(p.phase, p.T, p.rho);
        EXPECT_NEAR(mu, p.mu, 0.10 * p.mu) << p.label;
    }
}

// The viscosity of a composition just asked for is the viscosity calculated afresh, whatever
// was asked before: a change of any component datum the mixing rules read (in place, the same
// record) gives the changed value, equal to the bit to the value with nothing asked before it.
TEST(GasViscosity, RepeatedCompositionsGiveWhatAFreshCalculationGives) {
    struct Case {
        const char* datum;
        void (*change)(Component&);
        bool without_vc;   // the critical volume comes from zc, or from omega, tc and pc
    };
    const Case cases[] = {
        {"tc", [](Component& c) { c.tc *= 1.01; }, false},
        {"vc", [](Component& c) { c.vc *= 1.01; }, false},
        {"omega", [](Component& c) { c.omega *= 1.1; }, false},
        {"kappa", [](Component& c) { c.kappa = 0.05; }, false},
        {"dipole", [](Component& c) { c.dipole = 0.5; }, false},
        {"mw", [](Component& c) { c.mw *= 1.01; }, false},
        {"zc", [](Component& c) { c.zc *= 1.01; }, true},
        {"pc", [](Component& c) { c.pc *= 1.01; c.zc = 0.0; }, true},
    };
    const double T = 320.0, rho = 3.0;
    auto flush = [&] {   // other compositions in between
        (void)vapour(pure(kNitrogen), T, rho);
        (void)vapour({{&kMethane, &kEthane}, {0.5, 0.5}}, T, rho);
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.datum);
        Component c = kPropane;
        if (k.without_vc) c.vc = 0.0;
        const Phase gas{{&kMethane, &c}, {0.7, 0.3}};
        const double before = vapour(gas, T, rho);
        k.change(c);
        const double changed = vapour(gas, T, rho);
        flush();
        const double fresh = vapour(gas, T, rho);
        EXPECT_NE(changed, before);
        EXPECT_EQ(std::memcmp(&changed, &fresh, sizeof fresh), 0);
    }
}

TEST(GasViscosity, SteamIsTheIapwsFormulation) {
    // Pure water vapour gets the IAPWS value (R12-08 check values at 433.15 K, 1 kg/m3 and
    // 873.15 K, 100 kg/m3); a trace of water leaves a natural gas as it is, and a humid gas
    // stays near the mole-fraction mean of its dry value and steam.
    const Phase steam = pure(kWater);
    EXPECT_NEAR(vapour(steam, 433.15, 1.0 / 18.015), 14.538324e-6, 1e-12);
    EXPECT_NEAR(vapour(steam, 873.15, 100.0 / 18.015), 35.802262e-6, 1e-12);

    const double T = 450.0, rho = 0.1;
    const double dry = vapour(pure(kMethane), T, rho);
    const double wet = vapour({{&kMethane, &kWater}, {0.999, 0.001}}, T, rho);
    EXPECT_NEAR(wet, dry, 2e-3 * dry);
    const double half = vapour({{&kMethane, &kWater}, {0.5, 0.5}}, T, rho);
    const double mean = 0.5 * (dry + vapour(steam, T, rho));
    EXPECT_NEAR(half, mean, 0.1 * mean);
}

TEST(GasViscosity, RisesWithDensityAndStaysFiniteThroughTheCriticalPoint) {
    // Along the critical isotherm of methane and above it, from the dilute gas to liquid-like
    // densities.
    for (double T : {190.56, 250.0, 400.0}) {
        double last = 0.0;
        for (double rho = 0.0; rho <= 25.0; rho += 0.5) {
            const double mu = vapour(pure(kMethane), T, rho);
            ASSERT_TRUE(std::isfinite(mu)) << T << " " << rho;
            EXPECT_GT(mu, last) << T << " " << rho;
            last = mu;
        }
    }
}

// ---- Liquid viscosity -----------------------------------------------------------------------

struct LiquidPoint {
    std::string label;
    Phase phase;
    double T;    // K
    double mu;   // Pa s
    double tol;  // relative
};

TEST(LiquidViscosity, PublishedValuesAtAmbientConditions) {
    // CRC Handbook of Chemistry and Physics, viscosity of liquids at 25 C: n-hexane 0.300,
    // n-decane 0.838 mPa s. Toluene: 0.5542 mPa s at 298.15 K and 0.1 MPa, the standard
    // reference value of Santos, Nieto de Castro, Dymond, Dalaouti, Assael and Nagashima,
    // J. Phys. Chem. Ref. Data 35 (2006) 1. Water: IAPWS (2008), 0.8900 mPa s at 25 C and
    // 0.2818 mPa s for the saturated liquid at 100 C. The corresponding-states method is
    // within 15 % for these hydrocarbons (toluene through its component factor).
    const LiquidPoint points[] = {
        {"n-hexane", pure(kHexane), 298.15, 0.300e-3, 0.15},
        {"n-decane", pure(kDecane), 298.15, 0.838e-3, 0.15},
        {"toluene", pure(kToluene), 298.15, 0.5542e-3, 0.15},
        {"water 25 C", pure(kWater), 298.15, 0.8900e-3, 0.005},
        {"water 100 C", pure(kWater), 373.15, 0.2818e-3, 0.005},
    };
    for (const LiquidPoint& p : points) {
        const double mu = liquid(p.phase, p.T, P_ATM);
        EXPECT_NEAR(mu, p.mu, p.tol * p.mu) << p.label;
    }
}

TEST(LiquidViscosity, FallsWithTemperatureRisesWithPressureAndMixesBetweenComponents) {
    const Phase hexane = pure(kHexane);
    EXPECT_LT(liquid(hexane, 323.15, P_ATM), liquid(hexane, 298.15, P_ATM));
    EXPECT_GT(liquid(hexane, 298.15, 50e6), liquid(hexane, 298.15, P_ATM));

    const double mu6 = liquid(hexane, 298.15, P_ATM);
    const double mu10 = liquid(pure(kDecane), 298.15, P_ATM);
    double last = mu6;
    for (double x10 : {0.25, 0.5, 0.75}) {
        const double mu = liquid({{&kHexane, &kDecane}, {1.0 - x10, x10}}, 298.15, P_ATM);
        EXPECT_GT(mu, last) << x10;
        EXPECT_LT(mu, mu10) << x10;
        last = mu;
    }
}

TEST(LiquidViscosity, ComponentFactorActsOnLiquidLikeStatesOnly) {
    // The same record under another name carries no factor: the liquid differs by the factor
    // (0.83 for toluene, the square root of it for an equimolar mixture with n-hexane), a
    // gas-like state (the reference at 1 bar and 650 K) not at all.
    Component plain = kToluene;
    plain.id = "toluene-without-factor";
    auto csp = [](const Phase& p, double T, double P, bool liquid_root = true) {
        return pedersen_viscosity(p.comps.data(), p.z.data(), p.n(), T, P, liquid_root);
    };
    EXPECT_NEAR(csp(pure(kToluene), 298.15, P_ATM) / csp(pure(plain), 298.15, P_ATM), 0.830, 1e-3);
    const Phase mix{{&kToluene, &kHexane}, {0.5, 0.5}};
    const Phase mix_plain{{&plain, &kHexane}, {0.5, 0.5}};
    EXPECT_NEAR(csp(mix, 298.15, P_ATM) / csp(mix_plain, 298.15, P_ATM), std::sqrt(0.830), 1e-3);
    EXPECT_EQ(csp(pure(kToluene), 650.0, 1e5, false), csp(pure(plain), 650.0, 1e5, false));
}

TEST(LiquidViscosity, CorrespondingStatesOfTheReferenceFluidIsTheReference) {
    // Methane mapped onto itself: the method returns the reference viscosity at the state's
    // own density (the component's critical constants differ from the reference's in the
    // fifth digit).
    for (double T : {100.0, 120.0, 150.0}) {
        const double rho = methane_reference_density(T, 5e6, true) * 16.043;
        const double mu_ref = methane_reference_viscosity(T, rho);
        EXPECT_NEAR(liquid(pure(kMethane), T, 5e6), mu_ref, 2e-3 * mu_ref) << T;
    }
}

TEST(LiquidViscosity, WaterAndHydrocarbonMixLogarithmically) {
    // Free water (all water) gets the IAPWS value, a dry oil its own, and a mixed liquid the
    // mole-fraction-weighted logarithmic mean; a trace of water changes the oil little.
    const double T = 320.0, P = 2e6;
    const double mu_w = liquid(pure(kWater), T, P);
    const double mu_o = liquid(pure(kDecane), T, P);
    EXPECT_NEAR(mu_w, water_viscosity(T, water_saturated_liquid_density(T)), 1e-12);
    const double mixed = liquid({{&kDecane, &kWater}, {0.7, 0.3}}, T, P);
    EXPECT_NEAR(mixed, std::exp(0.3 * std::log(mu_w) + 0.7 * std::log(mu_o)), 1e-9 * mixed);
    const double trace = liquid({{&kDecane, &kWater}, {0.9999, 0.0001}}, T, P);
    EXPECT_NEAR(trace, mu_o, 1e-3 * mu_o);
}

TEST(LiquidViscosity, MethaneReferenceReproducesMethane) {
    // McCarty's equation: saturated liquid at the normal boiling point 111.67 K, 422.6 kg/m3
    // (Setzmann and Wagner 1991). Hanley et al.: the dilute gas at 300 K, 11.2 micro Pa s
    // (CRC Handbook).
    EXPECT_NEAR(methane_reference_density(111.67, P_ATM, true) * 16.043, 422.6, 1.0);
    EXPECT_NEAR(methane_reference_viscosity(300.0, 0.0), 11.2e-6, 0.1e-6);
    // The dense gas at 350 K, both correlations together, against the NIST Chemistry WebBook
    // (14.613, 21.755 and 32.132 micro Pa s at 10, 30 and 60 MPa); Hanley et al. claim 2 %.
    const double nist[][2] = {{10e6, 14.613e-6}, {30e6, 21.755e-6}, {60e6, 32.132e-6}};
    for (const auto& [p, mu] : nist) {
        const double rho = methane_reference_density(350.0, p, false) * 16.043;
        EXPECT_NEAR(methane_reference_viscosity(350.0, rho), mu, 0.025 * mu) << p;
    }
    // Where the isotherm has both roots the choice picks them.
    const double liq = methane_reference_density(150.0, 1e6, true);
    const double gas = methane_reference_density(150.0, 1e6, false);
    EXPECT_GT(liq, 20.0);
    EXPECT_LT(gas, 1.5);
}

TEST(LiquidViscosity, LohrenzBrayClarkAtPublishedDensities) {
    // At the measured densities (n-hexane 654.8, toluene 862.3 kg/m3 at 25 C; CRC Handbook)
    // LBC meets the CRC viscosities within 10 %; it is 1 % in density for several % in
    // viscosity.
    auto lbc = [](const Component& c, double rho_mass) {
        const Phase p = pure(c);
        return lbc_viscosity(p.comps.data(), p.z.data(), 1, 298.15, rho_mass / c.mw);
    };
    const double mu6 = lbc(kHexane, 654.8);
    EXPECT_NEAR(mu6, 0.300e-3, 0.030e-3);
    EXPECT_NEAR(lbc(kToluene, 862.3), 0.560e-3, 0.056e-3);
    const double mu6_dense = lbc(kHexane, 1.01 * 654.8);
    EXPECT_GT(mu6_dense / mu6, 1.05);
}

// ---- Surface tension ------------------------------------------------------------------------

TEST(SurfaceTension, PureLiquidsAgainstTheirVapour) {
    // Jasper (1972), J. Phys. Chem. Ref. Data 1, 841, at 25 C: n-hexane 17.89 mN/m, n-decane
    // 23.37 mN/m; densities 654.8 and 726.3 kg/m3; the vapour density is negligible. Water:
    // IAPWS (1994), 71.97 mN/m.
    const std::vector<double> none{0.0};
    EXPECT_NEAR(sigma(pure(kHexane), none, 654.8 / 86.177, 0.0, 298.15), 17.89e-3, 1.8e-3);
    EXPECT_NEAR(sigma(pure(kDecane), none, 726.3 / 142.285, 0.0, 298.15), 23.37e-3, 2.3e-3);
    EXPECT_NEAR(sigma(pure(kWater), none, 55.3, 0.0, 298.15), 71.97e-3, 0.01e-3);
}

TEST(SurfaceTension, MethanePropaneWeinaugKatz) {
    // Pure propane at 25 C against its saturated vapour (493.0 and 20.6 kg/m3): Mulero, Cachadina
    // and Parra (2012), J. Phys. Chem. Ref. Data 41, 043105, give 7.0 mN/m.
    const Phase propane{{&kMethane, &kPropane}, {0.0, 1.0}};
    const double sp = sigma(propane, {0.0, 1.0}, 493.0 / 44.097, 20.6 / 44.097, 298.15);
    EXPECT_NEAR(sp, 7.0e-3, 0.7e-3);
    // Methane dissolved in the liquid and present in the vapour lowers the tension (Weinaug and
    // Katz 1943); at a critical point the phases are the same and it vanishes, and it never
    // turns negative beyond.
    const Phase mix{{&kMethane, &kPropane}, {0.2, 0.8}};
    const double sm = sigma(mix, {0.8, 0.2}, 11.0, 2.5, 298.15);
    EXPECT_GT(sm, 0.0);
    EXPECT_LT(sm, sp);
    EXPECT_EQ(sigma(mix, {0.2, 0.8}, 8.0, 8.0, 330.0), 0.0);
    EXPECT_EQ(sigma(mix, {0.2, 0.8}, 8.0, 9.0, 330.0), 0.0);
}

TEST(SurfaceTension, MissingParachorIsEstimated) {
    // Quayle's n-alkane estimate: 271.0 for n-hexane, so the tension matches the tabulated one.
    Component hexane = kHexane;
    hexane.parachor = 0.0;
    EXPECT_NEAR(estimated_parachor(86.177), 271.0, 0.1);
    const std::vector<double> none{0.0};
    EXPECT_NEAR(sigma(pure(hexane), none, 7.6, 0.0, 298.15),
                sigma(pure(kHexane), none, 7.6, 0.0, 298.15), 1e-5);
}

TEST(SurfaceTension, WaterAndHydrocarbonMixLinearly) {
    const double T = 300.0;
    const std::vector<double> y{0.0, 0.0};
    const Phase mixed{{&kHexane, &kWater}, {0.6, 0.4}};
    const double s_hc = sigma(pure(kHexane), {0.0}, 7.6, 0.0, T);
    EXPECT_NEAR(sigma(mixed, y, 7.6, 0.0, T), 0.4 * water_surface_tension(T) + 0.6 * s_hc, 1e-12);
}

// ---- Inputs ---------------------------------------------------------------------------------

TEST(TransportInput, UnusableInputGivesTheSentinel) {
    const Component* one[] = {&kMethane};
    const double x1[] = {1.0};
    const double nan1[] = {NaN};
    const double neg1[] = {-0.1};
    const double zero1[] = {0.0};
    Component bad = kMethane;
    bad.tc = 0.0;
    const Component* bad1[] = {&bad};
    const Component* null1[] = {nullptr};
    std::vector<const Component*> many(kTransportMaxComponents + 1, &kMethane);
    std::vector<double> many_x(kTransportMaxComponents + 1, 1.0);
    const double B = kTransportBadInput;

    struct Case { const char* what; double value; };
    const Case cases[] = {
        {"n = 0", vapour_viscosity(one, x1, 0, 300.0, 1.0)},
        {"n too large",
         vapour_viscosity(many.data(), many_x.data(), kTransportMaxComponents + 1, 300.0, 1.0)},
        {"null list", liquid_viscosity(nullptr, x1, 1, 300.0, 1e5, 1.0)},
        {"null record", liquid_viscosity(null1, x1, 1, 300.0, 1e5, 1.0)},
        {"null fractions", vapour_viscosity(one, nullptr, 1, 300.0, 1.0)},
        {"record without tc", vapour_viscosity(bad1, x1, 1, 300.0, 1.0)},
        {"NaN fraction", liquid_viscosity(one, nan1, 1, 300.0, 1e5, 1.0)},
        {"negative fraction", vapour_viscosity(one, neg1, 1, 300.0, 1.0)},
        {"zero composition", liquid_viscosity(one, zero1, 1, 300.0, 1e5, 1.0)},
        {"NaN temperature", vapour_viscosity(one, x1, 1, NaN, 1.0)},
        {"negative temperature", liquid_viscosity(one, x1, 1, -5.0, 1e5, 1.0)},
        {"zero temperature", vapour_viscosity(one, x1, 1, 0.0, 1.0)},
        {"negative density", vapour_viscosity(one, x1, 1, 300.0, -1.0)},
        {"infinite density", lbc_viscosity(one, x1, 1, 300.0, INFINITY)},
        {"negative pressure", liquid_viscosity(one, x1, 1, 300.0, -1.0, 1.0)},
        {"NaN pressure", pedersen_viscosity(one, x1, 1, 300.0, NaN)},
        {"zero liquid composition", surface_tension(one, zero1, x1, 1, 10.0, 1.0, 300.0)},
        {"NaN vapour fraction", surface_tension(one, x1, nan1, 1, 10.0, 1.0, 300.0)},
        {"negative vapour density", surface_tension(one, x1, x1, 1, 10.0, -1.0, 300.0)},
        {"water NaN temperature", water_viscosity(NaN, 1000.0)},
        {"water negative density", water_viscosity(300.0, -1.0)},
        {"water zero temperature", water_surface_tension(0.0)},
        {"reference negative pressure", methane_reference_density(150.0, -1.0, true)},
    };
    for (const Case& c : cases) EXPECT_EQ(c.value, B) << c.what;
}

TEST(TransportInput, EdgeStatesGiveFiniteValues) {
    // Zero density, the critical point, far above it, vacuum, the water critical point and
    // cold water, round-off in the fractions: finite and not negative.
    const Phase gas{{&kMethane, &kNitrogen}, {0.6, 0.4}};
    const Phase liq{{&kPropane, &kDecane, &kWater}, {0.3, 0.7 + 1e-13, -1e-13}};
    const double values[] = {
        vapour(gas, 300.0, 0.0),
        vapour(pure(kMethane), 190.56, 10.1),
        vapour(gas, 1500.0, 50.0),
        liquid(pure(kMethane), 190.56, 45.99e5),
        liquid(liq, 600.0, 0.0),
        liquid(liq, 250.0, 1e8),
        liquid(pure(kWater), 647.096, 0.0, 17.9),
        liquid(pure(kWater), 700.0, 30e6, 20.0),
        liquid(pure(kWater), 240.0, 1e5),
        vapour(pure(kWater), 100.0, 1.0),
        sigma(pure(kPropane), {0.0}, 0.0, 0.0, 300.0),
        water_viscosity(300.0, 1e9),
        water_viscosity(1.0, 1000.0),
    };
    for (double v : values) {
        EXPECT_TRUE(std::isfinite(v));
        EXPECT_GE(v, 0.0);
    }
}

}  // namespace
}  // namespace refhost::thermo
