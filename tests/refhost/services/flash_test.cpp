// The flash through EQB_FLASH: agreement with the thermodynamics for every key, the words where
// the engine reads the result, failures that change nothing, warm starts, diagnostics.
#include <cmath>
#include <cstring>
#include <limits>

#include "services_fixture.h"

namespace refhost::testing {
namespace {

using FlashService = ServicesTest;
using pip::host::flash_composition;
using pip::host::stwkwk;
using pip::host::stwork_i;
using pip::host::stwork_r;

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr int V = static_cast<int>(thermo::Phase::Vapour);

thermo::FlashResult direct(const app::Fluid& f, const thermo::FlashSpec& spec) {
    thermo::FlashResult r;
    thermo::FlashOptions o;
    o.nphase = 2;
    o.tol = 1e-10;
    thermo::flash(f.mixture(), f.composition().data(), spec, o, r);
    return r;
}

// Every key against the thermodynamics' own flash of the same specification.
TEST_F(FlashService, KeysAgreeWithTheThermodynamics) {
    // Enthalpy of a two-phase state, for the enthalpy keys.
    thermo::FlashSpec tp;
    tp.key = thermo::kFlashTP;
    tp.T = 250.0;
    tp.P = 4.0e6;
    const thermo::FlashResult ref = direct(fluid(), tp);
    ASSERT_EQ(ref.status, thermo::kFlashSucceeded) << ref.message;
    ASSERT_GT(ref.beta[V], 0.0);
    ASSERT_LT(ref.beta[V], 1.0);

    struct Case {
        const char* what;
        int64_t key;
        double s1, s2, s3;
        thermo::FlashSpec spec;
    };
    auto spec = [](int key, double T, double P, double h, double beta) {
        thermo::FlashSpec s;
        s.key = key;
        s.T = T;
        s.P = P;
        s.h = h;
        s.beta = beta;
        return s;
    };
    const Case cases[] = {
        {"T-P two-phase", 2, 250.0, 4.0e6, 0.0, spec(2, 250.0, 4.0e6, 0, 0)},
        {"T-P gas", 2, 320.0, 2.0e6, 0.0, spec(2, 320.0, 2.0e6, 0, 0)},
        {"P-H", 1, 4.0e6, 0.0, 270.0, spec(1, 270.0, 4.0e6, ref.h, 0)},
        {"P-vapour fraction", 3, 3.0e6, 0.5, 250.0, spec(3, 250.0, 3.0e6, 0, 0.5)},
        {"T-duty", 4, 250.0, 0.0, 4.5e6, spec(4, 250.0, 4.5e6, ref.h, 0)},
        {"T-vapour fraction (dew)", 5, 260.0, 1.0, 3.0e6, spec(5, 260.0, 3.0e6, 0, 1.0)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto v = raw_stream(1.5, 300.0, 1.0e6);
        pip::host::StreamVec<double> s{v.data(), nc()};
        s(sv::HMOLAR) = ref.h;  // the enthalpy keys take the stream's own enthalpy
        const Flash r = flash(v.data(), c.key, c.s1, c.s2, c.s3);
        const thermo::FlashResult t = direct(fluid(), c.spec);
        ASSERT_EQ(t.status, thermo::kFlashSucceeded) << t.message;
        ASSERT_EQ(r.status, 0) << services::last_flash().reason;
        EXPECT_EQ(r.no_results, 0);
        EXPECT_EQ(EQB_XFLERR[0], 0);
        EXPECT_NEAR(s(sv::TEMP), t.T, 1e-6 * t.T);
        EXPECT_NEAR(s(sv::PRES), t.P, 1e-6 * t.P);
        EXPECT_NEAR(s(sv::HMOLAR), t.h, 1e-6 * std::fabs(t.h) + 1.0);
        EXPECT_NEAR(s(sv::VFRAC), t.beta[V], 1e-6);
        EXPECT_NEAR(s(sv::DENS), t.rho, 1e-6 * t.rho);
        EXPECT_NEAR(s(sv::MW), t.mw, 1e-9 * t.mw);
        EXPECT_NEAR(s(sv::SMASS), t.s / t.mw, 1e-6 * std::fabs(t.s / t.mw) + 1e-6);
        EXPECT_DOUBLE_EQ(s(sv::TOTAL), 1.5);
        EXPECT_EQ(stwork_i(stw::FKEY), c.key);
    }
}

// A P-H flash returns the temperature of the T-P flash whose enthalpy it is given.
TEST_F(FlashService, PressureEnthalpyInvertsTemperaturePressure) {
    for (const double T : {230.0, 255.0, 300.0}) {
        auto v = raw_stream(1.0, T, 4.0e6);
        ASSERT_EQ(flash(v.data(), 2, T, 4.0e6).status, 0);
        pip::host::StreamVec<double> s{v.data(), nc()};
        const double h = s(sv::HMOLAR), beta = s(sv::VFRAC);
        s(sv::TEMP) = T + 25.0;  // a poor guess
        ASSERT_EQ(flash(v.data(), 1, 0.0, 0.0, 0.0).status, 0);
        EXPECT_NEAR(s(sv::TEMP), T, 1e-5) << "at " << T << " K";
        EXPECT_NEAR(s(sv::VFRAC), beta, 1e-7);
        EXPECT_NEAR(s(sv::HMOLAR), h, 1e-6 * std::fabs(h));
    }
    // A duty adds its enthalpy per kmol of the stream: 2 kmol/s and 1 MW raise h by 0.5 MJ/kmol.
    auto v = raw_stream(2.0, 300.0, 4.0e6);
    ASSERT_EQ(flash(v.data(), 2, 300.0, 4.0e6).status, 0);
    pip::host::StreamVec<double> s{v.data(), nc()};
    const double h0 = s(sv::HMOLAR);
    ASSERT_EQ(flash(v.data(), 1, 0.0, 1.0e6, 0.0).status, 0);
    EXPECT_NEAR(s(sv::HMOLAR), h0 + 0.5e6, 1e-6 * std::fabs(h0));
    EXPECT_GT(s(sv::TEMP), 300.0);
}

// Where the engine reads the result, and the balances that tie those words together.
TEST_F(FlashService, WorkWordsHoldAConsistentResult) {
    auto v = raw_stream(1.0, 250.0, 4.0e6);
    stwork_r(stw::HLSLOT) = 0.125;  // the engine's holdup word
    ASSERT_EQ(flash(v.data(), 2, 250.0, 4.0e6).status, 0);
    pip::host::StreamVec<double> s{v.data(), nc()};
    const double beta = s(sv::VFRAC);
    ASSERT_GT(beta, 0.01);
    ASSERT_LT(beta, 0.99);

    EXPECT_EQ(stwork_r(stw::HLSLOT), 0.125);
    EXPECT_EQ(stwkwk(pip::host::FTEMP).r, s(sv::TEMP));
    EXPECT_EQ(stwkwk(pip::host::FPRES).r, s(sv::PRES));
    EXPECT_EQ(stwkwk(pip::host::FBETA).r, beta);
    EXPECT_EQ(stwkwk(pip::host::FBETA1).r, 1.0);  // one liquid phase
    EXPECT_NEAR(s(sv::LFRAC), 1.0 - beta, 1e-12);

    const int64_t n = *pip::host::flash_ncomp();
    ASSERT_EQ(n, nc());
    const int64_t* list = pip::host::flash_components();
    const double* y = flash_composition(stw::OVAP);
    const double* x = flash_composition(stw::OLIQ);
    const double* x1 = flash_composition(stw::OLIQ1);
    const double* x2 = flash_composition(stw::OLIQ2);
    double sy = 0, sx = 0, s2 = 0;
    for (int64_t k = 0; k < n; ++k) {
        EXPECT_EQ(list[k], k + 1);
        sy += y[k];
        sx += x[k];
        s2 += x2[k];
        EXPECT_EQ(x1[k], x[k]);
        // Material balance of each component.
        const double z = fluid().composition()[static_cast<size_t>(list[k] - 1)];
        EXPECT_NEAR(beta * y[k] + (1 - beta) * x[k], z, 1e-9) << "component " << list[k];
    }
    EXPECT_NEAR(sy, 1.0, 1e-12);
    EXPECT_NEAR(sx, 1.0, 1e-12);
    EXPECT_EQ(s2, 0.0);  // no second liquid

    // Phase words against the mixture words.
    const double vv = stwork_r(stw::VV), vl = stwork_r(stw::VL);
    const double mv = stwork_r(stw::MWV), ml = stwork_r(stw::MWL);
    EXPECT_EQ(stwork_r(stw::VL1), vl);
    EXPECT_EQ(stwork_r(stw::VL2), 0.0);
    EXPECT_EQ(stwork_r(stw::BETA1), 1.0);
    EXPECT_GT(vv, 3.0 * vl);
    EXPECT_NEAR(AUX_AVEMW(y, list, &n), mv, 1e-9 * mv);
    EXPECT_NEAR(AUX_AVEMW(x, list, &n), ml, 1e-9 * ml);
    EXPECT_NEAR(beta * mv + (1 - beta) * ml, s(sv::MW), 1e-9 * s(sv::MW));
    EXPECT_NEAR(s(sv::MW) / (beta * vv + (1 - beta) * vl), s(sv::DENS), 1e-9 * s(sv::DENS));
    EXPECT_NEAR(beta * stwork_r(stw::HV) + (1 - beta) * stwork_r(stw::HL), s(sv::HMOLAR),
                1e-6 * std::fabs(s(sv::HMOLAR)));
    EXPECT_EQ(stwork_i(stw::FSTAT), 0);
    EXPECT_EQ(stwork_i(stw::FNPH), 2);
    EXPECT_EQ(s(sv::FLSTAT), 1.0);
}

// Gas only: the liquid words are zero and the liquid compositions empty.
TEST_F(FlashService, AbsentPhasesAreZero) {
    auto v = raw_stream(1.0, 450.0, 1.0e6);
    ASSERT_EQ(flash(v.data(), 2, 450.0, 1.0e6).status, 0);
    pip::host::StreamVec<double> s{v.data(), nc()};
    EXPECT_EQ(s(sv::VFRAC), 1.0);
    EXPECT_EQ(s(sv::L1FRAC), 0.0);
    for (const int w : {stw::VL, stw::VL1, stw::VL2, stw::MWL, stw::HL, stw::HL1, stw::HL2})
        EXPECT_EQ(stwork_r(w), 0.0) << "STV_STWORK word " << w;
    EXPECT_GT(stwork_r(stw::VV), 0.0);
    const double* x = flash_composition(stw::OLIQ);
    for (int k = 0; k < nc(); ++k) EXPECT_EQ(x[k], 0.0);

    // One phase forced: the two-phase state as all liquid.
    auto w = raw_stream(1.0, 250.0, 4.0e6);
    ASSERT_EQ(flash(w.data(), 2, 250.0, 4.0e6, 0.0, /*nphase=*/1, /*kphase=*/2).status, 0);
    pip::host::StreamVec<double> t{w.data(), nc()};
    EXPECT_EQ(t(sv::VFRAC), 0.0);
    EXPECT_EQ(stwork_r(stw::VV), 0.0);
    EXPECT_EQ(stwork_r(stw::MWV), 0.0);
    EXPECT_GT(stwork_r(stw::VL), 0.0);
}

// A flash that fails writes nothing anywhere, and says why.
TEST_F(FlashService, FailureLeavesEverythingIntact) {
    auto good = raw_stream(1.0, 250.0, 4.0e6);
    ASSERT_EQ(flash(good.data(), 2, 250.0, 4.0e6).status, 0);
    stwork_r(stw::HLSLOT) = 0.5;

    struct Case {
        const char* what;
        int64_t key;
        double s1, s2;
        int64_t nphase, kphase;
        int spoil;  // 0 none, 1 NaN flow, 2 no flow, 3 negative flow, 4 NaN enthalpy
        int64_t error;
    };
    const Case cases[] = {
        {"negative temperature", 2, -5.0, 4.0e6, 2, 1, 0, -2},
        {"temperature above the range", 2, 5000.0, 4.0e6, 2, 1, 0, -2},
        {"pressure not a number", 2, 250.0, kNaN, 2, 1, 0, -1},
        {"pressure below the lowest", 2, 250.0, 0.99, 2, 1, 0, -2},
        {"vapour fraction above 1", 3, 4.0e6, 1.5, 2, 1, 0, -1},
        {"unknown key", 9, 250.0, 4.0e6, 2, 1, 0, -1},
        {"NPHASE 5", 2, 250.0, 4.0e6, 5, 1, 0, -1},
        {"one phase with KPHASE 3", 2, 250.0, 4.0e6, 1, 3, 0, -1},
        {"component flow not a number", 2, 250.0, 4.0e6, 2, 1, 1, -1},
        {"no flow", 2, 250.0, 4.0e6, 2, 1, 2, -1},
        {"negative component flow", 2, 250.0, 4.0e6, 2, 1, 3, -1},
        {"enthalpy not a number", 1, 4.0e6, 0.0, 2, 1, 4, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto v = good;
        pip::host::StreamVec<double> s{v.data(), nc()};
        if (c.spoil == 1) s.flow(3) = kNaN;
        if (c.spoil == 2)
            for (int i = 1; i <= nc(); ++i) s.flow(i) = 0.0;
        if (c.spoil == 3) s.flow(3) = -0.1;
        if (c.spoil == 4) s(sv::HMOLAR) = kNaN;
        const auto sv_before = v;
        PIP_WORD stwork[STV_STWORK_WORDS], stwkwk_before[32];
        std::memcpy(stwork, STV_STWORK, sizeof stwork);
        std::memcpy(stwkwk_before, KRN_STWKWK, sizeof stwkwk_before);
        std::vector<double> comps(flash_composition(stw::OLIQ), flash_composition(stw::OLIQ) + 4 * thermo::kMaxComponents);

        const Flash r = flash(v.data(), c.key, c.s1, c.s2, 0.0, c.nphase, c.kphase);
        EXPECT_EQ(r.status, 1);
        EXPECT_EQ(r.no_results, 1);
        EXPECT_EQ(EQB_XFLERR[0], c.error);
        EXPECT_FALSE(services::last_flash().reason.empty());
        for (size_t k = 0; k < v.size(); ++k) {
            if (std::isnan(v[k]) && std::isnan(sv_before[k])) continue;
            EXPECT_EQ(v[k], sv_before[k]) << "stream word " << k + 1;
        }
        EXPECT_EQ(std::memcmp(stwork, STV_STWORK, sizeof stwork), 0);
        EXPECT_EQ(std::memcmp(stwkwk_before, KRN_STWKWK, sizeof stwkwk_before), 0);
        EXPECT_TRUE(std::equal(comps.begin(), comps.end(), flash_composition(stw::OLIQ)));
    }

    // Without a fluid matching the kernel's component count nothing is flashed either.
    KRN_NCOMP[0] = nc() - 1;
    auto v = good;
    EXPECT_EQ(flash(v.data(), 2, 250.0, 4.0e6).status, 1);
    EXPECT_EQ(EQB_XFLERR[0], -5);
    KRN_NCOMP[0] = nc();
}

// The limits are inclusive, and a limit converted to psia or degF and back lands a few rounding
// units outside itself: it is the limit still. A millionth beyond it is refused.
TEST_F(FlashService, LimitsHoldAfterAUnitRoundTrip) {
    auto degf_and_back = [](double k) {
        return ((k - 273.15) * 1.8 + 32.0) * static_cast<double>(5.0f / 9.0f) + 255.37222f;
    };
    struct Case {
        double t, p;
        double t_result, p_result;   // 0: refused
    };
    const double low_p = 1.0 / 6894.75732421875 * 6894.7573, high_p = 1.0e9 / 6894.7573 * 6894.75732421875;
    ASSERT_LT(low_p, 1.0);
    ASSERT_GT(high_p, 1.0e9);
    const Case cases[] = {{300.0, low_p, 300.0, 1.0},
                          {300.0, high_p, 300.0, 1.0e9},
                          {degf_and_back(1500.0), 1.0e6, 1500.0, 1.0e6},
                          {degf_and_back(50.0), 1.0e6, 50.0, 1.0e6},
                          {1500.0, 1.0e9, 1500.0, 1.0e9},
                          {1500.0 * (1.0 + 2e-6), 1.0e6, 0.0, 0.0},
                          {300.0, 1.0e9 * (1.0 + 2e-6), 0.0, 0.0}};
    for (const Case& k : cases) {
        SCOPED_TRACE(::testing::Message() << k.t << " K, " << k.p << " Pa");
        auto v = raw_stream(1.0, 300.0, 1.0e5);
        const Flash f = flash(v.data(), 2, k.t, k.p);
        if (k.p_result == 0.0) {
            EXPECT_EQ(f.status, 1);
            continue;
        }
        ASSERT_EQ(f.status, 0) << services::last_flash().reason;
        EXPECT_EQ(pip::host::StreamVec<double>(v.data(), nc())(sv::TEMP), k.t_result);
        EXPECT_EQ(pip::host::StreamVec<double>(v.data(), nc())(sv::PRES), k.p_result);
    }
}

// At the iteration limit the flash fails, but its best estimate is a whole, consistent state.
TEST_F(FlashService, IterationLimitWritesTheBestEstimate) {
    auto v = raw_stream(1.0, 300.0, 1.0e6);
    const Flash r = flash(v.data(), 2, 250.0, 4.0e6, 0.0, 2, 1, 1, /*maxit=*/2);
    ASSERT_EQ(EQB_XFLERR[0], -6) << "the limit was not reached; choose a harder case";
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.no_results, 0);
    pip::host::StreamVec<double> s{v.data(), nc()};
    EXPECT_EQ(s(sv::TEMP), 250.0);
    EXPECT_EQ(s(sv::PRES), 4.0e6);
    EXPECT_EQ(s(sv::FLSTAT), 3.0);
    EXPECT_EQ(stwork_i(stw::FSTAT), 1);
    const double beta = s(sv::VFRAC);
    EXPECT_NEAR(s(sv::MW), beta * stwork_r(stw::MWV) + (1 - beta) * stwork_r(stw::MWL), 1e-9 * s(sv::MW));
}

// Vapour, hydrocarbon liquid and water: the second liquid has its own words, and the total
// liquid is the two liquids together.
TEST_F(FlashService, ThreePhaseResult) {
    auto f = app::Fluid::define({"methane", "n-hexane", "water"}, {0.5, 0.2, 0.3});
    ASSERT_TRUE(f) << f.error();
    std::vector<double> v(3 + sv::kScalarWords, 0.0);
    pip::host::StreamVec<double> s{v.data(), 3};
    s.flow(1) = 0.5;
    s.flow(2) = 0.2;
    s.flow(3) = 0.3;
    s(sv::TOTAL) = 1.0;
    ASSERT_EQ(flash(v.data(), 2, 300.0, 5.0e6, 0.0, /*nphase=*/3).status, 0) << services::last_flash().reason;
    const double beta = s(sv::VFRAC), b1 = s(sv::L1FRAC);
    ASSERT_GT(beta, 0.1);
    ASSERT_GT(b1, 0.1);
    ASSERT_LT(b1, 0.9);
    EXPECT_EQ(stwkwk(pip::host::FBETA1).r, b1);
    EXPECT_EQ(stwork_r(stw::BETA1), b1);
    EXPECT_EQ(stwork_i(stw::FNPH), 3);
    const double *x = flash_composition(stw::OLIQ), *x1 = flash_composition(stw::OLIQ1),
                 *x2 = flash_composition(stw::OLIQ2), *y = flash_composition(stw::OVAP);
    EXPECT_GT(x2[2], 0.99);  // the second liquid is nearly pure water
    EXPECT_GT(x1[1], 0.3);   // the first is the hexane-rich one
    for (int k = 0; k < 3; ++k) {
        EXPECT_NEAR(x[k], b1 * x1[k] + (1 - b1) * x2[k], 1e-9);
        EXPECT_NEAR(beta * y[k] + (1 - beta) * x[k], s.flow(k + 1), 1e-9);
    }
    const double v1 = stwork_r(stw::VL1), v2 = stwork_r(stw::VL2);
    EXPECT_GT(v1, 2.0 * v2);
    EXPECT_NEAR(stwork_r(stw::VL), b1 * v1 + (1 - b1) * v2, 1e-9 * v1);
    EXPECT_NEAR(stwork_r(stw::HL), b1 * stwork_r(stw::HL1) + (1 - b1) * stwork_r(stw::HL2),
                1e-6 * std::fabs(stwork_r(stw::HL)));
}

// The total-flow word is put right and the flash says so with a warning.
TEST_F(FlashService, InconsistentTotalFlowGivesAWarning) {
    auto v = raw_stream(1.0, 300.0, 2.0e6);
    pip::host::StreamVec<double> s{v.data(), nc()};
    s(sv::TOTAL) = 0.7;
    const Flash r = flash(v.data(), 2, 300.0, 2.0e6);
    EXPECT_EQ(r.status, 3);
    EXPECT_EQ(r.no_results, 0);
    EXPECT_NEAR(s(sv::TOTAL), 1.0, 1e-12);
    EXPECT_EQ(s(sv::FLSTAT), 3.0);

    const int64_t rec[EQB_FLSREC_WORDS] = {r.status, r.no_results};
    int64_t cell = -9999;
    EQB_FLSISCP5(rec, &cell);
    EXPECT_EQ(cell, -3);
    cell = -6;  // a status already set stays
    EQB_FLSISCP5(rec, &cell);
    EXPECT_EQ(cell, -6);
    const int64_t ok[EQB_FLSREC_WORDS] = {0, 0};
    cell = -9999;
    EQB_FLSISCP5(ok, &cell);
    EXPECT_EQ(cell, -9999);
}

// Start option 2 starts from the stream's own last result, and gives what a cold start gives.
TEST_F(FlashService, WarmStartUsesTheStreamsOwnResult) {
    auto warm = raw_stream(1.0, 250.0, 4.0e6);
    auto cold = warm;
    ASSERT_EQ(flash(warm.data(), 2, 250.0, 4.0e6, 0.0, 2, 1, /*start=*/2).status, 0);
    EXPECT_EQ(services::warm_stats().hits, 0);
    EXPECT_EQ(services::warm_stats().misses, 1);
    EXPECT_EQ(stwork_i(stw::FSTART), 1);

    pip::host::StreamVec<double> w{warm.data(), nc()}, c{cold.data(), nc()};
    for (int step = 1; step <= 5; ++step) {
        const double T = 250.0 - step, P = 4.0e6 - 5.0e4 * step;
        ASSERT_EQ(flash(warm.data(), 2, T, P, 0.0, 2, 1, 2).status, 0);
        EXPECT_EQ(stwork_i(stw::FSTART), 2);
        ASSERT_EQ(flash(cold.data(), 2, T, P, 0.0, 2, 1, 1).status, 0);
        EXPECT_NEAR(w(sv::VFRAC), c(sv::VFRAC), 1e-8);
        EXPECT_NEAR(w(sv::DENS), c(sv::DENS), 1e-7 * c(sv::DENS));
    }
    EXPECT_EQ(services::warm_stats().hits, 5);
    ASSERT_NE(services::kept_result(warm.data()), nullptr);

    // The same vector with another composition is a new stream: no warm start.
    w.flow(3) *= 0.5;
    w(sv::TOTAL) = 0.0;
    for (int i = 1; i <= nc(); ++i) w(sv::TOTAL) += w.flow(i);
    const int64_t misses = services::warm_stats().misses;
    ASSERT_EQ(flash(warm.data(), 2, 250.0, 4.0e6, 0.0, 2, 1, 2).status, 0);
    EXPECT_EQ(services::warm_stats().misses, misses + 1);
    EXPECT_EQ(stwork_i(stw::FSTART), 1);
}

// Everything a flash publishes (stream vector, work words, compositions), for comparisons to the
// bit.
struct Published {
    std::vector<double> sv;
    std::vector<int64_t> stwork, stwkwk;
    std::vector<double> compositions;
    bool operator==(const Published& o) const {
        auto same = [](const std::vector<double>& a, const std::vector<double>& b) {
            return a.size() == b.size() && std::memcmp(a.data(), b.data(), sizeof(double) * a.size()) == 0;
        };
        return same(sv, o.sv) && stwork == o.stwork && stwkwk == o.stwkwk && same(compositions, o.compositions);
    }
};
Published published(const std::vector<double>& v) {
    Published p;
    p.sv = v;
    for (int k = 0; k < STV_STWORK_WORDS; ++k) p.stwork.push_back(STV_STWORK[k].i);
    for (int k = 1; k <= pip::host::FBETA1; ++k) p.stwkwk.push_back(stwkwk(k).i);
    for (const int which : {stw::OLIQ, stw::OLIQ1, stw::OLIQ2, stw::OVAP}) {
        const double* x = flash_composition(which);
        p.compositions.insert(p.compositions.end(), x, x + *pip::host::flash_ncomp());
    }
    return p;
}

// A request the stream's last flash calculated from the same inputs (composition, specification,
// options, no warm start) is answered with that result: what the flash calculates, to the bit,
// after other streams' flashes rewrote the work words. A request one rounding unit away, or one
// that asks for a warm start, is calculated.
TEST_F(FlashService, RepeatedRequestGivesWhatTheFlashCalculates) {
    struct Case {
        const char* what;
        int64_t maxit;
        int64_t status;
    };
    for (const Case c : {Case{"two-phase", 100, 0}, Case{"iteration limit", 2, 1}}) {
        SCOPED_TRACE(c.what);
        services::reset();
        const auto raw = raw_stream(1.0, 300.0, 1.0e6);
        auto v = raw, other = raw_stream(2.0, 320.0, 2.0e6), fresh = raw;
        ASSERT_EQ(flash(v.data(), 2, 250.0, 4.0e6, 0.0, 2, 1, 1, c.maxit).status, c.status);
        ASSERT_EQ(flash(other.data(), 2, 320.0, 2.0e6).status, 0);
        const int64_t repeats = services::warm_stats().repeats;
        ASSERT_EQ(flash(v.data(), 2, 250.0, 4.0e6, 0.0, 2, 1, 1, c.maxit).status, c.status);
        EXPECT_EQ(services::warm_stats().repeats, repeats + 1);
        const Published repeated = published(v);
        ASSERT_EQ(flash(fresh.data(), 2, 250.0, 4.0e6, 0.0, 2, 1, 1, c.maxit).status, c.status);
        EXPECT_EQ(services::warm_stats().repeats, repeats + 1);   // another stream: calculated
        EXPECT_TRUE(repeated == published(fresh));

        ASSERT_EQ(flash(v.data(), 2, std::nextafter(250.0, 300.0), 4.0e6, 0.0, 2, 1, 1, c.maxit).status, c.status);
        ASSERT_EQ(flash(v.data(), 2, std::nextafter(250.0, 300.0), 4.0e6, 0.0, 2, 1, /*start=*/2, c.maxit).status,
                  c.status);
        EXPECT_EQ(services::warm_stats().repeats, repeats + 1);
    }
}

// A later stream at the address of an earlier one, of the same composition, is another stream:
// its flash starts cold, and the earlier stream's result is not its result.
TEST_F(FlashService, ReusedAddressIsANewStream) {
    auto v = raw_stream(1.0, 250.0, 4.0e6);
    const auto fresh = v;
    ASSERT_EQ(flash(v.data(), 2, 250.0, 4.0e6, 0.0, 2, 1, 2).status, 0);
    ASSERT_NE(services::kept_result(v.data()), nullptr);
    std::copy(fresh.begin(), fresh.end(), v.begin());   // a new stream in the same memory
    EXPECT_EQ(services::kept_result(v.data()), nullptr);
    const int64_t misses = services::warm_stats().misses;
    ASSERT_EQ(flash(v.data(), 2, 240.0, 3.0e6, 0.0, 2, 1, 2).status, 0);
    EXPECT_EQ(services::warm_stats().misses, misses + 1);
    EXPECT_EQ(stwork_i(stw::FSTART), 1);
}

// Dew points depend on the request alone: after flashes of the same stream at other states (warm
// starts asked for) a dew temperature or pressure is the one a reset host finds, to the bit.
TEST_F(FlashService, SaturationPointsDoNotDependOnHistory) {
    auto cold = raw_stream(1.0, 280.0, 5.0e6);
    auto word = [&](std::vector<double>& s, sv::Word w) { return pip::host::StreamVec<double>{s.data(), nc()}(w); };
    ASSERT_EQ(flash(cold.data(), 3, 5.0e6, 1.0).status, 0);
    const double t_dew = word(cold, sv::TEMP);
    ASSERT_EQ(flash(cold.data(), 5, 260.0, 1.0).status, 0);
    const double p_dew = word(cold, sv::PRES);
    kernel::reset();
    services::reset();
    ASSERT_TRUE(fluid().install());
    auto v = raw_stream(1.0, 280.0, 5.0e6);
    ASSERT_EQ(flash(v.data(), 2, 220.0, 8.0e6, 0.0, 2, 1, 2).status, 0);
    ASSERT_EQ(flash(v.data(), 3, 2.0e6, 1.0, 0.0, 2, 1, 2).status, 0);
    ASSERT_EQ(flash(v.data(), 3, 5.0e6, 1.0, 0.0, 2, 1, 2).status, 0);
    EXPECT_EQ(word(v, sv::TEMP), t_dew);
    ASSERT_EQ(flash(v.data(), 5, 230.0, 1.0, 0.0, 2, 1, 2).status, 0);
    ASSERT_EQ(flash(v.data(), 5, 260.0, 1.0, 0.0, 2, 1, 2).status, 0);
    EXPECT_EQ(word(v, sv::PRES), p_dew);
}

// Above the cricondenbar there is no dew point: the failure says so (no solution, -3), and the
// stream keeps the state of its last flash.
TEST_F(FlashService, NoDewPointAboveTheCricondenbar) {
    auto v = raw_stream(1.0, 280.0, 5.0e6);
    ASSERT_EQ(flash(v.data(), 2, 280.0, 5.0e6).status, 0);
    const auto before = v;
    EXPECT_EQ(flash(v.data(), 3, 40.0e6, 1.0).status, pip::host::FLASH_FAILED);
    EXPECT_EQ(EQB_XFLERR[0], -3);
    EXPECT_EQ(v, before);
    EXPECT_NE(std::string(services::last_flash().reason).find("no dew point exists at this pressure"),
              std::string::npos)
        << services::last_flash().reason;
}

// EQB_FLSMSG keeps the text, EQB_FLSERR reports it with the details, once.
TEST_F(FlashService, DiagnosticsReportTheRecordedText) {
    auto v = raw_stream(1.0, 250.0, 4.0e6);
    ASSERT_EQ(flash(v.data(), 2, -5.0, 4.0e6).status, 1);
    const int64_t zero = 0, cls = 2, num = 5;
    const int64_t level[6] = {4, 0, 0, 0, -9999, 0};
    const char text[] = "ERROR IN FLASH CALCULATIONS FOR  INTERFACE .";
    EQB_FLSMSG(&zero, text, &stwkwk(pip::host::FMSG));
    EXPECT_EQ(stwkwk(pip::host::FMSG).i, 44);
    kernel::clear_memory_lines(kernel::Channel::Report);
    EQB_FLSERR("PIPCAL  ", &cls, &num, level);
    const auto& lines = report();
    ASSERT_GE(lines.size(), 3u);
    EXPECT_EQ(lines[0], "      ERROR IN FLASH CALCULATIONS FOR  INTERFACE .");
    EXPECT_NE(lines[1].find("FLASH KEY= 2"), std::string::npos) << lines[1];
    for (const std::string& l : lines) EXPECT_LE(l.size(), 80u);

    // The text is used once; a second report gives only the details.
    kernel::clear_memory_lines(kernel::Channel::Report);
    EQB_FLSERR("PIPCAL  ", &cls, &num, level);
    ASSERT_FALSE(report().empty());
    EXPECT_EQ(report()[0].find("ERROR IN FLASH"), std::string::npos);

    // A level below the class threshold prints nothing.
    kernel::clear_memory_lines(kernel::Channel::Report);
    const int64_t quiet[6] = {0, 0, 0, 0, -9999, 0};
    EQB_FLSERR("PIPCAL  ", &cls, &num, quiet);
    EXPECT_TRUE(report().empty());
}

// Diagnostic level 8 traces each flash on the diagnostic unit.
TEST_F(FlashService, TraceAtLevelEight) {
    auto v = raw_stream(1.0, 250.0, 4.0e6);
    kernel::clear_memory_lines(kernel::Channel::Diagnostic);
    ASSERT_EQ(flash(v.data(), 2, 250.0, 4.0e6, 0.0, 2, 1, 1, 100, /*level=*/7).status, 0);
    EXPECT_TRUE(diagnostics().empty());
    ASSERT_EQ(flash(v.data(), 2, 250.0, 4.0e6, 0.0, 2, 1, 1, 100, /*level=*/9).status, 0);
    ASSERT_EQ(diagnostics().size(), 1u + static_cast<size_t>(nc()));
    EXPECT_EQ(diagnostics()[0].rfind(" EQB_FLASH KEY= 2", 0), 0u) << diagnostics()[0];
}

// The isentropic flash of a vent stream keeps the entropy and cools the gas.
TEST_F(FlashService, IsentropicFlashKeepsTheEntropy) {
    auto v = raw_stream(1.0, 320.0, 5.0e6);
    ASSERT_EQ(flash(v.data(), 2, 320.0, 5.0e6).status, 0);
    pip::host::StreamVec<double> s{v.data(), nc()};
    const double s0 = s(sv::SMASS), t0 = s(sv::TEMP), p0 = s(sv::PRES);
    const double sflow = s(sv::TOTAL) * s(sv::MW) * s0;
    const double hflow = STV_TOTENT(v.data(), nullptr, nullptr, nullptr);
    const int64_t d = 0, opt = 6, nphase = 2, kphase = 1, maxit = 100, level = 0, start = 1;
    const double tol = 1e-10, pout = 1.0e6;
    int64_t rec[EQB_FLSREC_WORDS] = {};
    USR_UPC02B(v.data(), &d, &d, &d, nullptr, &opt, &t0, &p0, &hflow, &sflow, &pout, &nphase, &kphase, &maxit,
               &tol, &level, &level, &start, rec);
    ASSERT_EQ(rec[0], 0) << services::last_flash().reason;
    EXPECT_NEAR(s(sv::SMASS), s0, 1e-6 * std::fabs(s0) + 1e-6);
    EXPECT_EQ(s(sv::PRES), pout);
    EXPECT_LT(s(sv::TEMP), t0 - 20.0);
    // Expansion work: the enthalpy falls.
    EXPECT_LT(STV_TOTENT(v.data(), nullptr, nullptr, nullptr), hflow);

    const auto before = v;
    const int64_t other = 5;
    USR_UPC02B(v.data(), &d, &d, &d, nullptr, &other, &t0, &p0, &hflow, &sflow, &pout, &nphase, &kphase,
               &maxit, &tol, &level, &level, &start, rec);
    EXPECT_EQ(rec[0], 1);
    EXPECT_EQ(rec[1], 1);
    EXPECT_EQ(v, before);
}

}  // namespace
}  // namespace refhost::testing
