// Built with -ffp-contract=off: every product and sum is rounded on its own.
#include "foundation/util/MathUtil.h"

#include <bit>
#include <cmath>
#include <cstdint>

namespace vorn {
namespace {

std::int32_t hi(double x) { return static_cast<std::int32_t>(static_cast<std::uint32_t>(std::bit_cast<std::uint64_t>(x) >> 32)); }

std::uint32_t lo(double x) { return static_cast<std::uint32_t>(std::bit_cast<std::uint64_t>(x)); }

double fromWords(std::int32_t high, std::uint32_t low) {
    return std::bit_cast<double>((std::uint64_t{static_cast<std::uint32_t>(high)} << 32) | low);
}

double withHi(double x, std::int32_t high) { return fromWords(high, lo(x)); }

double withLo(double x, std::uint32_t low) { return fromWords(hi(x), low); }

// Wrapping 32-bit arithmetic on the words, as the algorithm's int words behave.
std::int32_t wrapAdd(std::int32_t a, std::int32_t b) {
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(a) + static_cast<std::uint32_t>(b));
}

std::int32_t shiftLeft(std::int32_t a, int n) {
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(a) << n);
}

constexpr double bp[] = {1.0, 1.5};
constexpr double dp_h[] = {0.0, 5.84962487220764160156e-01};
constexpr double dp_l[] = {0.0, 1.35003920212974897128e-08};
constexpr double zero = 0.0;
constexpr double one = 1.0;
constexpr double two = 2.0;
constexpr double two53 = 9007199254740992.0;
constexpr double two54 = 1.80143985094819840000e+16;
constexpr double twom54 = 5.55111512312578270212e-17;
constexpr double huge = 1.0e300;
constexpr double tiny = 1.0e-300;
constexpr double L1 = 5.99999999999994648725e-01;
constexpr double L2 = 4.28571428578550184252e-01;
constexpr double L3 = 3.33333329818377432918e-01;
constexpr double L4 = 2.72728123808534006489e-01;
constexpr double L5 = 2.30660745775561754067e-01;
constexpr double L6 = 2.06975017800338417784e-01;
constexpr double P1 = 1.66666666666666019037e-01;
constexpr double P2 = -2.77777777770155933842e-03;
constexpr double P3 = 6.61375632143793436117e-05;
constexpr double P4 = -1.65339022054652515390e-06;
constexpr double P5 = 4.13813679705723846039e-08;
constexpr double lg2 = 6.93147180559945286227e-01;
constexpr double lg2_h = 6.93147182464599609375e-01;
constexpr double lg2_l = -1.90465429995776804525e-09;
constexpr double ovt = 8.0085662595372944372e-17;
constexpr double cp = 9.61796693925975554329e-01;
constexpr double cp_h = 9.61796700954437255859e-01;
constexpr double cp_l = -7.02846165095275826516e-09;
constexpr double ivln2 = 1.44269504088896338700e+00;
constexpr double ivln2_h = 1.44269502162933349609e+00;
constexpr double ivln2_l = 1.92596299112661746887e-08;

// The decimal constants must carry exactly the published bit patterns.
constexpr bool bits(double value, std::uint64_t pattern) { return std::bit_cast<std::uint64_t>(value) == pattern; }
static_assert(bits(dp_h[1], 0x3FE2B80340000000) && bits(dp_l[1], 0x3E4CFDEB43CFD006));
static_assert(bits(two53, 0x4340000000000000) && bits(two54, 0x4350000000000000) && bits(twom54, 0x3C90000000000000));
static_assert(bits(L1, 0x3FE3333333333303) && bits(L2, 0x3FDB6DB6DB6FABFF) && bits(L3, 0x3FD55555518F264D));
static_assert(bits(L4, 0x3FD17460A91D4101) && bits(L5, 0x3FCD864A93C9DB65) && bits(L6, 0x3FCA7E284A454EEF));
static_assert(bits(P1, 0x3FC555555555553E) && bits(P2, 0xBF66C16C16BEBD93) && bits(P3, 0x3F11566AAF25DE2C));
static_assert(bits(P4, 0xBEBBBD41C5D26BF1) && bits(P5, 0x3E66376972BEA4D0));
static_assert(bits(lg2, 0x3FE62E42FEFA39EF) && bits(lg2_h, 0x3FE62E4300000000) && bits(lg2_l, 0xBE205C610CA86C39));
static_assert(bits(ovt, 0x3C971547652B82FE));
static_assert(bits(cp, 0x3FEEC709DC3A03FD) && bits(cp_h, 0x3FEEC709E0000000) && bits(cp_l, 0xBE3E2FE0145B01F5));
static_assert(bits(ivln2, 0x3FF71547652B82FE) && bits(ivln2_h, 0x3FF7154760000000) &&
              bits(ivln2_l, 0x3E54AE0BF85DDF44));

}  // namespace

