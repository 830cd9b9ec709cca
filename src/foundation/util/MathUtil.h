#pragma once

#include <cstdint>

namespace vorn {

// x to the power y, bit for bit as the published fdlibm e_pow (with its
// scalbn and copysign) on IEEE doubles, every operation rounded on its own.
// 2.0 to every integral e in [-1074, 1023] is exactly 2^e.
class MathUtil {
public:
    MathUtil() = delete;

    static double pow(double x, double y);
    static double ieee754_pow(double x, double y);
    static double scalb(double x, std::int32_t n);
    static double copySign(double magnitude, double sign);
};

}  // namespace vorn
