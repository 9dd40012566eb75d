#pragma once

#include <QString>

#include <cstdint>

namespace velmora {

// Shortest text that reads back as the same double; ".0" on integral values, exponent form
// ("1e+21", "1e-7") outside [1e-6, 1e21), "NaN", "Infinity", "-Infinity"; -0.0 is "-0.0".
QString formatDouble(double value);

// The same as formatDouble, in UTF-8, for writers that build byte strings.
std::string formatDoubleUtf8(double value);

// Euclidean modulo: the result is in [0, |m|) for any sign of a; NaN when m is 0 or a is not
// finite. The integer form throws ArgumentError when m is 0.
double euclideanMod(double a, double m);
int64_t euclideanMod(int64_t a, int64_t m);

// Rounding to the nearest integer with halves away from zero (2.5 -> 3, -2.5 -> -3).
double roundHalfAwayFromZero(double value);
// As above, to an integer; throws RangeError for NaN, infinities and values outside int64.
int64_t roundToInt64(double value);

// Truncation toward zero to an integer; throws RangeError for NaN, infinities and values
// outside int64.
int64_t truncateToInt64(double value);

// A double with the given number of decimals ("1.50" for (1.5, 2)), halves away from zero on
// the double's exact value (1.005 is slightly below the half: "1.00"). Decimals 0..20, else
// RangeError; NaN, infinities and magnitudes from 1e21 up are written as by formatDouble.
QString toStringAsFixed(double value, int decimals);

} // namespace velmora