double MathUtil::pow(double x, double y) { return ieee754_pow(x, y); }

double MathUtil::copySign(double magnitude, double sign) {
    const std::uint64_t m = std::bit_cast<std::uint64_t>(magnitude) & 0x7FFFFFFFFFFFFFFFULL;
    const std::uint64_t s = std::bit_cast<std::uint64_t>(sign) & 0x8000000000000000ULL;
    return std::bit_cast<double>(m | s);
}

double MathUtil::scalb(double x, std::int32_t n) {
    std::int32_t hx = hi(x);
    const std::uint32_t lx = lo(x);
    std::int64_t k = (hx & 0x7ff00000) >> 20;  // exponent
    if (k == 0) {                               // 0 or subnormal x
        if ((lx | static_cast<std::uint32_t>(hx & 0x7fffffff)) == 0) {
            return x;  // +-0
        }
        x *= two54;
        hx = hi(x);
        k = ((hx & 0x7ff00000) >> 20) - 54;
        if (n < -50000) {
            return tiny * x;  // underflow
        }
    }
    if (k == 0x7ff) {
        return x + x;  // NaN or infinity
    }
    k = k + n;  // 64 bits: no wrap for any n
    if (k > 0x7fe) {
        return huge * copySign(huge, x);  // overflow
    }
    if (k > 0) {  // normal result
        return withHi(x, static_cast<std::int32_t>((static_cast<std::uint32_t>(hx) & 0x800fffffU) |
                                                   (static_cast<std::uint32_t>(k) << 20)));
    }
    if (k <= -54) {
        if (n > 50000) {
            return huge * copySign(huge, x);  // overflow
        }
        return tiny * copySign(tiny, x);  // underflow
    }
    k += 54;  // subnormal result
    x = withHi(x, static_cast<std::int32_t>((static_cast<std::uint32_t>(hx) & 0x800fffffU) |
                                            (static_cast<std::uint32_t>(k) << 20)));
    return x * twom54;
}

