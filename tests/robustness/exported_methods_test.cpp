// The routines behind the segment methods through their exported interface on the reference host,
// with the arguments they document and no others.
#include <gtest/gtest.h>

#include <vector>

#include "integration/prmt.h"
#include "pipeseg/pipeseg.h"
#include "properties/fluid.h"
#include "refhost/app/app.h"
#include "refhost/app/segment.h"
#include "state/shared_state.h"

namespace {

namespace app = refhost::app;

// The constant-gradient estimate has no fitting arguments: it runs as for a pipe without a
// fitting, and its three parts make up the pressure drop of the estimate.
TEST(ExportedMethods, ConstantGradientEstimateTakesNoFittingArguments) {
    ASSERT_TRUE(app::reset_process());
    auto gas = app::Fluid::define({"methane", "ethane"}, {0.95, 0.05});
    ASSERT_TRUE(gas) << gas.error();
    auto s = app::Stream::at_tp(*gas, 45.0, app::FlowBasis::Mass, 310.0, 60e5);
    ASSERT_TRUE(s) << s.error();
    std::vector<double> sv(s->vector().begin(), s->vector().end());

    using namespace pip::prm;
    pip::fkeys1(pip::IDIR) = 1;
    pip::fkeys2(pip::IMODEL) = pip::MODEL_RIGOROUS;
    double prmt[40] = {};
    prmt[XEND - 1] = prmt[LENGTH - 1] = 30000.0;                 // ft
    prmt[DIAMH - 1] = prmt[DIAM2 - 1] = 2.0;                     // ft
    prmt[AREA - 1] = 3.141592653589793;                          // ft2
    prmt[MDOT - 1] = 45.0 / 0.45359237;                          // lb/s
    prmt[RELRUF - 1] = 1e-4;
    prmt[TIN - 1] = prmt[TOUT - 1] = prmt[TAMBIN - 1] = prmt[TAMBOT - 1] = 98.33;   // degF
    prmt[EFFCY - 1] = 1.0;
    const double pin = 60e5 / 6894.757293168361;                 // psia
    double y[2] = {pin, 98.33};
    const int64_t nprmt = 40, neq = 2;
    int64_t desc[3] = {}, kopset[6] = {1, 0, 0, 0, 2, 0}, nphase = 2, kphase = 1, maxit = 100, kctl = 1;
    int64_t kdgrec[16] = {}, hctx = 0, kreprt = 0, nprof = 0, ksonic = 0;
    kdgrec[4] = -9999;
    double fltol = 1e-10, qprof[1] = {}, xprof[1] = {}, vin = 0, vout = 0, hin = 0, hout = 0, dptol = 1.0;
    double dpfric = 0, dpelev = 0, dpacc = 0;
    std::vector<PIP_WORD> words(64, PIP_WORD{.i = 0});
    PIP_WORD* w = words.data();
    PIPX_PIPCDP(prmt, &nprmt, y, &neq, sv.data(), &desc[0], &desc[1], &desc[2], kopset, &nphase, &kphase, &maxit,
                &fltol, &kctl, kdgrec, &hctx, w, w + 1, w + 2, w + 3, w + 4, w + 5, w + 6, w + 7, w + 8, w + 9, w + 10,
                &kreprt, qprof, xprof, &nprof, w + 11, w + 12, w + 13, w + 14, w + 15, w + 16, w + 17, w + 18, w + 19,
                w + 20, &ksonic, &vin, &vout, &hin, &hout, &dptol, &dpfric, &dpelev, &dpacc, w + 21, w + 22, w + 23);
    EXPECT_EQ(prmt[STATUS - 1], 0.0);
    EXPECT_LT(y[0], pin);
    EXPECT_GT(dpfric, 0.0);
    EXPECT_NEAR(dpfric + dpelev + dpacc, pin - y[0], 1e-9 * pin);
    EXPECT_GT(vout, vin);
}

}  // namespace
