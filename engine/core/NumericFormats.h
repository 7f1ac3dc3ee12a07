// NumericFormats.h - the numeric formats of composite formatting beyond G, D, X, F and N: percent
// (P), exponent (E) and custom formats, in the invariant culture. Format.cpp dispatches here.
//
//   P[n]    the value times 100 with n decimals (default 2), grouped, then " %": "12.50 %"
//   E[n]    one digit, n decimals (default 6), 'E' or 'e', a sign and at least three exponent
//           digits: "1.234500E+003"
//   custom  any format string that is not a letter followed by digits:
//           0 and #   digit placeholders (0 writes a zero where the number has no digit)
//           .         the decimal point
//           ,         right before the decimal point (or the end of the placeholders):
//                     divides by 1000, each; elsewhere before the point: groups of three
//           % and the per mille sign (U+2030)   the value times 100 / 1000, the sign as written
//           E0 E+0 E-0 (or e)  exponent notation, as many exponent digits as zeros
//           'text' "text" \c   literal text;  any other character is copied
//           ;         sections: positive;negative;zero. An empty or missing section uses the
//                     first; the first section prefixes negatives with '-', the negative
//                     section writes its own signs. A value that rounds to zero takes the zero
//                     section and no sign.
//
// Rounding: P and E round the exact binary value of a floating argument, as F and N do.
// Custom formats take 15 significant digits of a double (7 of a float) and round half away
// from zero at the format's last digit; integer arguments keep all their digits.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace Engine::NumericFormats {

// True for a custom format string: one that is not a letter followed by digits.
bool IsCustom(std::string_view format);

// Integer arguments are given as sign and magnitude.
void AppendPercent(std::string& out, bool negative, uint64_t magnitude, int precision);
void AppendPercent(std::string& out, double value, int precision);
void AppendExponent(std::string& out, bool negative, uint64_t magnitude, int precision, bool lower);
void AppendExponent(std::string& out, double value, int precision, bool lower);

void AppendCustom(std::string& out, bool negative, uint64_t magnitude, std::string_view format);
void AppendCustom(std::string& out, double value, bool single, std::string_view format);  // finite values

}  // namespace Engine::NumericFormats
