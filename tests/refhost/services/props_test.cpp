// Property monitors: agreement with the flash's own phase words, derivatives that match the
// values, published reference values through the host path, and the status of bad input.
#include <cmath>
#include <cstring>
#include <limits>

#include "services_fixture.h"

namespace refhost::testing {
namespace {

using PropertyMonitors = ServicesTest;
using pip::host::flash_composition;
using pip::host::stwork_r;

constexpr int64_t kEos = 4, kIdeal = 1, kLevel = 0;
const int64_t kKopset[KOPSET_WORDS] = {1, 0, 0, 0, 2, 0};
const int64_t kWaterKopset[KOPSET_WORDS] = {2, 0, 0, 0, 2, 0};

// The monitors at the flash's temperature and pressure with its phase compositions give the
// phase volumes the flash left in STV_STWORK.
TEST_F(PropertyMonitors, VolumesMatchTheFlashResult) {
    auto v = raw_stream(1.0, 250.0, 4.0e6);
    ASSERT_EQ(flash(v.data(), 2, 250.0, 4.0e6).status, 0);
    const double T = pip::host::stwkwk(pip::host::FTEMP).r, P = pip::host::stwkwk(pip::host::FPRES).r;
    const int64_t* n = pip::host::flash_ncomp();
    const int64_t* idx = pip::host::flash_components();
    double vv = 0, vl = 0;
    int64_t e1 = -1, e2 = -1;
    TPM_VOLV(&T, &P, flash_composition(stw::OVAP), n, idx, kKopset, &kEos, &kLevel, &vv, &e1);
    TPM_VOLL(&T, &P, flash_composition(stw::OLIQ), n, idx, kKopset, &kEos, &kLevel, &vl, &e2);
    EXPECT_EQ(e1, 0);
    EXPECT_EQ(e2, 0);
    EXPECT_NEAR(vv, stwork_r(stw::VV), 1e-9 * vv);
    EXPECT_NEAR(vl, stwork_r(stw::VL), 1e-9 * vl);

    // And the viscosities and surface tension of the phases are physical: gas of the order of
    // 1e-5 Pa s, a light condensate of the order of 1e-4, a tension of a few mN/m.
    double mug = 0, mul = 0, sigma = 0;
    TPM_VISCV(&T, &P, flash_composition(stw::OVAP), n, idx, kKopset, &kEos, &kLevel, &mug, &e1);
    TPM_VISCL(&T, &P, flash_composition(stw::OLIQ), n, idx, kKopset, &kEos, &kLevel, &mul, &e2);
    int64_t e3 = -1;
    TPM_SRFTNY(&T, &P, flash_composition(stw::OLIQ), flash_composition(stw::OVAP), n, idx, kKopset, &kEos,
               &kLevel, &sigma, &e3);
    EXPECT_EQ(e1 + e2 + e3, 0);
    EXPECT_GT(mug, 5e-6);
    EXPECT_LT(mug, 3e-5);
    EXPECT_GT(mul, mug);
    EXPECT_LT(mul, 2e-3);
    EXPECT_GT(sigma, 1e-4);
    EXPECT_LT(sigma, 3e-2);
}

// dH/dT and dV/dT of the thermal monitors are the derivatives of the H and V they return.
TEST_F(PropertyMonitors, ThermalDerivativesMatchFiniteDifferences) {
    const int64_t n = nc();
    std::vector<int64_t> idx(static_cast<size_t>(n));
    for (int64_t i = 0; i < n; ++i) idx[static_cast<size_t>(i)] = i + 1;
    const double* z = fluid().composition().data();
    struct Case {
        bool vapour;
        double T, P;
    };
    for (const Case c : {Case{true, 320.0, 3.0e6}, Case{false, 150.0, 6.0e6}}) {
        auto call = [&](double T, double& V, double& H, double& cp, double& dvdt) {
            int64_t err = -1;
            (c.vapour ? TPM_VMTHRM : TPM_LMTHMY)(&T, &c.P, z, &n, idx.data(), kKopset, &kEos, &kEos, &kLevel,
                                                 &V, &H, &cp, &dvdt, &err);
            EXPECT_EQ(err, 0);
        };
        double V, H, cp, dvdt, Vp, Hp, Vm, Hm, x1, x2;
        const double dT = 1e-3;
        call(c.T, V, H, cp, dvdt);
        call(c.T + dT, Vp, Hp, x1, x2);
        call(c.T - dT, Vm, Hm, x1, x2);
        EXPECT_NEAR(cp, (Hp - Hm) / (2 * dT), 1e-5 * cp) << (c.vapour ? "vapour" : "liquid");
        EXPECT_NEAR(dvdt, (Vp - Vm) / (2 * dT), 1e-5 * std::fabs(dvdt));
        EXPECT_GT(cp, 0.0);
        EXPECT_GT(dvdt, 0.0);
    }
}

// One point's monitors share its phase states: the viscosity's vapour state answers the vapour
// volume of the same point, and what it answers is what the equation of state calculates afresh,
// to the bit. Another root, or a temperature one rounding unit away, is calculated.
TEST_F(PropertyMonitors, MonitorsOfOnePointShareItsPhaseStates) {
    const int64_t n = nc();
    std::vector<int64_t> idx(static_cast<size_t>(n));
    for (int64_t i = 0; i < n; ++i) idx[static_cast<size_t>(i)] = i + 1;
    const double* z = fluid().composition().data();
    const double T = 150.0, P = 1.0e6, T_next = std::nextafter(T, 300.0);
    auto volume = [&](bool vapour, double t) {
        double v = 0;
        int64_t err = -1;
        (vapour ? TPM_VOLV : TPM_VOLL)(&t, &P, z, &n, idx.data(), kKopset, &kEos, &kLevel, &v, &err);
        EXPECT_EQ(err, 0);
        return v;
    };
    auto repeats = [] { return services::warm_stats().phase_repeats; };
    double mu = 0;
    int64_t err = -1;
    TPM_VISCV(&T, &P, z, &n, idx.data(), kKopset, &kEos, &kLevel, &mu, &err);
    ASSERT_EQ(err, 0);
    const int64_t r0 = repeats();
    const double vapour = volume(true, T);
    EXPECT_EQ(repeats(), r0 + 1);
    const double liquid = volume(false, T), next = volume(true, T_next);
    EXPECT_EQ(repeats(), r0 + 1);

    ASSERT_TRUE(services::restart_fluid());   // nothing kept
    EXPECT_EQ(repeats(), 0);
    const double fresh[3] = {volume(true, T), volume(false, T), volume(true, T_next)};
    EXPECT_EQ(repeats(), 0);
    const double kept[3] = {vapour, liquid, next};
    EXPECT_EQ(std::memcmp(kept, fresh, sizeof kept), 0);
    EXPECT_GT(vapour, 2.0 * liquid);   // two roots at this state: the key holds the root
}

// Calculation code 1 is the ideal gas; the equation of state reaches it at low pressure.
TEST_F(PropertyMonitors, IdealGasCodeAndLimit) {
    const int64_t n = nc();
    std::vector<int64_t> idx(static_cast<size_t>(n));
    for (int64_t i = 0; i < n; ++i) idx[static_cast<size_t>(i)] = i + 1;
    const double* z = fluid().composition().data();
    const double T = 300.0;
    for (const double P : {1.0e3, 5.0e6}) {
        double vi = 0, ve = 0;
        int64_t err = -1;
        TPM_VOLV(&T, &P, z, &n, idx.data(), kKopset, &kIdeal, &kLevel, &vi, &err);
        EXPECT_EQ(err, 0);
        EXPECT_DOUBLE_EQ(vi, thermo::kGasConstant * T / P);
        TPM_VOLV(&T, &P, z, &n, idx.data(), kKopset, &kEos, &kLevel, &ve, &err);
        if (P < 1e4) EXPECT_NEAR(ve / vi, 1.0, 1e-4);
        else EXPECT_LT(ve / vi, 0.95);  // compressibility of a natural gas at 50 bar
    }
}

// Published values through the monitors (fluid with water and hexane; compositions packed).
TEST_F(PropertyMonitors, ReferenceValuesThroughTheHostPath) {
    auto f = app::Fluid::define({"methane", "n-hexane", "water"}, {0.4, 0.3, 0.3});
    ASSERT_TRUE(f) << f.error();
    const int64_t one = 1;
    double x1 = 1.0;
    double value = 0;
    int64_t err = -1;

    // Methane at 300 K and 0.1 MPa: 11.19 uPa s (NIST Chemistry WebBook, fluid properties).
    {
        const double T = 300.0, P = 1.0e5;
        const int64_t idx = 1;
        TPM_VISCV(&T, &P, &x1, &one, &idx, kKopset, &kEos, &kLevel, &value, &err);
        EXPECT_EQ(err, 0);
        EXPECT_NEAR(value, 11.19e-6, 0.10 * 11.19e-6);
    }
    // Liquid water at 298.15 K and 0.1 MPa: 890.0 uPa s (IAPWS 2008, Table 4 neighbourhood);
    // the same with the free-water method record.
    for (const int64_t* kop : {kKopset, kWaterKopset}) {
        const double T = 298.15, P = 1.0e5;
        const int64_t idx = 3;
        TPM_VISCL(&T, &P, &x1, &one, &idx, kop, &kEos, &kLevel, &value, &err);
        EXPECT_EQ(err, 0);
        EXPECT_NEAR(value, 890.0e-6, 0.10 * 890.0e-6);
    }
    // Water against its vapour at 298.15 K: 71.97 mN/m (IAPWS 1994).
    {
        const double T = 298.15, P = 1.0e5;
        const int64_t idx = 3;
        double none = 0.0;
        TPM_SRFTNY(&T, &P, &x1, &none, &one, &idx, kWaterKopset, &kEos, &kLevel, &value, &err);
        EXPECT_EQ(err, 0);
        EXPECT_NEAR(value, 71.97e-3, 0.005 * 71.97e-3);
    }
    // n-Hexane against air-free vapour at 298.15 K: 17.89 mN/m (Jasper, J. Phys. Chem. Ref.
    // Data 1 (1972) 841).
    {
        const double T = 298.15, P = 1.0e5;
        const int64_t idx = 2;
        double none = 0.0;
        TPM_SRFTNY(&T, &P, &x1, &none, &one, &idx, kKopset, &kEos, &kLevel, &value, &err);
        EXPECT_EQ(err, 0);
        EXPECT_NEAR(value, 17.89e-3, 0.15 * 17.89e-3);
    }
}

// Bad input: a status and a zero value, never a crash.
TEST_F(PropertyMonitors, BadInputGivesAStatus) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    double x[2] = {0.5, 0.5}, zero[2] = {0.0, 0.0};
    int64_t idx[2] = {1, 3}, bad_idx[2] = {1, 99};
    const int64_t two = 2, none = 0, many = 1000, code9 = 9;
    struct Case {
        const char* what;
        double T, P;
        const double* x;
        const int64_t* n;
        const int64_t* idx;
        const int64_t* code;
        int64_t status;
    };
    const Case cases[] = {
        {"temperature NaN", nan, 1e6, x, &two, idx, &kEos, 3},
        {"pressure negative", 300.0, -1.0, x, &two, idx, &kEos, 3},
        {"code 9", 300.0, 1e6, x, &two, idx, &code9, 2},
        {"component 99", 300.0, 1e6, x, &two, bad_idx, &kEos, 1},
        {"no components", 300.0, 1e6, x, &none, idx, &kEos, 1},
        {"more components than the fluid", 300.0, 1e6, x, &many, idx, &kEos, 1},
        {"all-zero composition", 300.0, 1e6, zero, &two, idx, &kEos, 1},
        {"no composition", 300.0, 1e6, nullptr, &two, idx, &kEos, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        double value = 123.0, h = 1, cp = 1, dv = 1;
        int64_t err = -1;
        TPM_VISCV(&c.T, &c.P, c.x, c.n, c.idx, kKopset, c.code, &kLevel, &value, &err);
        EXPECT_EQ(err, c.status);
        EXPECT_EQ(value, 0.0);
        value = 123.0;
        TPM_VOLL(&c.T, &c.P, c.x, c.n, c.idx, kKopset, c.code, &kLevel, &value, &err);
        EXPECT_EQ(err, c.status);
        EXPECT_EQ(value, 0.0);
        value = 123.0;
        TPM_LMTHMY(&c.T, &c.P, c.x, c.n, c.idx, kKopset, c.code, c.code, &kLevel, &value, &h, &cp, &dv, &err);
        EXPECT_EQ(err, c.status);
        EXPECT_EQ(value + h + cp + dv, 0.0);
    }
}

}  // namespace
}  // namespace refhost::testing
