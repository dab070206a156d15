// Every message of the closed-form routines, one case each: the condition that raises it, the
// lines as the host prints them, and the status that comes back with it.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "closed_form/closed_form.h"
#include "closed_form/gas_equations.h"
#include "fake_fluid.h"
#include "state/shared_state.h"

namespace pip {
namespace {

using fake::ClosedFormTest;

double deg(double d) { return d * pconst(PIVAL) / 180.0; }

// 10000 ft of 12 in from 1000 psia at 60 degF, 60 lb/s of the ideal gas of molecular weight 18,
// climbing at 15 degrees.
ClosedFormSegment segment() {
    ClosedFormSegment s;
    s.pin = 1000.0;
    s.tin = s.tout = 60.0;
    s.mdot = 60.0;
    s.diamh = 1.0;
    s.area = 0.25 * pconst(PIVAL);
    s.relruf = 5e-5;
    s.length = 10000.0;
    s.theta = deg(15.0);
    return s;
}

// Ideal gas ten times lighter (Z = 10) at and above PJUMP psia: the mean-pressure and far-end
// iterations then meet a jump with no root on either side of it.
void jumping_gas(double pjump) {
    fake::fluid().props_at = [pjump](double p, double t, Props& props) {
        fake::ideal_gas(p, t, props);
        if (p >= pjump) props(DENSG) = props(DENNS) = props(DENSG) / 10.0;
    };
}

struct MessageCase {
    const char* name;
    std::function<void(ClosedFormSegment&, FlashContext&)> run;  // set up and calculate
    std::vector<std::string> lines;                               // the report, in full
    int64_t ierr, failed;
};

// Closed form of KEY (IDIR +1 unless the setup says otherwise) through PIPIMP.
auto imp(int64_t key, std::function<void(ClosedFormSegment&)> setup = {}) {
    return [key, setup](ClosedFormSegment& s, FlashContext& ctx) {
        fkeys1(SINGL1) = key;
        if (setup) setup(s);
        PIPIMP(s, ctx);
    };
}

TEST_F(ClosedFormTest, EveryMessageWithItsStatus) {
    const std::string b = "      ";  // lines start with six blanks; the host drops trailing ones
    const std::vector<MessageCase> cases = {
        // PIPIMP
        {"property failure at the known end",
         imp(2, [](ClosedFormSegment&) { fake::fluid().status = [](int n) { return n == 1 ? 1 : 0; }; }),
         {b + "FLUID PROPERTY ROUTINE RETURNED ERROR CODE= 1", b + "AT T= 6.0000E+01, P= 1.0000E+03"}, 1, 0},
        {"key 0", imp(0), {b + "CLOSED-FORM METHOD KEY OUT OF RANGE: SINGL1=    0"}, 0, 1},
        {"key 8", imp(8), {b + "CLOSED-FORM METHOD KEY OUT OF RANGE: SINGL1=    8"}, 0, 1},
        {"property failure at the far end (the pressure stays calculated)",
         imp(7,
             [](ClosedFormSegment& s) {
                 fake::fluid().props_at = [](double, double, Props& p) { fake::liquid(p); };
                 fake::fluid().status = [](int n) { return n == 2 ? 3 : 0; };
                 s.effcy = 100.0;
                 s.theta = 0.0;
             }),
         {b + "FLUID PROPERTY ROUTINE RETURNED ERROR CODE= 3", b + "AT T= 6.0000E+01, P= 9.9626E+02"}, 3, 0},
        {"no flow", imp(5, [](ClosedFormSegment& s) { s.mdot = 0.0; }),
         {b + "CLOSED-FORM METHODS NEED A POSITIVE FLOW, LENGTH, DIAMETER,",
          b + "FLOW AREA, EFFICIENCY AND KNOWN-END PRESSURE:",
          b + "MDOT= 0.0000E+00 LENGTH= 1.0000E+04 D= 1.0000E+00",
          b + "AREA= 7.8540E-01 EFFCY= 1.0000E+00 P= 1.0000E+03"},
         0, 1},
        {"no efficiency", imp(7, [](ClosedFormSegment& s) { s.effcy = -1.0; }),
         {b + "CLOSED-FORM METHODS NEED A POSITIVE FLOW, LENGTH, DIAMETER,",
          b + "FLOW AREA, EFFICIENCY AND KNOWN-END PRESSURE:",
          b + "MDOT= 6.0000E+01 LENGTH= 1.0000E+04 D= 1.0000E+00",
          b + "AREA= 7.8540E-01 EFFCY=-1.0000E+00 P= 1.0000E+03"},
         0, 1},
        {"a gas given to Hazen-Williams", imp(7),
         {b + "THE HAZEN-WILLIAMS EQUATION IS APPLICABLE TO LIQUID",
          b + "SYSTEMS ONLY, BUT THERE IS NO LIQUID IN THIS INSTANCE.", b + "LIQUID VOLUME FRACTION= 0.0000E+00"},
         0, 1},
        {"Hazen-Williams drop beyond the inlet pressure",
         imp(7,
             [](ClosedFormSegment& s) {
                 fake::fluid().props_at = [](double, double, Props& p) { fake::liquid(p); };
                 s.pin = 50.0;
                 s.theta = 0.0;
                 s.effcy = 100.0;
                 s.mdot = 1390.0;
             }),
         {b + "HAZEN-WILLIAMS EQUATION GIVES NO POSITIVE DISCHARGE PRESSURE:",
          b + "P=-1.2023E+03 PSIA  DPFRIC= 1.2523E+03 DPELEV= 0.0000E+00", b + "THE PRESSURE IS SET TO 0."},
         0, 1},
        {"a host that gives no number for the molecular weight",
         imp(1,
             [](ClosedFormSegment&) {
                 fake::fluid().props_at = [](double p, double t, Props& props) {
                     fake::ideal_gas(p, t, props);
                     props(MWG) = NAN;
                 };
             }),
         {b + "CLOSED-FORM EQUATION GAVE NO FINITE RESULT:", b + "P=        NaN DPFRIC=        NaN DPELEV= 0.0000E+00"},
         0, 1},

        // PIPSMT
        {"Smith on a level line",
         imp(1, [](ClosedFormSegment& s) { s.theta = 0.0; }),
         {b + "SMITH EQUATION WILL NOT GIVE RELIABLE RESULTS FOR", b + "HORIZONTAL FLOW."}, 0, 0},
        {"Smith mean pressure without a root", imp(1, [](ClosedFormSegment&) { jumping_gas(920.0); }),
         {b + "ERROR IN SMITH EQUATION ROUTINE:", b + "AVERAGE PRESSURE NOT CONVERGED AFTER 20 ITERATIONS.",
          b + "DIFFERENCE BETWEEN ASSUMED AND ACTUAL AVERAGE", b + "PRESSURE IS -3.4092E+01 PSI."},
         0, 0},
        {"Smith friction beyond the inlet pressure, uphill", imp(1, [](ClosedFormSegment& s) { s.mdot = 600.0; }),
         {b + "PASS NO. 20 CALCULATED SQUARE OF  DISCHARGE PRESSURE IS NEGATIVE.",
          b + "PSQ = -2.9970E+06 DISCHARGE PRESSURE SET TO  9.4367E+02"},
         0, 1},
        {"Smith friction beyond the inlet pressure, downhill",
         imp(1,
             [](ClosedFormSegment& s) {
                 s.mdot = 600.0;
                 s.theta = deg(-15.0);
             }),
         {b + "PASS NO. 20 CALCULATED SQUARE OF  DISCHARGE PRESSURE IS NEGATIVE.",
          b + "PSQ = -3.2425E+06 DISCHARGE PRESSURE SET TO  1.0597E+03", b + "THE SMITH EQUATION MAY WORK FOR THIS PROBLEM",
          b + "IF SHORTER PIPE SECTIONS ARE USED."},
         0, 1},
        // Its inlet counterpart has no case: upstream the friction term is added to e^S POUT^2,
        // and both are at least 0 for any pipe of positive length and diameter, so the square of
        // the inlet pressure is never negative.

        // PIPGEQ
        {"property failure at the first guess",
         imp(3, [](ClosedFormSegment&) { fake::fluid().status = [](int n) { return n == 2 ? 1 : 0; }; }),
         {b + "FLUID PROPERTY ROUTINE RETURNED ERROR CODE= 1", b + " AT T= 6.0000E+01 DEGF AND P= 9.5088E+02 PSIA."},
         1, 0},
        {"property failure in a pass",
         imp(3, [](ClosedFormSegment&) { fake::fluid().status = [](int n) { return n == 4 ? 1 : 0; }; }),
         {b + "FLUID PROPERTY ROUTINE RETURNED ERROR CODE= 1", b + " AT T= 6.0000E+01 DEGF AND P= 1.0000E+03 PSIA."},
         1, 0},
        {"a liquid given to a gas equation",
         imp(2, [](ClosedFormSegment&) { fake::fluid().props_at = [](double, double, Props& p) { fake::liquid(p); }; }),
         {b + "THE CLOSED-FORM METHOD CHOSEN IS APPLICABLE TO GAS", b + "SYSTEMS ONLY, BUT THERE IS NO GAS IN THIS INSTANCE.",
          b + "RESULTS ARE PROBABLY USELESS."},
         0, 0},
        {"a key outside 2-6 given to PIPGEQ itself",
         [](ClosedFormSegment& s, FlashContext& ctx) {
             fkeys1(SINGL1) = 1;
             Props props;
             PIPGEQ(s.length, s.theta, s.diamh, s.effcy, s.pin, s.tin, s.pout, s.tout, s.relruf, s.mdot, props,
                    s.dpelev, s.dpfric, s.ierr, s.failed, ctx);
         },
         {b + "PIPGEQ CALLED WITH A CLOSED-FORM METHOD KEY OUTSIDE 2-6: SINGL1=    1",
          b + "THIS IS A PROGRAMMING ERROR. PLEASE CONTACT", b + "MERIDAN SOFTWARE CUSTOMER SUPPORT."},
         0, 1},
        {"a rate above the line's maximum", imp(5, [](ClosedFormSegment& s) { s.mdot = 6000.0; }),
         {b + "SPECIFIED RATE OF  1.0969E+10 SCF/DAY IS GREATER THAN",
          b + "THE MAXIMUM RATE PREDICTED BY THE PANHANDLE A  EQUATION", b + "QMAX= 7.1488E+08 SCF/DAY."},
         0, 1},
        {"a rate the equation never reproduces", imp(2, [](ClosedFormSegment&) { jumping_gas(900.0); }),
         {b + "WEYMOUTH    EQUATION PRESSURE DROP NOT CONVERGED AFTER", b + "31 ITERATIONS.",
          b + "**** BEST ESTIMATE WILL BE USED.", b + "THIS HAS RESULTED IN A FLOWRATE ERROR OF  1.994864E+07 SCF/DAY."},
         0, 0},

        // A 60000 ft rise gives s = 2.6894: above 9/4 the AGA radicand S2 - s Pbar^2 is below
        // P1^2 (1 - 4 s / 9) at every inlet pressure, so the search upstream steps the inlet
        // pressure up from the static-head floor to 10892.6 psia without a flow and leaves it
        // at the known outlet pressure.
        {"AGA elevation term beyond every inlet pressure, upstream",
         [](ClosedFormSegment& s, FlashContext& ctx) {
             imp(3, [](ClosedFormSegment& s) {
                 fkeys1(IDIR) = -1;
                 s.pin = 0.0;
                 s.pout = 1000.0;
                 s.length = 60000.0;
                 s.theta = deg(90.0);
             })(s, ctx);
             EXPECT_EQ(s.pin, 1000.0);
             EXPECT_EQ(s.pout, 1000.0);
             EXPECT_EQ(s.dpelev, 0.0);
             EXPECT_EQ(s.dpfric, 0.0);
         },
         {b + "SQUARE-ROOT ARGUMENT IN AGA (EXXON) EQUATION = -2.6368E+07", b + "ZERO FLOW PREDICTED."}, 0, 1},

        // PIPAGT
        {"AGA factor of a zero Reynolds number",
         [](ClosedFormSegment&, FlashContext&) {
             int64_t ierr = 0;
             EXPECT_EQ(PIPAGT(0.0, 1e-4, ierr), 0.0);
             EXPECT_EQ(ierr, 1);
         },
         {b + "REYNOLDS NUMBER= 0.0000E+00 PASSED TO AGA", b + "TRANSMISSION FACTOR ROUTINE."}, 0, 0},
        {"AGA smooth-pipe law far below turbulent flow",
         [](ClosedFormSegment&, FlashContext&) {
             int64_t ierr = 0;
             const double f = PIPAGT(1.0, 1e-4, ierr);
             EXPECT_GT(f, 0.0);
             EXPECT_EQ(ierr, 1);
         },
         {b + "AGA RFOOK SINGLE-PHASE FRICTION FACTOR NOT CONVERGED", b + "AFTER 10 ITERATIONS...ERROR= 0.0000E+00"}, 0, 0},
    };
    for (const MessageCase& c : cases) {
        SCOPED_TRACE(c.name);
        SetUp();
        ClosedFormSegment s = segment();
        c.run(s, ctx);
        EXPECT_EQ(report_lines(), c.lines);
        EXPECT_EQ(s.ierr, c.ierr);
        EXPECT_EQ(s.failed, c.failed);
        // Whatever happened, nothing that is not a number is handed back as a pressure, except
        // where a host gave none to work with.
        if (s.failed == 0) {
            EXPECT_TRUE(std::isfinite(s.pin) && std::isfinite(s.pout));
        }
    }
}

}  // namespace
}  // namespace pip
