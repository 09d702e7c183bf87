// mathf.cpp -- the project's own transcendental functions.
//
// Built from IEEE double + - * / and sqrt only, with integer bit work for
// exponents, so every machine and every optimisation level gives the same bits
// (the build sets -ffp-contract=off; nothing here may be fused). Each function
// reduces its argument, evaluates a short series on a small interval and keeps
// the rounding errors in a second double ("double-double"), so the results
// stay within about half an ulp of the true value. The constants come from
// tools/mathconst/gen_mathf_tables.py.
#include "platform/mathf.h"

#include <bit>
#include <cstdint>
#include <limits>

namespace hgm {
namespace {

// A value carried as hi + lo, |lo| <= half an ulp of hi.
struct DD {
    double hi;
    double lo;
};

#include "platform/mathf_tables.inc"

constexpr double kInf = std::numeric_limits<double>::infinity();
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

uint64_t Bits(double x) { return std::bit_cast<uint64_t>(x); }
double FromBits(uint64_t b) { return std::bit_cast<double>(b); }
double Abs(double x) { return FromBits(Bits(x) & 0x7fffffffffffffffull); }
bool SignBit(double x) { return (Bits(x) >> 63) != 0; }
double CopySign(double mag, double sign) {
    return FromBits((Bits(mag) & 0x7fffffffffffffffull) | (Bits(sign) & 0x8000000000000000ull));
}
bool IsNaN(double x) { return (Bits(x) & 0x7fffffffffffffffull) > 0x7ff0000000000000ull; }
bool IsInf(double x) { return (Bits(x) & 0x7fffffffffffffffull) == 0x7ff0000000000000ull; }

// 2^k for a normal exponent (-1022 <= k <= 1023).
double Pow2(int k) { return FromBits(uint64_t(k + 1023) << 52); }

// x * 2^k, exact whenever the result is a normal number.
double ScaleB(double x, int k) {
    while (k > 1000) {
        x *= Pow2(1000);
        k -= 1000;
    }
    while (k < -1000) {
        x *= Pow2(-1000);
        k += 1000;
    }
    return x * Pow2(k);
}

// The binary exponent of a finite non-zero x (floor(log2 |x|)), subnormals included.
int Exponent(double x) {
    uint64_t b = Bits(x) & 0x7fffffffffffffffull;
    int e = int(b >> 52);
    if (e == 0) return -1011 - std::countl_zero(b);  // subnormal: 12 leading bits of sign and exponent
    return e - 1023;
}

// Error-free transformations (Knuth, Dekker). They rely on exact IEEE rounding
// of each operation, which -ffp-contract=off guarantees.
DD TwoSum(double a, double b) {
    double s = a + b;
    double bb = s - a;
    double e = (a - (s - bb)) + (b - bb);
    return {s, e};
}

DD FastTwoSum(double a, double b) {  // needs |a| >= |b| or a == 0
    double s = a + b;
    double e = b - (s - a);
    return {s, e};
}

void Split(double a, double* hi, double* lo) {
    double t = 134217729.0 * a;  // 2^27 + 1
    *hi = t - (t - a);
    *lo = a - *hi;
}

DD TwoProd(double a, double b) {
    double p = a * b;
    double ah, al, bh, bl;
    Split(a, &ah, &al);
    Split(b, &bh, &bl);
    double e = ((ah * bh - p) + ah * bl + al * bh) + al * bl;
    return {p, e};
}

DD Sub(DD a, DD b) {
    DD s = TwoSum(a.hi, -b.hi);
    return FastTwoSum(s.hi, s.lo + (a.lo - b.lo));
}

DD Div(DD a, DD b) {
    double q = a.hi / b.hi;
    DD p = TwoProd(q, b.hi);
    double r = (((a.hi - p.hi) - p.lo) + a.lo) - q * b.lo;
    return FastTwoSum(q, r / b.hi);
}

DD Sqrt(DD a) {
    double s = std::sqrt(a.hi);
    DD p = TwoProd(s, s);
    double r = ((a.hi - p.hi) - p.lo) + a.lo;
    return FastTwoSum(s, r / (s + s));
}

// Nearest integer of |x| < 2^51 as a double, ties to even.
double RoundToInt(double x) {
    constexpr double kMagic = 0x1.8p52;
    return (x + kMagic) - kMagic;
}

// (m.hi + m.lo) * 2^k, correctly rounded also where the result is subnormal,
// overflowing to infinity. m is a normalised double-double near 1.
double Finish(DD m, int k) {
    if (k > -1022 || (k == -1022 && m.hi >= 1.0)) return ScaleB(m.hi, k);  // normal
    // At or below the smallest normal number: round the exact value,
    // m * 2^(k + 1074) < 2^52, to a whole count of the smallest subnormal.
    int shift = k + 1074;
    if (shift < -2) return 0.0;
    double vh = ScaleB(m.hi, shift);
    double vl = ScaleB(m.lo, shift);
    double n = (vh + 0x1p52) - 0x1p52;  // nearest integer, ties to even
    double d = vh - n;                  // exact
    if (d == 0.5 && vl > 0.0) n += 1.0;
    else if (d == -0.5 && vl < 0.0) n -= 1.0;
    return n * 0x1p-1074;
}

// ---------------------------------------------------------------- sin, cos, tan

// sin(r) for |r| <= pi/4 + a little, r = hi + lo. Taylor series to r^17: the
// first term left out is below 2^-63 of the result on this interval.
DD SinKernel(DD r) {
    double z = r.hi * r.hi;
    double p = -0x1.5555555555555p-3 +  // -1/3!
               z * (0x1.1111111111111p-7 +  // 1/5!
               z * (-0x1.a01a01a01a01ap-13 +  // -1/7!
               z * (0x1.71de3a556c734p-19 +  // 1/9!
               z * (-0x1.ae64567f544e4p-26 +  // -1/11!
               z * (0x1.6124613a86d09p-33 +  // 1/13!
               z * (-0x1.ae7f3e733b81fp-41 +  // -1/15!
               z * 0x1.952c77030ad4ap-49))))));  // 1/17!
    double t = r.hi * (z * p) + r.lo * (1.0 - 0.5 * z);
    return FastTwoSum(r.hi, t);
}

// cos(r) for |r| <= pi/4 + a little. 1 - r^2/2 is formed exactly, the rest of
// the series (to r^18) is a small correction.
DD CosKernel(DD r) {
    DD z = TwoProd(r.hi, r.hi);
    double hz = 0.5 * z.hi;
    double w = 1.0 - hz;
    double corr = ((1.0 - w) - hz) - 0.5 * z.lo;
    double c = 0x1.5555555555555p-5 +  // 1/4!
               z.hi * (-0x1.6c16c16c16c17p-10 +  // -1/6!
               z.hi * (0x1.a01a01a01a01ap-16 +  // 1/8!
               z.hi * (-0x1.27e4fb7789f5cp-22 +  // -1/10!
               z.hi * (0x1.1eed8eff8d898p-29 +  // 1/12!
               z.hi * (-0x1.93974a8c07c9dp-37 +  // -1/14!
               z.hi * (0x1.ae7f3e733b81fp-45 +  // 1/16!
               z.hi * -0x1.6827863b97d97p-53))))));  // -1/18!
    double t = corr + (z.hi * z.hi * c - r.hi * r.lo);
    return FastTwoSum(w, t);
}

// Bit `start` onwards (bit 1 is the first after the binary point) of 2/pi,
// 64 of them, the first at the top. Bits before the point are zero.
uint64_t TwoOverPiWindow(int start) {
    int idx = start - 1;
    if (idx < 0) {
        if (idx <= -64) return 0;
        return TwoOverPiWindow(1) >> -idx;
    }
    int word = idx / 64, off = idx % 64;
    uint64_t v = kTwoOverPiBits[word] << off;
    if (off) v |= kTwoOverPiBits[word + 1] >> (64 - off);
    return v;
}

// 64 bits of the 192-bit number w[2]:w[1]:w[0] from bit `pos` up (bits below
// 0 read as zero).
uint64_t FractionBits(const uint64_t w[3], int pos) {
    if (pos <= -64 || pos >= 192) return 0;
    if (pos < 0) return w[0] << -pos;
    int idx = pos / 64, off = pos % 64;
    uint64_t v = w[idx] >> off;
    if (off && idx + 1 < 3) v |= w[idx + 1] << (64 - off);
    return v;
}

// Reduces ax >= 0 (finite) to r in [-pi/4, pi/4] (a hair wider) with
// ax = q * pi/2 + r; returns q mod 4.
int ReducePio2(double ax, DD* r) {
    if (ax <= 0x1.921fb54442d18p-1) {  // pi/4
        *r = {ax, 0.0};
        return 0;
    }
    if (ax < 0x1p20) {
        // Cody-Waite: k * part1 and k * part2 are exact, and so is ax - k * part1.
        double k = RoundToInt(ax * kTwoOverPi);
        double t = ax - k * kPio2Part1;
        DD s = TwoSum(t, -(k * kPio2Part2));
        *r = FastTwoSum(s.hi, s.lo - k * kPio2Part3);
        return int(uint64_t(k) & 3);
    }
    // Payne-Hanek: multiply the 53-bit integer mantissa by the 192 bits of
    // 2/pi that matter for its exponent; the product's bits 190 and 191 are
    // the quadrant and the bits below are the fraction of a quadrant.
    uint64_t b = Bits(ax);
    uint64_t m = (b & 0xfffffffffffffull) | 0x10000000000000ull;
    int e = int(b >> 52) - 1075;  // ax = m * 2^e
    uint64_t w2 = TwoOverPiWindow(e - 1), w1 = TwoOverPiWindow(e + 63),
             w0 = TwoOverPiWindow(e + 127);
    using u128 = unsigned __int128;
    u128 p0 = u128(m) * w0, p1 = u128(m) * w1, p2 = u128(m) * w2;
    uint64_t l0 = uint64_t(p0);
    u128 acc = (p0 >> 64) + uint64_t(p1);
    uint64_t l1 = uint64_t(acc);
    acc = (acc >> 64) + (p1 >> 64) + uint64_t(p2);
    uint64_t l2 = uint64_t(acc);
    // Product = ...:l2:l1:l0; only its bits below 192 matter (the rest are
    // multiples of 4 quadrants). Quadrant: bits 190..191, bits 62..63 of l2.
    int q = int(l2 >> 62);
    uint64_t f2 = l2 & 0x3fffffffffffffffull, f1 = l1, f0 = l0;  // 190-bit fraction
    bool neg = false;
    if (f2 >> 61) {  // fraction >= 1/2: round the quadrant up, take 1 - fraction
        q = (q + 1) & 3;
        neg = true;
        // 2^190 - f: two's complement over 190 bits.
        f0 = ~f0;
        f1 = ~f1;
        f2 = ~f2 & 0x3fffffffffffffffull;
        if (++f0 == 0 && ++f1 == 0) ++f2;
    }
    // The leading 106 bits of the fraction as hi + lo (value = F * 2^-190).
    const uint64_t fw[3] = {f0, f1, f2};
    int top = f2 ? 191 - std::countl_zero(f2) : f1 ? 127 - std::countl_zero(f1)
                                                   : 63 - std::countl_zero(f0 | 1);
    constexpr uint64_t k53 = (1ull << 53) - 1;
    double hi = double(FractionBits(fw, top - 52) & k53) * ScaleB(1.0, top - 52 - 190);
    double lo = double(FractionBits(fw, top - 105) & k53) * ScaleB(1.0, top - 105 - 190);
    DD f = FastTwoSum(hi, lo);
    DD pr = TwoProd(f.hi, kPio2.hi);
    pr.lo += f.hi * kPio2.lo + f.lo * kPio2.hi;
    *r = FastTwoSum(pr.hi, pr.lo);
    if (neg) *r = {-r->hi, -r->lo};
    return q;
}

}  // namespace

double sin(double x) {
    if (IsNaN(x)) return x + x;
    if (IsInf(x)) return kNaN;
    double ax = Abs(x);
    if (ax < 0x1p-27) return x;  // sin x = x to the last bit
    DD r;
    int q = ReducePio2(ax, &r);
    double v;
    switch (q) {
        case 0: v = SinKernel(r).hi; break;
        case 1: v = CosKernel(r).hi; break;
        case 2: v = -SinKernel(r).hi; break;
        default: v = -CosKernel(r).hi; break;
    }
    return SignBit(x) ? -v : v;
}

double cos(double x) {
    if (IsNaN(x)) return x + x;
    if (IsInf(x)) return kNaN;
    double ax = Abs(x);
    if (ax < 0x1p-27) return 1.0;
    DD r;
    int q = ReducePio2(ax, &r);
    switch (q) {
        case 0: return CosKernel(r).hi;
        case 1: return -SinKernel(r).hi;
        case 2: return -CosKernel(r).hi;
        default: return SinKernel(r).hi;
    }
}

double tan(double x) {
    if (IsNaN(x)) return x + x;
    if (IsInf(x)) return kNaN;
    double ax = Abs(x);
    if (ax < 0x1p-27) return x;
    DD r;
    int q = ReducePio2(ax, &r);
    DD s = SinKernel(r), c = CosKernel(r);
    double v = (q & 1) ? -Div(c, s).hi : Div(s, c).hi;
    return SignBit(x) ? -v : v;
}

namespace {

// ---------------------------------------------------------------- atan family

// atan(a) for 0 <= a <= 1 (a hair more is fine). With c = k/16 the nearest
// sixteenth, atan a = atan c + atan u, u = (a - c) / (1 + a c), |u| <= 1/32.
DD AtanKernel(DD a) {
    int k = int(a.hi * 16.0 + 0.5);
    DD u = a;
    if (k > 0) {
        double c = k * 0.0625;
        DD num = TwoSum(a.hi - c, a.lo);  // a.hi - c is exact
        DD p = TwoProd(a.hi, c);
        DD den = TwoSum(1.0, p.hi);
        den = FastTwoSum(den.hi, den.lo + p.lo + a.lo * c);
        u = Div(num, den);
    }
    double z = u.hi * u.hi;
    double p = -0x1.5555555555555p-2 +  // -1/3
               z * (0x1.999999999999ap-3 +  // 1/5
               z * (-0x1.2492492492492p-3 +  // -1/7
               z * (0x1.c71c71c71c71cp-4 +  // 1/9
               z * (-0x1.745d1745d1746p-4 +  // -1/11
               z * (0x1.3b13b13b13b14p-4 +  // 1/13
               z * -0x1.1111111111111p-4)))));  // -1/15
    double t = u.lo + u.hi * (z * p);
    DD s = TwoSum(kAtanTable[k].hi, u.hi);
    return FastTwoSum(s.hi, s.lo + (kAtanTable[k].lo + t));
}

// atan(num / den) in [0, pi/2] for num, den >= 0, not both 0, of similar size.
DD AtanRatio(DD num, DD den) {
    if (num.hi <= den.hi) return AtanKernel(Div(num, den));
    return Sub(kPio2, AtanKernel(Div(den, num)));
}

// 1 - x^2 for 0 <= x <= 1, exactly to double-double precision.
DD OneMinusSquare(double x) {
    DD p = TwoProd(x, x);
    DD d = TwoSum(1.0, -p.hi);
    return FastTwoSum(d.hi, d.lo - p.lo);
}

}  // namespace

double atan(double x) {
    if (IsNaN(x)) return x + x;
    double ax = Abs(x);
    if (ax < 0x1p-27) return x;
    if (ax > 0x1p60) return CopySign(kPio2.hi, x);
    DD r = ax <= 1.0 ? AtanKernel({ax, 0.0}) : Sub(kPio2, AtanKernel(Div({1.0, 0.0}, {ax, 0.0})));
    return CopySign(r.hi, x);
}

double atan2(double y, double x) {
    if (IsNaN(x) || IsNaN(y)) return x + y;
    bool xneg = SignBit(x);
    if (y == 0.0) return xneg ? CopySign(kPiDD.hi, y) : y;  // +-0 or +-pi
    if (x == 0.0) return CopySign(kPio2.hi, y);
    if (IsInf(x)) {
        if (IsInf(y)) return CopySign(xneg ? 0x1.2d97c7f3321d2p+1 : 0x1.921fb54442d18p-1, y);
        return xneg ? CopySign(kPiDD.hi, y) : CopySign(0.0, y);
    }
    if (IsInf(y)) return CopySign(kPio2.hi, y);
    double ax = Abs(x), ay = Abs(y);
    int ex = Exponent(ax), ey = Exponent(ay);
    DD r;
    if (ey - ex > 60) {
        r = kPio2;  // the ratio's contribution is below an ulp
    } else if (ex - ey > 60) {
        r = {ay / ax, 0.0};  // atan q = q to the last bit; may underflow
    } else {
        r = AtanRatio({ScaleB(ay, -ex), 0.0}, {ScaleB(ax, -ex), 0.0});
    }
    if (xneg) r = Sub(kPiDD, r);
    return CopySign(r.hi, y);
}

double asin(double x) {
    if (IsNaN(x)) return x + x;
    double ax = Abs(x);
    if (ax > 1.0) return kNaN;
    if (ax < 0x1p-27) return x;
    if (ax == 1.0) return CopySign(kPio2.hi, x);
    DD r = AtanRatio({ax, 0.0}, Sqrt(OneMinusSquare(ax)));
    return CopySign(r.hi, x);
}

double acos(double x) {
    if (IsNaN(x)) return x + x;
    double ax = Abs(x);
    if (ax > 1.0) return kNaN;
    if (x == 1.0) return 0.0;
    if (x == -1.0) return kPiDD.hi;
    if (ax < 0x1p-57) return kPio2.hi;
    DD r = AtanRatio(Sqrt(OneMinusSquare(ax)), {ax, 0.0});
    if (SignBit(x)) r = Sub(kPiDD, r);
    return r.hi;
}

namespace {

// ---------------------------------------------------------------- exp, log, pow

// exp(z) for a double-double z with |z| < about 1100, as m * 2^k with m a
// double-double near 1. z = (32 k + j) ln2/32 + r, |r| <= ln2/64; exp z =
// 2^k * 2^(j/32) * exp r, the series of exp r to r^8.
DD ExpCore(DD z, int* k) {
    double nd = RoundToInt(z.hi * kInvLn2Times32);
    double t = z.hi - nd * kLn2By32Part1;  // exact
    DD r = TwoSum(t, -(nd * kLn2By32Part2));
    r = FastTwoSum(r.hi, r.lo + z.lo);
    int n = int(nd);
    int j = n & 31;
    *k = (n - j) / 32;
    double h = r.hi;
    double q = h * h * (0.5 + h * (0x1.5555555555555p-3 +  // 1/3!
                             h * (0x1.5555555555555p-5 +  // 1/4!
                             h * (0x1.1111111111111p-7 +  // 1/5!
                             h * (0x1.6c16c16c16c17p-10 +  // 1/6!
                             h * (0x1.a01a01a01a01ap-13 +  // 1/7!
                             h * 0x1.a01a01a01a01ap-16))))));  // 1/8!
    // exp r - 1 = p.hi + p.lo
    DD p = FastTwoSum(h, r.lo + q + h * r.lo);
    const DD& tj = kExp2Table[j];
    DD s = TwoProd(tj.hi, p.hi);
    DD m = FastTwoSum(tj.hi, s.hi);
    return FastTwoSum(m.hi, m.lo + (s.lo + tj.hi * p.lo + tj.lo + tj.lo * p.hi));
}

// ln x for a positive finite x, as a double-double. x = 2^e m with m in
// [sqrt(1/2), sqrt 2), m = F (1 + s) with F = j/128 the nearest 128th,
// |s| <= 1/180; ln x = e ln2 + ln F + ln(1 + s), the last from its series.
DD LogCore(double x) {
    int e = 0;
    if (x < 0x1p-1022) {
        x *= 0x1p54;
        e = -54;
    }
    uint64_t b = Bits(x);
    e += int(b >> 52) - 1023;
    double m = FromBits((b & 0xfffffffffffffull) | 0x3ff0000000000000ull);
    if (m > kSqrt2) {
        m *= 0.5;
        e += 1;
    }
    int j = int(m * 128.0 + 0.5);
    double f_ = j * 0.0078125;
    double f = m - f_;  // exact
    double s = f / f_;
    DD sp = TwoProd(s, f_);
    double slo = ((f - sp.hi) - sp.lo) / f_;
    DD s2 = TwoProd(s, s);
    double tail = s2.hi * s * (0x1.5555555555555p-2 +  // 1/3
                  s * (-0x1p-2 +
                  s * (0x1.999999999999ap-3 +  // 1/5
                  s * (-0x1.5555555555555p-3 +  // -1/6
                  s * (0x1.2492492492492p-3 +  // 1/7
                  s * (-0x1p-3 +
                  s * (0x1.c71c71c71c71cp-4 +  // 1/9
                  s * -0x1.999999999999ap-4)))))));  // -1/10
    const DD& lf = kLogTable[j - kLogTableFirst];
    double ed = double(e);
    DD acc = TwoSum(ed * kLn2Hi, lf.hi);
    double lo = acc.lo + ed * kLn2Lo + lf.lo;
    DD t = TwoSum(acc.hi, s);
    lo += t.lo;
    t = TwoSum(t.hi, -0.5 * s2.hi);
    lo += t.lo;
    lo += (-0.5 * s2.lo) + (slo - s * slo) + tail;
    return FastTwoSum(t.hi, lo);
}

bool IsInteger(double y) {  // finite y
    return std::floor(y) == y;
}

bool IsOddInteger(double y) {  // finite y
    if (Abs(y) >= 0x1p53 || !IsInteger(y)) return false;
    return (int64_t(y) & 1) != 0;
}

}  // namespace

double exp(double x) {
    if (IsNaN(x)) return x + x;
    if (x > 709.8) return kInf;
    if (x < -745.2) return 0.0;
    if (Abs(x) < 0x1p-54) return 1.0 + x;
    int k;
    DD m = ExpCore({x, 0.0}, &k);
    return Finish(m, k);
}

double log(double x) {
    if (IsNaN(x)) return x + x;
    if (x == 0.0) return -kInf;
    if (SignBit(x)) return kNaN;
    if (IsInf(x)) return x;
    return LogCore(x).hi;
}

double log10(double x) {
    if (IsNaN(x)) return x + x;
    if (x == 0.0) return -kInf;
    if (SignBit(x)) return kNaN;
    if (IsInf(x)) return x;
    DD l = LogCore(x);
    DD p = TwoProd(l.hi, kInvLn10.hi);
    return FastTwoSum(p.hi, p.lo + (l.hi * kInvLn10.lo + l.lo * kInvLn10.hi)).hi;
}

double pow(double x, double y) {
    if (y == 0.0) return 1.0;
    if (x == 1.0) return 1.0;
    if (IsNaN(x) || IsNaN(y)) return x + y;
    if (IsInf(y)) {
        double ax = Abs(x);
        if (ax == 1.0) return 1.0;
        return (ax < 1.0) == SignBit(y) ? kInf : 0.0;
    }
    bool odd = IsOddInteger(y);
    if (x == 0.0) {
        if (SignBit(y)) return odd ? CopySign(kInf, x) : kInf;
        return odd ? x : 0.0;
    }
    if (IsInf(x)) {
        if (SignBit(x)) {
            if (SignBit(y)) return odd ? -0.0 : 0.0;
            return odd ? -kInf : kInf;
        }
        return SignBit(y) ? 0.0 : kInf;
    }
    bool negate = false;
    if (SignBit(x)) {
        if (!IsInteger(y)) return kNaN;
        negate = odd;
    }
    DD l = LogCore(Abs(x));
    double guess = y * l.hi;
    double v;
    if (guess > 710.0) {
        v = kInf;
    } else if (guess < -746.0) {
        v = 0.0;
    } else {
        DD z = TwoProd(y, l.hi);
        z = FastTwoSum(z.hi, z.lo + y * l.lo);
        int k;
        DD m = ExpCore(z, &k);
        v = Finish(m, k);
    }
    return negate ? -v : v;
}

float sin(float x) { return float(sin(double(x))); }
float cos(float x) { return float(cos(double(x))); }
float tan(float x) { return float(tan(double(x))); }
float asin(float x) { return float(asin(double(x))); }
float acos(float x) { return float(acos(double(x))); }
float atan(float x) { return float(atan(double(x))); }
float atan2(float y, float x) { return float(atan2(double(y), double(x))); }
float exp(float x) { return float(exp(double(x))); }
float log(float x) { return float(log(double(x))); }
float log10(float x) { return float(log10(double(x))); }
float pow(float x, float y) { return float(pow(double(x), double(y))); }

}  // namespace hgm
