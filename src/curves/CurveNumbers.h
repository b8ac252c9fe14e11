#pragma once
// Conversions of script values, which may be NaN, infinite or 1e300, to the
// narrower numbers the curve hands on. A plain cast of such a value to int or
// float is undefined; these give the nearest sensible number instead.

#include <cfloat>
#include <climits>
#include <cmath>

// Single precision, as the engine and the handheld's rounding steps use it.
// Values beyond the float range become infinities, as IEEE rounding would.
inline float ToFloat(double value)
{
    if (value > FLT_MAX)
        return INFINITY;
    if (value < -FLT_MAX)
        return -INFINITY;
    return static_cast<float>(value);
}

// Rounded to single precision and widened back.
inline double RoundToFloat(double value) { return static_cast<double>(ToFloat(value)); }

// Truncation toward zero, saturated at the int range; NaN gives 0.
inline int TruncateToInt(double value)
{
    if (std::isnan(value))
        return 0;
    if (value >= static_cast<double>(INT_MAX))
        return INT_MAX;
    if (value <= static_cast<double>(INT_MIN))
        return INT_MIN;
    return static_cast<int>(value);
}
