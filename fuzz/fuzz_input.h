// Arbitrary bytes as the arguments of exported routines: reals that break formulas (zero,
// negatives, NaN, infinities, the host's markers, huge and tiny numbers) or raw bit patterns,
// and values drawn inside a range, so that a fuzzer reaches both the checks and the code behind
// them.
#pragma once

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "refhost/kernel/kernel_api.h"

namespace pip::fuzzing {

// The engine's report and diagnostic lines go nowhere: a fuzzer writes millions of them. Once a
// process; call it at the top of each input.
inline void quiet_engine() {
    static const bool quiet = [] {
        refhost::kernel::sink_discard(refhost::kernel::Channel::Report);
        refhost::kernel::sink_discard(refhost::kernel::Channel::Diagnostic);
        return true;
    }();
    (void)quiet;
}

// The input, read front to back; past its end every value is zero.
class Bytes {
public:
    Bytes(const uint8_t* data, size_t size) : p_(data), n_(size) {}
    template <class T>
    T take() {
        T v{};
        const size_t k = n_ < sizeof(T) ? n_ : sizeof(T);
        std::memcpy(&v, p_, k);
        p_ += k;
        n_ -= k;
        return v;
    }
    bool empty() const { return n_ == 0; }

    // A fraction in [0, 1].
    double fraction() { return take<uint16_t>() / 65535.0; }

    // A real: a value that breaks formulas, a raw bit pattern, or (most often) one within
    // [lo, hi], spread logarithmically when both bounds are positive.
    double real(double lo, double hi) {
        const uint8_t sel = take<uint8_t>();
        if (sel < 40) return special(sel);
        if (sel < 56) return take<double>();
        const double f = fraction();
        if (lo > 0.0 && hi > 0.0) return lo * std::pow(hi / lo, f);
        return lo + (hi - lo) * f;
    }

    // An integer: one that breaks counts and keys (0, negatives, the missing marker, huge ones),
    // or one within [lo, hi].
    int64_t integer(int64_t lo, int64_t hi) {
        static constexpr int64_t odd[] = {0, -1, 1, -2147483647, INT64_MIN, INT64_MAX, 1000000, -1000};
        const uint8_t sel = take<uint8_t>();
        if (sel < 24) return odd[sel % (sizeof odd / sizeof odd[0])];
        const uint64_t span = static_cast<uint64_t>(hi - lo) + 1;
        return lo + static_cast<int64_t>(take<uint32_t>() % span);
    }

    // The count of an array the caller supplies: as integer(), but never above HI, the length of
    // the array behind it (a count the array does not match is the caller's fault, not the
    // routine's).
    int64_t count(int64_t lo, int64_t hi) {
        const int64_t n = integer(lo, hi);
        return n > hi ? hi : n;
    }

    static double special(uint8_t k) {
        static const double values[] = {0.0,  -0.0,  1.0,    -1.0,   0.5,     1e-300, -1e-300, 1e300,
                                        -1e300, __builtin_nan(""), __builtin_inf(), -__builtin_inf(),
                                        1.0e35, -1.0e35, 0.999, 1e-5, 62.4, 0.01, 1000.0, 5e-324};
        return values[k % (sizeof values / sizeof values[0])];
    }

private:
    const uint8_t* p_;
    size_t n_;
};

}  // namespace pip::fuzzing
