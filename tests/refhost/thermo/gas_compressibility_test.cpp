// The compressibility factor of a lean sweet natural gas against a second, independent method:
// the Dranchuk and Abou-Kassem (1975) fit of the Standing and Katz chart, with the pseudo-critical
// constants of Kay's rule.
#include <cmath>
#include <string>

#include <gtest/gtest.h>

#include "thermo_fixtures.h"

namespace {

using namespace thermo_test;

// Dranchuk and Abou-Kassem, Calculation of Z factors for natural gases using equations of state,
// J. Can. Pet. Technol. 14(3) (1975) 34-36: an eleven-constant equation of state in the reduced
// density rho_r = 0.27 Ppr / (Z Tpr), fitted to the Standing and Katz chart of sweet natural
// gases, 1.0 <= Tpr <= 3.0 and 0.2 <= Ppr <= 30, with an average absolute error of about 1 %:
//   Z = 1 + (A1 + A2/Tpr + A3/Tpr^3 + A4/Tpr^4 + A5/Tpr^5) rho_r + (A6 + A7/Tpr + A8/Tpr^2) rho_r^2
//       - A9 (A7/Tpr + A8/Tpr^2) rho_r^5 + A10 (1 + A11 rho_r^2) (rho_r^2 / Tpr^3) exp(-A11 rho_r^2)
constexpr double kA[11] = {0.3265, -1.0700, -0.5339, 0.01569, -0.05165, 0.5475,
                           -0.7361, 0.1844,  0.1056,  0.6134,  0.7210};

// Z of the fit at a pseudo-reduced temperature and pressure: Newton's method on the reduced
// density, from the ideal gas.
double z_dranchuk_abou_kassem(double tpr, double ppr) {
    const double c1 = kA[0] + kA[1] / tpr + kA[2] / std::pow(tpr, 3) + kA[3] / std::pow(tpr, 4) + kA[4] / std::pow(tpr, 5);
    const double c2 = kA[5] + kA[6] / tpr + kA[7] / (tpr * tpr);
    const double c3 = kA[8] * (kA[6] / tpr + kA[7] / (tpr * tpr));
    const double c4 = kA[9] / std::pow(tpr, 3);
    const double a11 = kA[10];
    double r = 0.27 * ppr / tpr;
    for (int i = 0; i < 50; ++i) {
        const double e = std::exp(-a11 * r * r);
        const double z = 1.0 + c1 * r + c2 * r * r - c3 * std::pow(r, 5) + c4 * r * r * (1.0 + a11 * r * r) * e;
        const double dz = c1 + 2.0 * c2 * r - 5.0 * c3 * std::pow(r, 4) +
                          c4 * e * (2.0 * r + 4.0 * a11 * std::pow(r, 3) - 2.0 * a11 * std::pow(r, 3) * (1.0 + a11 * r * r));
        const double f = z - 0.27 * ppr / (r * tpr);
        const double step = f / (dz + 0.27 * ppr / (r * r * tpr));
        r -= step;
        if (std::fabs(step) < 1e-14 * r) break;
    }
    return 0.27 * ppr / (r * tpr);
}

// The pipeline gas of the examples (90 % methane, no hydrogen sulphide); its pseudo-critical
// temperature and pressure by Kay's rule, the mole-fraction means of the critical constants.
struct SweetGas {
    Mixture mix = make_mixture({"methane", "ethane", "propane", "n-butane", "nitrogen", "carbon-dioxide"});
    double x[6] = {0.900, 0.050, 0.015, 0.005, 0.015, 0.015};
    double tpc = 0.0, ppc = 0.0;   // K, Pa
    SweetGas() {
        for (int i = 0; i < mix.size(); ++i) {
            tpc += x[i] * mix.component(i).tc;
            ppc += x[i] * mix.component(i).pc;
        }
    }
    // Z = P v / (R T) of the gas root with the translated volume.
    double z(double T, double P, Mixture::VolumeShift shift) {
        mix.set_volume_shift(shift);
        PhaseState ps;
        std::string error;
        EXPECT_TRUE(phase_state(mix, x, T, P, Phase::Vapour, ps, &error)) << error;
        return P * ps.v / (kGasConstant * T);
    }
};

// The fit, evaluated here, reproduces the chart's Z of the example gas at 150 bar and 280 K
// (Tpr 1.39, Ppr 3.24); and tends to the ideal gas at low pressure.
TEST(GasCompressibility, TheFitOfTheChart) {
    SweetGas g;
    EXPECT_NEAR(g.tpc, 200.898, 1e-3);
    EXPECT_NEAR(g.ppc, 46.2698e5, 10.0);
    EXPECT_NEAR(z_dranchuk_abou_kassem(280.0 / g.tpc, 150e5 / g.ppc), 0.702, 5e-4);
    EXPECT_NEAR(z_dranchuk_abou_kassem(1.5, 1e-4), 1.0, 1e-4);
}

// Over Tpr 1.2 to 2.0 and Ppr 0.5 to 5 the reference host's Z (the default, temperature-dependent
// translation) stays within 2.5 % of the fit: the fit's own error of about 1 % plus that of a
// cubic equation. The constant translation leaves the dense gas up to 7 % above the fit (near
// Tpr 1.2 and Ppr 3); the default brings it nearer on average and at its worst point.
TEST(GasCompressibility, WithinTheChartOverTheRangeOfPipelines) {
    SweetGas g;
    const double tprs[] = {1.2, 1.3, 1.4, 1.5, 1.6, 1.8, 2.0};
    const double pprs[] = {0.5, 1.0, 1.5, 2.0, 2.5, 3.0, 4.0, 5.0};
    double sum_constant = 0.0, sum_default = 0.0, worst_constant = 0.0, worst_default = 0.0;
    for (double tpr : tprs) {
        for (double ppr : pprs) {
            const double T = tpr * g.tpc, P = ppr * g.ppc, fit = z_dranchuk_abou_kassem(tpr, ppr);
            const double constant = g.z(T, P, Mixture::VolumeShift::Constant) / fit - 1.0;
            const double dependent = g.z(T, P, Mixture::VolumeShift::TemperatureDependent) / fit - 1.0;
            EXPECT_LT(std::fabs(dependent), 0.025) << "Tpr " << tpr << " Ppr " << ppr << ": Z " << fit << " from the fit";
            sum_constant += std::fabs(constant);
            sum_default += std::fabs(dependent);
            worst_constant = std::fmax(worst_constant, std::fabs(constant));
            worst_default = std::fmax(worst_default, std::fabs(dependent));
        }
    }
    EXPECT_LT(sum_default, 0.7 * sum_constant);
    EXPECT_LT(worst_default, 0.5 * worst_constant);
}

}  // namespace