double MathUtil::ieee754_pow(double x, double y) {
    double z, ax, z_h, z_l, p_h, p_l;
    double y1, t1, t2, r, s, t, u, v, w;
    std::int32_t i, j, k, yisint, n;

    const std::int32_t hx = hi(x);
    const std::uint32_t lx = lo(x);
    const std::int32_t hy = hi(y);
    const std::uint32_t ly = lo(y);
    std::int32_t ix = hx & 0x7fffffff;
    const std::int32_t iy = hy & 0x7fffffff;

    // y == zero: x**0 = 1
    if ((static_cast<std::uint32_t>(iy) | ly) == 0) {
        return one;
    }

    // +-NaN: return x + y
    if (ix > 0x7ff00000 || ((ix == 0x7ff00000) && (lx != 0)) || iy > 0x7ff00000 ||
        ((iy == 0x7ff00000) && (ly != 0))) {
        return x + y;
    }

    // When x < 0: yisint 0 means y is not an integer, 1 an odd, 2 an even one.
    yisint = 0;
    if (hx < 0) {
        if (iy >= 0x43400000) {
            yisint = 2;  // even integer y
        } else if (iy >= 0x3ff00000) {
            k = (iy >> 20) - 0x3ff;  // exponent
            if (k > 20) {
                const std::uint32_t jj = ly >> (52 - k);
                if ((jj << (52 - k)) == ly) {
                    yisint = 2 - static_cast<std::int32_t>(jj & 1);
                }
            } else if (ly == 0) {
                j = iy >> (20 - k);
                if ((j << (20 - k)) == iy) {
                    yisint = 2 - (j & 1);
                }
            }
        }
    }

    // special values of y
    if (ly == 0) {
        if (iy == 0x7ff00000) {  // y is +-inf
            if ((static_cast<std::uint32_t>(ix - 0x3ff00000) | lx) == 0) {
                return y - y;  // (+-1)**+-inf is NaN
            } else if (ix >= 0x3ff00000) {  // (|x|>1)**+-inf = inf, 0
                return (hy >= 0) ? y : zero;
            } else {  // (|x|<1)**-,+inf = inf, 0
                return (hy < 0) ? -y : zero;
            }
        }
        if (iy == 0x3ff00000) {  // y is +-1
            if (hy < 0) {
                return one / x;
            }
            return x;
        }
        if (hy == 0x40000000) {
            return x * x;  // y is 2
        }
        if (hy == 0x3fe00000) {  // y is 0.5
            if (hx >= 0) {       // x >= +0
                return std::sqrt(x);
            }
        }
    }

    ax = std::fabs(x);
    // special values of x
    if (lx == 0) {
        if (ix == 0x7ff00000 || ix == 0 || ix == 0x3ff00000) {
            z = ax;  // x is +-0, +-inf, +-1
            if (hy < 0) {
                z = one / z;  // z = (1/|x|)
            }
            if (hx < 0) {
                if (((ix - 0x3ff00000) | yisint) == 0) {
                    z = (z - z) / (z - z);  // (-1)**non-int is NaN
                } else if (yisint == 1) {
                    z = -z;  // (x<0)**odd = -(|x|**odd)
                }
            }
            return z;
        }
    }

    n = (hx >> 31) + 1;

    // (x<0)**(non-int) is NaN
    if ((n | yisint) == 0) {
        return (x - x) / (x - x);
    }

    s = one;  // the sign of the result: -1 for (-ve)**(odd int)
    if ((n | (yisint - 1)) == 0) {
        s = -one;
    }

    if (iy > 0x41e00000) {      // |y| > 2**31
        if (iy > 0x43f00000) {  // |y| > 2**64: must over- or underflow
            if (ix <= 0x3fefffff) {
                return (hy < 0) ? huge * huge : tiny * tiny;
            }
            if (ix >= 0x3ff00000) {
                return (hy > 0) ? huge * huge : tiny * tiny;
            }
        }
        // over- or underflow if x is not close to one
        if (ix < 0x3fefffff) {
            return (hy < 0) ? s * huge * huge : s * tiny * tiny;
        }
        if (ix > 0x3ff00000) {
            return (hy > 0) ? s * huge * huge : s * tiny * tiny;
        }
        // |1-x| <= 2**-20: log(x) by x-x^2/2+x^3/3-x^4/4
        t = ax - one;  // t has 20 trailing zeros
        w = (t * t) * (0.5 - t * (0.3333333333333333333333 - t * 0.25));
        u = ivln2_h * t;  // ivln2_h has 21 significant bits
        v = t * ivln2_l - w * ivln2;
        t1 = u + v;
        t1 = withLo(t1, 0);
        t2 = v - (t1 - u);
    } else {
        double ss, s2, s_h, s_l, t_h, t_l;
        n = 0;
        // subnormal x
        if (ix < 0x00100000) {
            ax *= two53;
            n -= 53;
            ix = hi(ax);
        }
        n += ((ix) >> 20) - 0x3ff;
        j = ix & 0x000fffff;
        // the interval
        ix = j | 0x3ff00000;  // normalize ix
        if (j <= 0x3988E) {
            k = 0;  // |x|<sqrt(3/2)
        } else if (j < 0xBB67A) {
            k = 1;  // |x|<sqrt(3)
        } else {
            k = 0;
            n += 1;
            ix -= 0x00100000;
        }
        ax = withHi(ax, ix);

        // ss = s_h+s_l = (x-1)/(x+1) or (x-1.5)/(x+1.5)
        u = ax - bp[k];
        v = one / (ax + bp[k]);
        ss = u * v;
        s_h = ss;
        s_h = withLo(s_h, 0);
        // t_h = ax+bp[k] high
        t_h = zero;
        t_h = withHi(t_h, ((ix >> 1) | 0x20000000) + 0x00080000 + (k << 18));
        t_l = ax - (t_h - bp[k]);
        s_l = v * ((u - s_h * t_h) - s_h * t_l);
        // log(ax)
        s2 = ss * ss;
        r = s2 * s2 * (L1 + s2 * (L2 + s2 * (L3 + s2 * (L4 + s2 * (L5 + s2 * L6)))));
        r += s_l * (s_h + ss);
        s2 = s_h * s_h;
        t_h = 3.0 + s2 + r;
        t_h = withLo(t_h, 0);
        t_l = r - ((t_h - 3.0) - s2);
        // u+v = ss*(1+...)
        u = s_h * t_h;
        v = s_l * t_h + t_l * ss;
        // 2/(3log2)*(ss+...)
        p_h = u + v;
        p_h = withLo(p_h, 0);
        p_l = v - (p_h - u);
        z_h = cp_h * p_h;  // cp_h+cp_l = 2/(3*log2)
        z_l = cp_l * p_h + p_l * cp + dp_l[k];
        // log2(ax) = (ss+..)*2/(3*log2) = n + dp_h + z_h + z_l
        t = static_cast<double>(n);
        t1 = (((z_h + z_l) + dp_h[k]) + t);
        t1 = withLo(t1, 0);
        t2 = z_l - (((t1 - t) - dp_h[k]) - z_h);
    }

    // split y into y1+y2 and compute (y1+y2)*(t1+t2)
    y1 = y;
    y1 = withLo(y1, 0);
    p_l = (y - y1) * t1 + y * t2;
    p_h = y1 * t1;
    z = p_l + p_h;
    j = hi(z);
    const std::uint32_t zlo = lo(z);
    if (j >= 0x40900000) {  // z >= 1024
        if (((static_cast<std::uint32_t>(j) - 0x40900000U) | zlo) != 0) {
            return s * huge * huge;  // overflow
        }
        if (p_l + ovt > z - p_h) {
            return s * huge * huge;  // overflow
        }
    } else if ((j & 0x7fffffff) >= 0x4090cc00) {  // z <= -1075
        if (((static_cast<std::uint32_t>(j) - 0xc090cc00U) | zlo) != 0) {
            return s * tiny * tiny;  // underflow
        }
        if (p_l <= z - p_h) {
            return s * tiny * tiny;  // underflow
        }
    }

    // 2**(p_h+p_l)
    i = j & 0x7fffffff;
    k = (i >> 20) - 0x3ff;
    n = 0;
    if (i > 0x3fe00000) {  // |z| > 0.5: n = [z+0.5]
        n = wrapAdd(j, 0x00100000 >> (k + 1));
        k = ((n & 0x7fffffff) >> 20) - 0x3ff;  // new k for n
        t = zero;
        t = withHi(t, n & ~(0x000fffff >> k));
        n = ((n & 0x000fffff) | 0x00100000) >> (20 - k);
        if (j < 0) {
            n = -n;
        }
        p_h -= t;
    }
    t = p_l + p_h;
    t = withLo(t, 0);
    u = t * lg2_h;
    v = (p_l - (t - p_h)) * lg2 + t * lg2_l;
    z = u + v;
    w = v - (z - u);
    t = z * z;
    t1 = z - t * (P1 + t * (P2 + t * (P3 + t * (P4 + t * P5))));
    r = (z * t1) / (t1 - two) - (w + z * w);
    z = one - (r - z);
    j = hi(z);
    j = wrapAdd(j, shiftLeft(n, 20));
    if ((j >> 20) <= 0) {
        z = scalb(z, n);  // subnormal output
    } else {
        z = withHi(z, wrapAdd(hi(z), shiftLeft(n, 20)));
    }
    return s * z;
}

}  // namespace vorn
