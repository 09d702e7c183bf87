// hgm's functions against the C library, at hard arguments against the true
// values, and at the special values of IEEE arithmetic.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <string>

#include "platform/mathf.h"

namespace {

// Checks hgm's double functions in three ways and its float overloads in a fourth. Seeded
// generators draw arguments from ranges chosen per function and compare hgm with the C library; a
// table of hard arguments is compared with known true values; a table of special values is
// compared bit for bit. The first two measure error with Ulps and allow a small distance, while
// both tables go through Eval, which turns a row's function name into a call. The last test holds
// the float overloads to the double ones. Generators are local to the tests and start from fixed
// seeds, so no test depends on another having run.
constexpr double kInf = std::numeric_limits<double>::infinity();
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// Distance in units in the last place, across zero and into subnormals.
int64_t Ulps(double a, double b) {
    // Read as integers, positive doubles already sort by value, but negative ones sort backwards
    // because the format is sign and magnitude. Negating the magnitude bits of a negative number
    // puts both halves on one increasing integer line. -0.0 has magnitude 0, so it lands on the
    // same point as 0.0.
    auto ordered = [](double d) {
        int64_t i = std::bit_cast<int64_t>(d);
        return i < 0 ? -(i & INT64_MAX) : i;
    };
    // Neighbouring doubles are now one apart, whatever their exponent. The smallest subnormal maps
    // to 1 and its negative to -1, so they are 2 apart with the shared zero between them. Infinity
    // sits one step above the largest finite double, so a tolerance of 1 accepts either of those
    // two for the other.
    int64_t d = ordered(a) - ordered(b);
    return d < 0 ? -d : d;
}

// A SplitMix64 generator. A test's arguments follow from its seed and the order of its draws
// alone, so adding or removing a draw shifts the arguments that come after it in the same
// generator.
struct SplitMix {
    uint64_t s;
    uint64_t Next() {
        // The step is odd, so the state visits all 2^64 values before it repeats. The shifts and
        // odd multiplications below can be undone, so different states give different outputs, and
        // small seeds such as 0x90 still yield well-spread bits.
        uint64_t z = (s += 0x9e3779b97f4a7c15ull);
        z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ull;
        z = (z ^ (z >> 27)) * 0x94d049bb133111ebull;
        return z ^ (z >> 31);
    }
    // The top 53 bits are what a double holds exactly, so the conversion does not round, and
    // scaling by 2^-53 gives a fraction in [0, 1). For example, a shifted draw of 2^52 is one
    // half, and Uniform(-7, 7) then returns 0.
    double Uniform(double lo, double hi) { return lo + (hi - lo) * double(Next() >> 11) * 0x1p-53; }
    double AnyFinite() {  // any finite double, every exponent equally likely
        // Raw bits whose exponent field is all ones are infinities or NaNs. That is one exponent
        // in 2048, so a redraw is rare, but the number of draws used is not fixed. Both signs,
        // zeros and subnormals can come out.
        for (;;) {
            double d = std::bit_cast<double>(Next());
            if (std::isfinite(d)) return d;
        }
    }
    // Uniform mantissa in [1, 2) times 2^e, e in [lo, hi].
    double Binade(int lo, int hi) { return std::ldexp(Uniform(1, 2), lo + int(Next() % uint64_t(hi - lo + 1))); }
    bool Coin() { return Next() & 1; }
};

using Unary = double (*)(double);

// One row of the comparison with the C library. The sampler in arg has to stay inside the
// function's domain, because Ulps compares bit patterns and gives NaN no special treatment.
// tolerance is in the units Ulps returns.
struct UnaryCase {
    const char* name;
    Unary ours;
    Unary libc;
    int64_t tolerance;
    double (*arg)(SplitMix&);
};

// Mixes four kinds of argument in equal shares, since reduction by multiples of pi/2 gets harder
// as the argument grows. The first range covers a little more than one full turn each way, the
// second many turns, the third magnitudes up to the top exponent, and the last adds the
// subnormals.
double TrigArg(SplitMix& r) {
    switch (r.Next() % 4) {
        case 0: return r.Uniform(-7, 7);
        case 1: return r.Uniform(-1e6, 1e6);
        case 2: return (r.Coin() ? -1 : 1) * r.Binade(-40, 1023);
        default: return r.AnyFinite();
    }
}
// A remainder of 1 or 2 picks the narrow range, so about two thirds of the draws fall where atan
// still bends noticeably; the rest cover the whole range of exponents, where the result is mostly
// either close to x or close to pi/2.
double AtanArg(SplitMix& r) { return r.Next() % 3 ? r.Uniform(-4, 4) : r.AnyFinite(); }
// Results stay within [-1, 1], outside which asin and acos give NaN.
double UnitArg(SplitMix& r) {
    switch (r.Next() % 3) {
        case 0: return r.Uniform(-1, 1);
        // Crowds towards the ends at -1 and 1, where the slopes of asin and acos grow without
        // bound. The distance from 1 shrinks by a random power of two: a draw of 0.5 with shift 51
        // gives 1 - 2^-52. It is at most 1, so the value before the sign is never negative.
        case 1: return (r.Coin() ? -1 : 1) * (1 - std::ldexp(r.Uniform(0, 1), -int(r.Next() % 52)));
        // Small magnitudes down to 2^-60, which the uniform case would almost never reach.
        default: return (r.Coin() ? -1 : 1) * r.Binade(-60, -1);
    }
}
double ExpArg(SplitMix& r) {
    switch (r.Next() % 3) {
        case 0: return r.Uniform(-20, 20);
        // Runs slightly past both ends of the useful range: exp overflows to infinity just above
        // 709.78 and rounds to zero just below -745.13, so the subnormal results in between are
        // sampled as well.
        case 1: return r.Uniform(-745.2, 709.8);
        // Tiny arguments of either sign, where the result is 1 or close to it and the rounding of
        // 1 + x decides the last bit.
        default: return (r.Coin() ? -1 : 1) * r.Binade(-60, 0);
    }
}
// Never negative, so log and log10 do not return NaN here. An argument of zero is allowed: both
// libraries then give -infinity, which Ulps counts as distance 0.
double LogArg(SplitMix& r) {
    switch (r.Next() % 3) {
        case 0: return r.Uniform(0, 4);
        // Closes in on 1 from both sides. The logarithm passes through zero there, so an ulp of
        // the result is tiny and any absolute error that would be harmless elsewhere shows up.
        case 1: return 1 + std::ldexp(r.Uniform(-1, 1), -int(r.Next() % 53));
        default: return std::fabs(r.AnyFinite());
    }
}

// The C library's log10 is itself up to 1.5 ulp off; ours stays within half
// an ulp (see the hard cases), so the two may differ by 2.
#define HG_PAIR(f) [](double x) { return hgm::f(x); }, [](double x) { return std::f(x); }
// HG_PAIR fills ours and libc together, so the two pointers of a row cannot name different
// functions. The lambdas are needed because the names are overloaded: the double parameter selects
// the double version, and a lambda without captures converts to a plain function pointer.
const UnaryCase kUnary[] = {
    {"sin", HG_PAIR(sin), 1, TrigArg},    {"cos", HG_PAIR(cos), 1, TrigArg},
    {"tan", HG_PAIR(tan), 1, TrigArg},    {"asin", HG_PAIR(asin), 1, UnitArg},
    {"acos", HG_PAIR(acos), 1, UnitArg},  {"atan", HG_PAIR(atan), 1, AtanArg},
    {"exp", HG_PAIR(exp), 1, ExpArg},     {"log", HG_PAIR(log), 1, LogArg},
    {"log10", HG_PAIR(log10), 2, LogArg},
};
#undef HG_PAIR

// Samples for each function of one argument, and again for each of atan2 and pow.
constexpr int kSamples = 40000;

TEST(Mathf, UnaryFunctionsAgreeWithTheCLibrary) {
    for (const UnaryCase& c : kUnary) {
        // The seed comes from the first and third letters of the name, so a name needs at least
        // three characters. For "sin" it is 0x5eed0000 + 115 * 131 + 110 = 0x5eed3b47. "log" and
        // "log10" share those letters and their sampler, so they are tested at the same arguments.
        SplitMix rng{0x5eed0000u + uint64_t(c.name[0]) * 131 + uint64_t(c.name[2])};
        int64_t worst = 0;
        double worst_x = 0;
        for (int i = 0; i < kSamples; ++i) {
            double x = c.arg(rng);
            int64_t d = Ulps(c.ours(x), c.libc(x));
            // Only a strictly larger distance replaces the record, so worst_x is the first
            // argument that reached the worst error. It stays 0 when the two libraries agree on
            // every sample.
            if (d > worst) {
                worst = d;
                worst_x = x;
            }
        }
        // Checked once per function after its samples, so a failure is one line naming the worst
        // argument rather than thousands. Hexfloat prints that argument exactly, ready to be
        // pasted into the table of hard cases.
        EXPECT_LE(worst, c.tolerance) << c.name << " at " << std::hexfloat << worst_x;
    }
}

TEST(Mathf, Atan2AndPowAgreeWithTheCLibrary) {
    SplitMix rng{0xa7a2};
    for (int i = 0; i < kSamples; ++i) {
        double y, x;
        // The kind of argument follows the loop index rather than a draw, so the three kinds get
        // equal shares.
        switch (i % 3) {
            case 0: y = rng.Uniform(-10, 10), x = rng.Uniform(-10, 10); break;
            // Independent exponents make y / x overflow or underflow often, though the angle
            // itself is still well defined.
            case 1: y = rng.AnyFinite(), x = rng.AnyFinite(); break;
            // Keeps y below 1 in magnitude while x runs from about 2^-100 to 2^100, so the angle
            // moves from near pi/2 to near 0 or pi, depending on the sign of x.
            default: y = rng.Uniform(-1, 1), x = (rng.Coin() ? -1 : 1) * rng.Binade(-100, 100); break;
        }
        // ASSERT ends the whole test at the first miss, so pow is not sampled if atan2 fails.
        ASSERT_LE(Ulps(hgm::atan2(y, x), std::atan2(y, x)), 1) << std::hexfloat << y << " " << x;
    }
    // A generator of its own, so changing how atan2's arguments are drawn leaves pow's arguments
    // as they are.
    SplitMix prng{0x90};
    for (int i = 0; i < kSamples; ++i) {
        double x, y;
        switch (i % 4) {
            case 0: x = prng.Uniform(0, 10), y = prng.Uniform(-30, 30); break;
            // A base close to 1 with a huge exponent. The exponent multiplies any error in log(x),
            // and an absolute error in y * log(x) becomes a relative error in the result. With a
            // shift of 20, y * log(x) can reach about 1e10 * 9.5e-7 = 9500, far into overflow;
            // with 39 it stays near 0.02.
            case 1: x = 1 + std::ldexp(prng.Uniform(-1, 1), -int(prng.Next() % 40)), y = prng.Uniform(-1e10, 1e10); break;
            // A negative base has a real power only for a whole exponent; another one would give
            // NaN. The remainder 0..400 less 200 gives -200..200, so odd exponents, which keep the
            // minus sign, and even ones, which drop it, both occur.
            case 2: x = -prng.Uniform(0, 3), y = double(int64_t(prng.Next() % 401) - 200); break;
            // Bases of any exponent, subnormals included. Exponents up to 2 in magnitude are
            // enough to push the largest and smallest of them past either end of the range.
            default: x = std::fabs(prng.AnyFinite()), y = prng.Uniform(-2, 2); break;
        }
        ASSERT_LE(Ulps(hgm::pow(x, y), std::pow(x, y)), 1) << std::hexfloat << x << " " << y;
    }
}

// One call and its answer. b is 0 and unused for functions of one argument.
// SpecialValuesFollowIeee also builds one of these to pass its arguments to Eval.
struct HardCase {
    const char* fn;
    double a, b;
    double expected;  // the true value, correctly rounded
};

// Arguments where reduction or rounding is hard: near multiples of pi/2 (the
// closest double to one is the first), huge arguments, the edges of exp's
// range and of the subnormals, logs near 1, pow with large exponents.
const HardCase kHard[] = {
    {"sin", 0x1.6ac5b262ca1ffp+849, 0, 0x1.0000000000000p+0},
    {"cos", 0x1.6ac5b262ca1ffp+849, 0, -0x1.14ae72e6ba22fp-61},
    {"tan", 0x1.6ac5b262ca1ffp+849, 0, -0x1.d9ba9a7975636p+60},
    {"sin", 0x1.0f0cf064dd592p+73, 0, -0x1.b453ab76bf397p-1},
    {"cos", 0x1.0f0cf064dd592p+73, 0, 0x1.0be2cef01c8f4p-1},
    {"tan", 0x1.0f0cf064dd592p+73, 0, -0x1.a0f79c1b6b257p+0},
    {"sin", 0x1.2d97c7f3321d2p+1, 0, 0x1.6a09e667f3bcdp-1},
    {"cos", 0x1.2d97c7f3321d2p+1, 0, -0x1.6a09e667f3bccp-1},
    {"tan", 0x1.2d97c7f3321d2p+1, 0, -0x1.0000000000001p+0},
    {"sin", 0x1.921fb54442d18p+0, 0, 0x1.0000000000000p+0},
    {"cos", 0x1.921fb54442d18p+0, 0, 0x1.1a62633145c07p-54},
    {"tan", 0x1.921fb54442d18p+0, 0, 0x1.d02967c31cdb5p+53},
    {"sin", 0x1.921fb54442d18p+1, 0, 0x1.1a62633145c07p-53},
    {"cos", 0x1.921fb54442d18p+1, 0, -0x1.0000000000000p+0},
    {"tan", 0x1.921fb54442d18p+1, 0, -0x1.1a62633145c07p-53},
    {"sin", 0x1.2d97c7f3321d2p+2, 0, -0x1.0000000000000p+0},
    {"cos", 0x1.2d97c7f3321d2p+2, 0, -0x1.a79394c9e8a0ap-53},
    {"tan", 0x1.2d97c7f3321d2p+2, 0, 0x1.3570efd768923p+52},
    {"sin", 0x1.921fb54442d18p+2, 0, -0x1.1a62633145c07p-52},
    {"cos", 0x1.921fb54442d18p+2, 0, 0x1.0000000000000p+0},
    {"tan", 0x1.921fb54442d18p+2, 0, -0x1.1a62633145c07p-52},
    {"sin", 0x1.fffffffffffffp+1023, 0, 0x1.452fc98b34e97p-8},
    {"cos", 0x1.fffffffffffffp+1023, 0, -0x1.fffe62ecfab75p-1},
    {"tan", 0x1.fffffffffffffp+1023, 0, -0x1.4530cfe729484p-8},
    {"sin", 0x1p+1023, 0, 0x1.205248cbdb760p-1},
    {"cos", 0x1p+1023, 0, -0x1.a719f26c232bfp-1},
    {"tan", 0x1p+1023, 0, -0x1.5ce6b4c0d02a3p-1},
    {"sin", 0x1p+20, 0, 0x1.526ccb2fc8656p-2},
    {"cos", 0x1p+20, 0, 0x1.e33ada92fe2aep-1},
    {"tan", 0x1p+20, 0, 0x1.6692e5779206fp-2},
    {"sin", 0x1.fffffffffffffp+19, 0, 0x1.526ccb2de52a8p-2},
    {"cos", 0x1.fffffffffffffp+19, 0, 0x1.e33ada9352c61p-1},
    {"tan", 0x1.fffffffffffffp+19, 0, 0x1.6692e575533f1p-2},
    {"sin", 0x1.0000000000001p+20, 0, 0x1.526ccb338edb1p-2},
    {"cos", 0x1.0000000000001p+20, 0, 0x1.e33ada9254f48p-1},
    {"tan", 0x1.0000000000001p+20, 0, 0x1.6692e57c0f96cp-2},
    {"sin", 0x1.8p+7, 0, -0x1.6b74f5f8d7afbp-2},
    {"cos", 0x1.8p+7, 0, -0x1.dea9dd10bc26ap-1},
    {"tan", 0x1.8p+7, 0, 0x1.84c51135711aep-2},
    {"sin", 0x1.921fb54442d18p-1, 0, 0x1.6a09e667f3bccp-1},
    {"cos", 0x1.921fb54442d18p-1, 0, 0x1.6a09e667f3bcdp-1},
    {"tan", 0x1.921fb54442d18p-1, 0, 0x1.fffffffffffffp-1},
    {"sin", 0x1.921fb54442d19p-1, 0, 0x1.6a09e667f3bcdp-1},
    {"cos", 0x1.921fb54442d19p-1, 0, 0x1.6a09e667f3bccp-1},
    {"tan", 0x1.921fb54442d19p-1, 0, 0x1.0000000000001p+0},
    {"sin", 0x1.63p+8, 0, -0x1.f9bd0307d1de3p-16},
    {"cos", 0x1.63p+8, 0, -0x1.fffffffc18e4cp-1},
    {"tan", 0x1.63p+8, 0, 0x1.f9bd030bacc16p-16},
    {"sin", 0x1.9638p+16, 0, -0x1.aed6a3bd944a3p-1},
    {"cos", 0x1.9638p+16, 0, 0x1.14a064dc2b3a0p-1},
    {"tan", 0x1.9638p+16, 0, -0x1.8eb69134807fap+0},
    {"sin", 0x1.28e1f28p+25, 0, -0x1.cafaf6c81b444p-1},
    {"cos", 0x1.28e1f28p+25, 0, 0x1.c5c9ebd090b2fp-2},
    {"tan", 0x1.28e1f28p+25, 0, -0x1.02edc3dd06703p+1},
    {"sin", 0x1.d7b9cp+17, 0, -0x1.ae62beef9729ep-1},
    {"cos", 0x1.d7b9cp+17, 0, -0x1.1554924644b06p-1},
    {"tan", 0x1.d7b9cp+17, 0, 0x1.8d488c98858b3p+0},
    {"sin", 0x1.1cd22e3dc6ecep+996, 0, 0x1.4a9f8bd1b2c1cp-1},
    {"cos", 0x1.1cd22e3dc6ecep+996, 0, 0x1.86f00ccced6dap-1},
    {"tan", 0x1.1cd22e3dc6ecep+996, 0, 0x1.b10202b1554b5p-1},
    {"sin", 0x1p-1074, 0, 0x0.0000000000001p-1022},
    {"cos", 0x1p-1074, 0, 0x1.0000000000000p+0},
    {"tan", 0x1p-1074, 0, 0x0.0000000000001p-1022},
    {"sin", 0x1p-1022, 0, 0x1.0000000000000p-1022},
    {"cos", 0x1p-1022, 0, 0x1.0000000000000p+0},
    {"tan", 0x1p-1022, 0, 0x1.0000000000000p-1022},
    {"sin", 0x1p-26, 0, 0x1.0000000000000p-26},
    {"cos", 0x1p-26, 0, 0x1.fffffffffffffp-1},
    {"tan", 0x1p-26, 0, 0x1.0000000000000p-26},
    {"sin", 0x1.d2e8c82a8ab44p+1001, 0, 0x1.a885df580b115p-1},
    {"cos", 0x1.d2e8c82a8ab44p+1001, 0, -0x1.1e39630b4f81ap-1},
    {"tan", 0x1.d2e8c82a8ab44p+1001, 0, -0x1.7bb1e893687e2p+0},
    {"exp", 0x1.62e42fefa39efp+9, 0, 0x1.fffffffffff2ap+1023},
    {"exp", 0x1.62e42fefa39fp+9, 0, kInf},
    {"exp", -0x1.6232bdd7abcd2p+9, 0, 0x1.000000000007cp-1022},
    {"exp", -0x1.74385446d71c3p+9, 0, 0x0.0000000000001p-1022},
    {"exp", -0x1.74910d52d3051p+9, 0, 0x0.0000000000001p-1022},
    {"exp", -0x1.74910d52d3052p+9, 0, 0x0.0p+0},
    {"exp", -0x1.72p+9, 0, 0x0.0000000000055p-1022},
    {"exp", -0x1.6ap+9, 0, 0x0.000002ce791f3p-1022},
    {"exp", 0x1p-54, 0, 0x1.0000000000000p+0},
    {"exp", -0x1p-54, 0, 0x1.0000000000000p+0},
    {"exp", 0x1p-53, 0, 0x1.0000000000001p+0},
    {"exp", -0x1p+0, 0, 0x1.78b56362cef38p-2},
    {"exp", 0x1p+0, 0, 0x1.5bf0a8b145769p+1},
    {"exp", 0x1.2c4p+9, 0, 0x1.43ab129a8811ap+866},
    {"exp", -0x1.0cp+8, 0, 0x1.480a4df8f6e9cp-387},
    {"log", 0x1p-1074, 0, -0x1.74385446d71c3p+9},
    {"log10", 0x1p-1074, 0, -0x1.434e6420f4374p+8},
    {"log", 0x1.8p-1072, 0, -0x1.7352fbe705cb3p+9},
    {"log10", 0x1.8p-1072, 0, -0x1.42872f35587a0p+8},
    {"log", 0x1p-1022, 0, -0x1.6232bdd7abcd2p+9},
    {"log10", 0x1p-1022, 0, -0x1.33a7146f72a42p+8},
    {"log", 0x1.fffffffffffffp-1023, 0, -0x1.6232bdd7abcd2p+9},
    {"log10", 0x1.fffffffffffffp-1023, 0, -0x1.33a7146f72a42p+8},
    {"log", 0x1.fffffffffffffp+1023, 0, 0x1.62e42fefa39efp+9},
    {"log10", 0x1.fffffffffffffp+1023, 0, 0x1.34413509f79ffp+8},
    {"log", 0x1.fffffffffffffp-1, 0, -0x1.0000000000000p-53},
    {"log10", 0x1.fffffffffffffp-1, 0, -0x1.bcb7b1526e50fp-55},
    {"log", 0x1.0000000000001p+0, 0, 0x1.fffffffffffffp-53},
    {"log10", 0x1.0000000000001p+0, 0, 0x1.bcb7b1526e50dp-54},
    {"log", 0x1.6a09e667f3bcdp+0, 0, 0x1.62e42fefa39f0p-2},
    {"log10", 0x1.6a09e667f3bcdp+0, 0, 0x1.34413509f7a00p-3},
    {"log", 0x1.6a09e667f3bcdp-1, 0, -0x1.62e42fefa39eep-2},
    {"log10", 0x1.6a09e667f3bcdp-1, 0, -0x1.34413509f79fep-3},
    {"log", 0x1.4p+3, 0, 0x1.26bb1bbb55516p+1},
    {"log10", 0x1.4p+3, 0, 0x1.0000000000000p+0},
    {"log", 0x1.f4p+9, 0, 0x1.ba18a998fffa0p+2},
    {"log10", 0x1.f4p+9, 0, 0x1.8000000000000p+1},
    {"log", 0x1.0f0cf064dd592p+73, 0, 0x1.95414621954fep+5},
    {"log10", 0x1.0f0cf064dd592p+73, 0, 0x1.6000000000000p+4},
    {"log", 0x1.999999999999ap-4, 0, -0x1.26bb1bbb55515p+1},
    {"log10", 0x1.999999999999ap-4, 0, -0x1.0000000000000p+0},
    {"pow", 0x1p+1, 0x1.4p+3, 0x1.0000000000000p+10},
    {"pow", 0x1.4p+3, 0x1.6p+4, 0x1.0f0cf064dd592p+73},
    {"pow", 0x1p+1, -0x1.0cap+10, 0x0.0000000000001p-1022},
    {"pow", 0x1p+1, 0x1.ffcp+9, 0x1.6a09e667f3bcdp+1023},
    {"pow", 0x1p-1, 0x1.0c8p+10, 0x0.0000000000001p-1022},
    {"pow", 0x1.8p+1, 0x1p-1, 0x1.bb67ae8584caap+0},
    {"pow", 0x1.0000000000001p+0, 0x1p+60, 0x1.41c7a8814be19p+369},
    {"pow", 0x1.fffffffffffffp-1, 0x1p+62, 0x1.44109edb2088fp-739},
    {"pow", 0x1.4p+3, 0x1.34p+8, 0x1.1ccf385ebc8a0p+1023},
    {"pow", 0x1.4p+3, -0x1.434cccccccccdp+8, 0x0.0000000000001p-1022},
    {"pow", 0x1.8p+0, -0x1.cb13333333333p+10, 0x0.0000000000001p-1022},
    {"pow", 0x1.c16d9a0095928p-997, 0x1.051eb851eb852p+0, 0x1.d9d11a046bc37p-1017},
    {"pow", 0x1p-1074, 0x1p-1, 0x1.0000000000000p-537},
    {"pow", 0x1p-1074, -0x1.ccccccccccccdp-1, 0x1.8406003b2aecdp+966},
    {"pow", 0x1.cp+2, 0x1.6cp+8, 0x1.d638480421ec9p+1021},
    {"pow", 0x1.cp+2, -0x1.7ep+8, 0x0.0000000000003p-1022},
    {"pow", 0x1.999999999999ap-4, 0x1.8p+1, 0x1.0624dd2f1a9fdp-10},
    {"pow", 0x1.4p+2, 0x1.5555555555555p-2, 0x1.b5c0fbcfec4d3p+0},
    {"pow", 0x1.0000002af31dcp+0, 0x1.dcd65p+29, 0x1.5829da79b05f4p+14},
    {"atan", 0x1p-30, 0, 0x1.0000000000000p-30},
    {"atan", 0x1.0000000000001p+60, 0, 0x1.921fb54442d18p+0},
    {"atan", 0x1p+60, 0, 0x1.921fb54442d18p+0},
    {"atan", 0x1.fffffffffffffp-1, 0, 0x1.921fb54442d18p-1},
    {"atan", 0x1p-5, 0, 0x1.ffd55bba97625p-6},
    {"atan", 0x1.fffe5fc6f2a28p-6, 0, 0x1.ffd3bbe97df6ap-6},
    {"atan", 0x1.8p-4, 0, 0x1.7ee182602f10fp-4},
    {"atan", 0x1p+4, 0, 0x1.82250768ac529p+0},
    {"atan", 0x1.2p+0, 0, 0x1.b034f38649c88p-1},
    {"asin", 0x1.fffffffffffffp-1, 0, 0x1.921fb50442d18p+0},
    {"acos", 0x1.fffffffffffffp-1, 0, 0x1.0000000000000p-26},
    {"asin", -0x1.fffffffffffffp-1, 0, -0x1.921fb50442d18p+0},
    {"acos", -0x1.fffffffffffffp-1, 0, 0x1.921fb52442d18p+1},
    {"asin", 0x1.6a09e667f3bcdp-1, 0, 0x1.921fb54442d19p-1},
    {"acos", 0x1.6a09e667f3bcdp-1, 0, 0x1.921fb54442d18p-1},
    {"asin", 0x1.6a09e667f3bccp-1, 0, 0x1.921fb54442d17p-1},
    {"acos", 0x1.6a09e667f3bccp-1, 0, 0x1.921fb54442d19p-1},
    {"asin", 0x1p-27, 0, 0x1.0000000000000p-27},
    {"acos", 0x1p-27, 0, 0x1.921fb52442d18p+0},
    {"asin", 0x1p-56, 0, 0x1.0000000000000p-56},
    {"acos", 0x1p-56, 0, 0x1.921fb54442d18p+0},
    {"asin", 0x1.ff972474538efp-1, 0, 0x1.87e217e11ce11p+0},
    {"acos", 0x1.ff972474538efp-1, 0, 0x1.47b3ac64be0edp-5},
    {"asin", 0x1p-1, 0, 0x1.0c152382d7366p-1},
    {"acos", 0x1p-1, 0, 0x1.0c152382d7366p+0},
    {"atan2", 0x1.6e4p-997, 0x1.7e43c8800759cp+996, 0x0.0p+0},
    {"atan2", 0x1.7e43c8800759cp+996, 0x1.6e4p-997, 0x1.921fb54442d18p+0},
    {"atan2", 0x1p-1074, 0x1p-1074, 0x1.921fb54442d18p-1},
    {"atan2", 0x1p-1074, -0x1p+0, 0x1.921fb54442d18p+1},
    {"atan2", 0x1.8p+1, -0x1p+2, 0x1.3fc176b7a8560p+1},
    {"atan2", -0x1.8p+1, -0x1p+2, -0x1.3fc176b7a8560p+1},
    {"atan2", 0x1.fffffffffffffp+1023, -0x1.fffffffffffffp+1023, 0x1.2d97c7f3321d2p+1},
    {"atan2", 0x1p+0, 0x1p+61, 0x1.0000000000000p-61},
    {"atan2", 0x1p+0, -0x1p+61, 0x1.921fb54442d18p+1},
    {"atan2", 0x1p-1074, 0x1.8p+1, 0x0.0p+0},
};

// Dispatches by name so that one table can mix functions of one and two arguments. A new function
// needs a line here before rows can use it.
double Eval(const HardCase& h) {
    // Held as a std::string so that == compares the text; comparing the const char pointers would
    // compare addresses.
    std::string f = h.fn;
    if (f == "sin") return hgm::sin(h.a);
    if (f == "cos") return hgm::cos(h.a);
    if (f == "tan") return hgm::tan(h.a);
    if (f == "asin") return hgm::asin(h.a);
    if (f == "acos") return hgm::acos(h.a);
    if (f == "atan") return hgm::atan(h.a);
    if (f == "atan2") return hgm::atan2(h.a, h.b);
    if (f == "exp") return hgm::exp(h.a);
    if (f == "log") return hgm::log(h.a);
    if (f == "log10") return hgm::log10(h.a);
    if (f == "pow") return hgm::pow(h.a, h.b);
    // A misspelt name in a table fails the test without stopping it. The 0 merely lets the caller
    // go on to the next row, whatever its own comparison then says.
    ADD_FAILURE() << "unknown function " << f;
    return 0;
}

// The expected values do not come from the C library, so this also catches an error that both
// libraries might share.
TEST(Mathf, HardArgumentsStayWithinAnUlpOfTheTrueValue) {
    for (const HardCase& h : kHard) {
        double got = Eval(h);
        // EXPECT rather than ASSERT, so one run reports every failing row. Ulps sees no difference
        // between 0.0 and -0.0, so the sign of a zero result is left to SpecialValuesFollowIeee.
        EXPECT_LE(Ulps(got, h.expected), 1)
            << h.fn << "(" << std::hexfloat << h.a << ", " << h.b << ") = " << got << ", want " << h.expected;
    }
}

// Same layout as HardCase but a stricter comparison: no ulp of slack, and the sign of zero counts.
struct Special {
    const char* fn;
    double a, b;
    double expected;  // compared bit for bit (any NaN matches any NaN)
};

// The rows pin results that an error bound cannot express: signs of zero, infinities, NaN, and
// answers that must be exact, such as log10(1000) = 3. In pow(-2, -1081) the magnitude 2^-1081 is
// less than half the smallest subnormal, 2^-1074, so it rounds to zero, and the odd exponent makes
// that -0.0. The last row's result, about 2^-1024, is subnormal and must not be flushed to zero.
const Special kSpecial[] = {
    {"sin", 0.0, 0, 0.0}, {"sin", -0.0, 0, -0.0}, {"sin", kInf, 0, kNaN}, {"sin", -kInf, 0, kNaN},
    {"sin", kNaN, 0, kNaN}, {"sin", 0x1p-1074, 0, 0x1p-1074}, {"sin", -0x1p-1030, 0, -0x1p-1030},
    {"cos", 0.0, 0, 1.0}, {"cos", -0.0, 0, 1.0}, {"cos", kInf, 0, kNaN}, {"cos", kNaN, 0, kNaN},
    {"tan", -0.0, 0, -0.0}, {"tan", kInf, 0, kNaN}, {"tan", 0x1p-1074, 0, 0x1p-1074},
    {"asin", -0.0, 0, -0.0}, {"asin", 1.0, 0, 0x1.921fb54442d18p+0}, {"asin", -1.0, 0, -0x1.921fb54442d18p+0},
    {"asin", 1.0000000000000002, 0, kNaN}, {"asin", -kInf, 0, kNaN}, {"asin", kNaN, 0, kNaN},
    {"acos", 1.0, 0, 0.0}, {"acos", -1.0, 0, 0x1.921fb54442d18p+1}, {"acos", 0.0, 0, 0x1.921fb54442d18p+0},
    {"acos", -0.0, 0, 0x1.921fb54442d18p+0}, {"acos", 2.0, 0, kNaN}, {"acos", kNaN, 0, kNaN},
    {"atan", -0.0, 0, -0.0}, {"atan", kInf, 0, 0x1.921fb54442d18p+0}, {"atan", -kInf, 0, -0x1.921fb54442d18p+0},
    {"atan", kNaN, 0, kNaN}, {"atan", 0x1p-1074, 0, 0x1p-1074},
    {"atan2", 0.0, 0.0, 0.0}, {"atan2", -0.0, 0.0, -0.0}, {"atan2", 0.0, -0.0, 0x1.921fb54442d18p+1},
    {"atan2", -0.0, -0.0, -0x1.921fb54442d18p+1}, {"atan2", 0.0, -3.0, 0x1.921fb54442d18p+1},
    {"atan2", -0.0, 5.0, -0.0}, {"atan2", 2.0, 0.0, 0x1.921fb54442d18p+0}, {"atan2", -2.0, -0.0, -0x1.921fb54442d18p+0},
    {"atan2", 1.0, -kInf, 0x1.921fb54442d18p+1}, {"atan2", -1.0, -kInf, -0x1.921fb54442d18p+1},
    {"atan2", 1.0, kInf, 0.0}, {"atan2", -1.0, kInf, -0.0}, {"atan2", kInf, 3.0, 0x1.921fb54442d18p+0},
    {"atan2", -kInf, -3.0, -0x1.921fb54442d18p+0}, {"atan2", kInf, kInf, 0x1.921fb54442d18p-1},
    {"atan2", -kInf, -kInf, -0x1.2d97c7f3321d2p+1}, {"atan2", kNaN, 1.0, kNaN}, {"atan2", 1.0, kNaN, kNaN},
    {"exp", 0.0, 0, 1.0}, {"exp", -0.0, 0, 1.0}, {"exp", kInf, 0, kInf}, {"exp", -kInf, 0, 0.0},
    {"exp", kNaN, 0, kNaN}, {"exp", 710.0, 0, kInf}, {"exp", -746.0, 0, 0.0}, {"exp", 1e308, 0, kInf},
    {"log", 1.0, 0, 0.0}, {"log", 0.0, 0, -kInf}, {"log", -0.0, 0, -kInf}, {"log", -1.0, 0, kNaN},
    {"log", -0x1p-1074, 0, kNaN}, {"log", kInf, 0, kInf}, {"log", -kInf, 0, kNaN}, {"log", kNaN, 0, kNaN},
    {"log10", 1.0, 0, 0.0}, {"log10", 1000.0, 0, 3.0}, {"log10", 1e-300, 0, -300.0}, {"log10", 1e22, 0, 22.0},
    {"log10", 0.0, 0, -kInf}, {"log10", -2.0, 0, kNaN}, {"log10", kInf, 0, kInf},
    {"pow", kNaN, 0.0, 1.0}, {"pow", kNaN, -0.0, 1.0}, {"pow", 1.0, kNaN, 1.0}, {"pow", -1.0, kInf, 1.0},
    {"pow", -1.0, -kInf, 1.0}, {"pow", 2.0, kNaN, kNaN}, {"pow", kNaN, 2.0, kNaN},
    {"pow", 0.0, -3.0, kInf}, {"pow", -0.0, -3.0, -kInf}, {"pow", -0.0, -2.0, kInf}, {"pow", -0.0, -0.5, kInf},
    {"pow", 0.0, 3.0, 0.0}, {"pow", -0.0, 3.0, -0.0}, {"pow", -0.0, 2.0, 0.0}, {"pow", -0.0, 0.5, 0.0},
    {"pow", 0.5, -kInf, kInf}, {"pow", 2.0, -kInf, 0.0}, {"pow", -0.5, kInf, 0.0}, {"pow", -2.0, kInf, kInf},
    {"pow", -kInf, -3.0, -0.0}, {"pow", -kInf, -2.0, 0.0}, {"pow", -kInf, 3.0, -kInf}, {"pow", -kInf, 2.5, kInf},
    {"pow", kInf, -1.0, 0.0}, {"pow", kInf, 0.1, kInf}, {"pow", -8.0, 1.0 / 3.0, kNaN},
    {"pow", -2.0, 3.0, -8.0}, {"pow", -2.0, 4.0, 16.0}, {"pow", -2.0, -1.0, -0.5}, {"pow", 2.0, 10.0, 1024.0},
    {"pow", 10.0, 22.0, 1e22}, {"pow", -10.0, 1e300, kInf}, {"pow", -0.5, 1e300, 0.0}, {"pow", 2.0, 1024.0, kInf},
    {"pow", -2.0, 1025.0, -kInf}, {"pow", 2.0, -1080.0, 0.0}, {"pow", -2.0, -1081.0, -0.0}, {"pow", 0x1p-1074, 2.0, 0.0},
    {"pow", 9.0, 0.5, 3.0}, {"pow", 0x1.fffffffffffffp1023, -1.0, 0x0.4000000000000p-1022},
};

TEST(Mathf, SpecialValuesFollowIeee) {
    for (const Special& s : kSpecial) {
        // The trailing 0 fills HardCase's expected field, which Eval does not read.
        double got = Eval({s.fn, s.a, s.b, 0});
        // NaN is handled first because its sign and payload bits may vary, so comparing bits could
        // reject a correct result.
        if (std::isnan(s.expected)) {
            EXPECT_TRUE(std::isnan(got)) << s.fn << "(" << s.a << ", " << s.b << ") = " << got;
        } else {
            // Compares the bits because == on doubles treats 0.0 and -0.0 as equal and would miss
            // a wrong sign.
            EXPECT_EQ(std::bit_cast<uint64_t>(got), std::bit_cast<uint64_t>(s.expected))
                << s.fn << "(" << s.a << ", " << s.b << ") = " << std::hexfloat << got << ", want " << s.expected;
        }
    }
}

// The argument's type selects the overload, so each line compares the float version with the
// double version narrowed to float. Equality is exact: computing in float along the way, or
// rounding twice, could change the last bit.
TEST(Mathf, FloatOverloadsRoundTheDoubleResultOnce) {
    SplitMix rng{0xf10a7};
    for (int i = 0; i < 2000; ++i) {
        float x = float(rng.Uniform(-50, 50));
        // Within [-1, 1] for asin and acos. A NaN would fail EXPECT_EQ even with NaN on both
        // sides, so the arguments must stay in each function's domain; p is kept non-negative for
        // log, log10 and pow for the same reason.
        float u = float(rng.Uniform(-1, 1));
        float p = float(rng.Uniform(0, 20));
        EXPECT_EQ(hgm::sin(x), float(hgm::sin(double(x))));
        EXPECT_EQ(hgm::cos(x), float(hgm::cos(double(x))));
        EXPECT_EQ(hgm::tan(x), float(hgm::tan(double(x))));
        EXPECT_EQ(hgm::asin(u), float(hgm::asin(double(u))));
        EXPECT_EQ(hgm::acos(u), float(hgm::acos(double(u))));
        EXPECT_EQ(hgm::atan(x), float(hgm::atan(double(x))));
        EXPECT_EQ(hgm::atan2(u, x), float(hgm::atan2(double(u), double(x))));
        // The product is formed before the conversion on both sides, so both overloads see the
        // same argument. The results lie between about e^-80 and e^80 = 5.5e34, inside float's
        // normal range, which leaves overflow and underflow to the two checks after the loop.
        EXPECT_EQ(hgm::exp(u * 80), float(hgm::exp(double(u * 80))));
        EXPECT_EQ(hgm::log(p), float(hgm::log(double(p))));
        EXPECT_EQ(hgm::log10(p), float(hgm::log10(double(p))));
        EXPECT_EQ(hgm::pow(p, u * 10), float(hgm::pow(double(p), double(u * 10))));
    }
    EXPECT_EQ(hgm::exp(100.0f), std::numeric_limits<float>::infinity());  // overflows as a float
    // e^-110 is about 1.7e-48, an ordinary double but less than half the smallest float subnormal,
    // 1.4e-45, so narrowing it gives zero.
    EXPECT_EQ(hgm::exp(-110.0f), 0.0f);
}

}  // namespace
