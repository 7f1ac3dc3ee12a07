/*
 * Checks Format and FormatTo, mostly through tables that ExpectCases runs one by one: a format,
 * its arguments and the exact text expected. The tables also fix where the rules differ between
 * kinds of value, above all in rounding: standard formats of floating values, standard formats of
 * integers and custom formats each treat ties in their own way. The later tests cover reading
 * back, errors that leave the output alone, and the limits on index, width and total size.
 */
#include "engine/core/Format.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <random>
#include <string>
#include <type_traits>
#include <vector>

namespace Engine {
namespace {

struct Case {
    const char* format;
    std::vector<FormatArg> args;
    const char* expected;
};

// Callers build the table inside the call, so temporaries in it, such as a std::string argument,
// live until the last case has been compared.
void ExpectCases(const std::vector<Case>& cases) {
    for (const Case& c : cases) EXPECT_EQ(Format(c.format, c.args), c.expected) << "format: " << c.format;
}

// A pointer other than const char* would silently print as a bool.
static_assert(!std::is_constructible_v<FormatArg, int*>);
// An array of FormatArg decays to this pointer when passed as a single value; refusing it turns
// such a slip into a compile error.
static_assert(!std::is_constructible_v<FormatArg, const FormatArg*>);

TEST(Format, ItemsEscapesAndAlignment) {
    // In the third case {{ gives a brace, {0} gives 5 and }} closes it, hence {5}. Width is a
    // minimum: 42 in width 5 gets three spaces, on the right if the width is negative, while
    // "longer" in width 2 is not cut. The number format is applied first and the padding after it,
    // so 3 becomes 03 and then fills four places. Null is empty text but is still padded.
    ExpectCases({
        {"plain text", {}, "plain text"},
        {"{0}-{1}-{0}", {"a", 7}, "a-7-a"},
        {"{1}{0}", {"x", "y"}, "yx"},
        {"{{{0}}} {{}}", {5}, "{5} {}"},
        {"[{0,5}]", {42}, "[   42]"},
        {"[{0,-5}]", {42}, "[42   ]"},
        {"[{0,2}]", {"longer"}, "[longer]"},
        {"[{0 , -4 :D2}]", {3}, "[03  ]"},
        {"[{0,6:F1}]", {2.25}, "[   2.2]"},
        {"[{0,3}]", {nullptr}, "[   ]"},
    });
}

TEST(Format, ValuesOfEachKind) {
    // A null of type const char* is a different argument type from nullptr, and both must print as
    // nothing.
    const char* nothing = nullptr;
    ExpectCases({
        {"{0} {1}", {true, false}, "True False"},
        {"<{0}><{1}>", {nullptr, nothing}, "<><>"},
        {"{0}{1}", {'c', std::string("str")}, "cstr"},
        {"{0:X4}|{1:F2}", {"text", true}, "text|True"},  // formats are ignored for these kinds
    });
}

TEST(Format, Integers) {
    // The precision of D counts digits without the sign, so -42 with D5 has six characters. The
    // smallest int64 has no positive counterpart in its own type, so plain negation would
    // overflow. X depends on the argument keeping its original width: -1 is FF as int8_t but
    // sixteen Fs as int64_t. G rounds integer ties away from zero, 125 with G2 giving 1.3E+02, and
    // a carry can lengthen the number: 999 with G1 becomes 1E+03.
    ExpectCases({
        {"{0} {1} {2}", {0, -17, uint8_t(200)}, "0 -17 200"},
        {"{0}", {std::numeric_limits<int64_t>::min()}, "-9223372036854775808"},
        {"{0}", {std::numeric_limits<uint64_t>::max()}, "18446744073709551615"},
        {"{0:D5} {1:D5} {2:d1}", {42, -42, 12345}, "00042 -00042 12345"},
        {"{0:X} {1:x} {2:X8}", {255, 255, 48879}, "FF ff 0000BEEF"},
        // Negatives in two's complement of the argument's own width.
        {"{0:X} {1:X} {2:X} {3:X}", {int8_t(-1), int16_t(-2), int32_t(-1), int64_t(-1)},
         "FF FFFE FFFFFFFF FFFFFFFFFFFFFFFF"},
        {"{0:N0} {1:N} {2:N1}", {1234567, -1234, 999}, "1,234,567 -1,234.00 999.0"},
        {"{0:F} {1:F0} {2:F3}", {7, -3, 12}, "7.00 -3 12.000"},
        {"{0:G} {1:G9} {2:G2} {3:g2} {4:G1}", {123456, 123456, 125, 994, 999}, "123456 123456 1.3E+02 9.9e+02 1E+03"},
    });
}

TEST(Format, FloatingDefaultIsShortestRoundTrip) {
    // A double stays plain at 1e14 and takes an exponent at 1e15; on the small side the change
    // falls between 0.0001 and 0.00001. 0.1f prints as 0.1 because it is not widened to double
    // first, which would bring out further digits. 1e7f and 16777216.0f both have eight integer
    // digits, but only the first is written with an exponent. Negative zero keeps its sign, and
    // formats have no effect on NaN and infinity.
    ExpectCases({
        {"{0} {1} {2} {3}", {0.1, 0.5, -2.0, 1.0 / 3}, "0.1 0.5 -2 0.3333333333333333"},
        {"{0} {1}", {0.0, -0.0}, "0 -0"},
        {"{0} {1}", {1e14, 1e15}, "100000000000000 1E+15"},
        {"{0} {1}", {123456789012345680.0, 1.5e300}, "1.2345678901234568E+17 1.5E+300"},
        {"{0} {1} {2}", {0.0001, 0.00001, -2.5e-7}, "0.0001 1E-05 -2.5E-07"},
        {"{0} {1} {2}", {5e-324, std::numeric_limits<double>::max(), 1234567.891},
         "5E-324 1.7976931348623157E+308 1234567.891"},
        // float keeps its own shortest text and switches to exponents past 7 digits
        {"{0} {1} {2} {3}", {0.1f, 1e7f, 1234567.0f, 16777216.0f}, "0.1 1E+07 1234567 16777216"},
        {"{0} {1} {2}", {std::nan(""), std::numeric_limits<double>::infinity(), -std::numeric_limits<float>::infinity()},
         "NaN Infinity -Infinity"},
        {"{0:F2} {1:N}", {std::numeric_limits<double>::infinity(), std::nan("")}, "Infinity NaN"},
    });
}

TEST(Format, FloatingFormats) {
    // 2.675 is stored slightly below its decimal text and so gives 2.67, while 0.125 is exact and
    // its tie goes to 0.12. A negative value that rounds to zero keeps its sign here: -0.00. 999.5
    // with N0 carries into a new group, 1,000. The largest double must appear with all its digits,
    // so no fixed small buffer will do, and G20 shows that digits beyond the shortest text are the
    // real binary ones.
    ExpectCases({
        {"{0:F2} {1:F0} {2:f4}", {3.14159, 2.5, 0.5}, "3.14 2 0.5000"},
        // Rounded from the exact binary value; an exact tie goes to the even digit.
        {"{0:F2} {1:F2} {2:F2} {3:F1}", {2.675, 1.005, 0.125, 0.35}, "2.67 1.00 0.12 0.3"},
        {"{0:F2} {1:F}", {-0.001, -1.5f}, "-0.00 -1.50"},
        {"{0:N} {1:N3} {2:N0}", {-1234567.891, 1e21, 999.5}, "-1,234,567.89 1,000,000,000,000,000,000,000.000 1,000"},
        {"{0:F2}", {std::numeric_limits<double>::max()},
         "179769313486231570814527423731704356798070567525844996598917476803157260780028538760589558632766878171540458953514382464234321326889464182768467546703537516986049910576551282076245490090389328944075868508455133942304583236903222948165808559332123348274797826204144723168738177180919299881250404026184124858368.00"},
        {"{0:G3} {1:G3} {2:g2} {3:G20}", {1234567.891, 0.000123456, 0.000012, 0.1},
         "1.23E+06 0.000123 1.2e-05 0.10000000000000000555"},
    });
}

TEST(Format, PercentAndExponent) {
    // P multiplies by 100 before rounding: 0.12345 with p1 is 12.345 and prints 12.3 %. E has six
    // decimals by default and at least three exponent digits. 12345 with E3 shows the integer tie:
    // 1.2345 goes to 1.235, where rounding to even would give 1.234.
    ExpectCases({
        {"{0:P} {1:p1} {2:P0} {3:P}", {0.5, 0.12345, -0.0125, 1234.5}, "50.00 % 12.3 % -1 % 123,450.00 %"},
        {"{0:P} {1:P1} {2:P0} {3:P2}", {5, -3, 0, 12345678901LL}, "500.00 % -300.0 % 0 % 1,234,567,890,100.00 %"},
        {"{0:E} {1:e2} {2:E1} {3:E} {4:E0}", {1234.5678, 1234.5678, -0.00012, 0.0, 1e300},
         "1.234568E+003 1.23e+003 -1.2E-004 0.000000E+000 1E+300"},
        // integers round half away from zero; a carry moves the exponent
        {"{0:E3} {1:E2} {2:E1} {3:e}", {12345, 0, -999, uint64_t(18446744073709551615ULL)},
         "1.235E+004 0.00E+000 -1.0E+003 1.844674e+019"},
        {"{0:E3} {1:P1}", {0.1f, 0.25f}, "1.000E-001 25.0 %"},
        {"{0:P} {1:E}", {std::nan(""), -std::numeric_limits<double>::infinity()}, "NaN -Infinity"},
    });
}

TEST(Format, CustomFormats) {
    ExpectCases({
        // placeholders, groups, scaling commas
        {"{0:0.00} {1:0.00} {2:#,##0.#} {3:#,##0.#} {4:#}", {1234.5678, 0.5, 1234567.891, 0, 0}, "1234.57 0.50 1,234,567.9 0 "},
        {"{0:0000} {1:0,000} {2:#,#} {3:#,##0,,} {4:0,,.0} {5:0.0,,}", {5, 5, 1234567, 1234567, 1234567, 1234567},
         "0005 0,005 1,234,567 1 1.2 1234567.0"},  // commas after the point do nothing
        {"{0:#,##0} {1:#,##0} {2:#.##}", {-1234, uint64_t(18446744073709551615ULL), 0.004}, "-1,234 18,446,744,073,709,551,615 "},
        // percent and per mille
        {"{0:0%} {1:0.0%} {2:0\u2030} {3:#,##0%}", {0.45, 0.456, 0.25, 123.4}, "45% 45.6% 250\u2030 12,340%"},
        // exponents
        {"{0:0.00E+00} {1:0.0e0} {2:0.###E-000} {3:00.00E+0} {4:0E0}", {1234.5678, 0.00012345, 1234.5678, 12345, 0.0},
         "1.23E+03 1.2e-4 1.235E003 12.35E+3 0E0"},
        // literals
        {"{0:'No.' 0 \"pts\"} {1:\\#0} {2:0 'E0'}", {42, 42, 7}, "No. 42 pts #42 7 E0"},
        {"[{0,8:0.0}] [{1,-6:00}]", {3.14159, 7}, "[     3.1] [07    ]"},
        {"{0:0.00} {1:0.##}", {std::nan(""), std::numeric_limits<double>::infinity()}, "NaN Infinity"},
    });
}

TEST(Format, CustomSections) {
    // Sections stand for positive, negative and zero. A filled negative section writes its own
    // sign, so -1234.5 appears in brackets without a minus. The section for zero is chosen after
    // rounding: -0.4 under 0;(0) prints 0, not (0). In the last case the quoted semicolon does not
    // split the format but the next one does; the escaped one is literal text of the second
    // section, giving ;3.
    ExpectCases({
        {"{0:#,##0.00;(#,##0.00)} {1:#,##0.00;(#,##0.00)}", {-1234.5, 1234.5}, "(1,234.50) 1,234.50"},
        {"{0:+0;-0;zero} {1:+0;-0;zero} {2:+0;-0;zero}", {0, 5, -5}, "zero +5 -5"},
        // an empty or missing section falls back to the first, which signs negatives itself
        {"{0:0;;zero} {1:0;;zero} {2:0.0;} {3:0;neg}", {-5, 0, -1.5, 0}, "-5 zero -1.5 0"},
        // a value that rounds to zero takes the zero section, or no sign
        {"{0:0.00;(0.00);zero} {1:0.00} {2:0;(0)} {3:0.0;-0.0;nil}", {-0.001, -0.001, -0.4, 0.04}, "zero 0.00 0 nil"},
        {"{0:'a;b'0;\\;0}", {-3}, ";3"},
    });
}

TEST(Format, CustomFormatsRoundHalfAwayFromZeroOnFifteenDigits) {
    // 2.675 cut to 15 significant digits is exactly 2.675 again, so the tie is seen and goes up to
    // 2.68. In the same way 0.1 + 0.2 loses its stray last digits and prints 0.3. A float is taken
    // to seven digits instead: 16777216.0f becomes 16,777,220.0.
    ExpectCases({
        // F rounds the exact binary value; custom formats round 15 significant digits
        {"{0:0} {1:0} {2:0.00} {3:0.00} {4:0.00}", {2.5, -2.5, 0.125, 2.675, 1.005}, "3 -3 0.13 2.68 1.01"},
        {"{0:F0} {1:F2} {2:F2}", {2.5, 2.675, 1.005}, "2 2.67 1.00"},
        {"{0:0.###############} {1:0.00} {2:0.000000000}", {0.1 + 0.2, 999.995, 0.1f}, "0.3 1000.00 0.100000000"},
        {"{0:0.00} {1:#,##0.0} {2:0}", {123.456f, 16777216.0f, 0.5f}, "123.46 16,777,220.0 1"},
        {"{0:0} {1:0.0} {2:0,}", {int64_t(-15), 9.96, 1500}, "-15 10.0 2"},
    });
}

TEST(Format, ShortestTextReadsBackAsTheSameValue) {
    // The fixed seed repeats the same 20000 bit patterns in each run, so a failure can be
    // reproduced.
    std::mt19937_64 random(12345);
    for (int i = 0; i < 20000; ++i) {
        uint64_t bits = random();
        double d;
        std::memcpy(&d, &bits, sizeof d);
        float f;
        uint32_t fbits = uint32_t(bits >> 7);
        std::memcpy(&f, &fbits, sizeof f);
        // Random bits can form a NaN, which does not equal even itself, so only finite values are
        // compared.
        if (std::isfinite(d)) {
            const std::string text = Format("{0}", d);
            ASSERT_EQ(std::strtod(text.c_str(), nullptr), d) << text;
        }
        if (std::isfinite(f)) {
            const std::string text = Format("{0}", f);
            // Read with strtof and not through a double, since rounding twice could give a
            // neighbouring float.
            ASSERT_EQ(std::strtof(text.c_str(), nullptr), f) << text;
        }
    }
}

TEST(Format, BadItemsThrowAndLeaveTheOutputAsItWas) {
    const char* bad[] = {
        "{",         "abc{",        "}",         "a}b",       "{a}",        "{-1}",      "{0",
        "{0,}",      "{0,-}",       "{0,x}",     "{0 x}",     "{0:F2",      "{0:F{1}}",  "{2}",
        "{1000000}", "{0,1000000}", "{0:Q}",     "{0:F100}",  "{0:Q1}",     "{1:D}",     "{1:X}",
        "{}",
    };
    // Two arguments make {2} the first index out of range. The second is a double, which is why
    // {1:D} and {1:X} fail: both formats take integers only.
    const FormatArg args[] = {1, 2.5};
    for (const char* f : bad) {
        std::string out = "kept";
        EXPECT_THROW(FormatTo(out, f, args), FormatError) << f;
        // For a format such as "abc{" the good text before the fault must not be left behind
        // either.
        EXPECT_EQ(out, "kept") << f;
    }
}

TEST(Format, LimitsBoundIndexAndWidth) {
    const FormatArg one[] = {"x"};
    try {
        // 999999 passes the limit on the index itself and fails only against the number of
        // arguments, so its message differs from the next one.
        Format("{999999}", one);
        FAIL() << "no error";
    } catch (const FormatError& e) {
        EXPECT_NE(std::string(e.what()).find("{999999} with 1 argument"), std::string::npos) << e.what();
    }
    try {
        Format("{99999999999999999999}", one);  // would overflow an unchecked parse
        FAIL() << "no error";
    } catch (const FormatError& e) {
        EXPECT_NE(std::string(e.what()).find("not below 1000000"), std::string::npos) << e.what();
    }
    EXPECT_EQ(Format("{0,999999}", one).size(), 999999u);
    // The width needs the same check as the index: this number is larger than 64 bits can hold and
    // could otherwise wrap to a small width.
    EXPECT_THROW(Format("{0,99999999999999999999}", one), FormatError);
}

// The whole text is bounded, not only each item: 22 KB of wide items would ask for 2.2 GB.
TEST(Format, WholeTextIsBoundedAtOneMebibyte) {
    const FormatArg one[] = {"x"};
    std::string bomb;
    while (bomb.size() < 22 * 1024) bomb += "{0,999999}";
    std::string out = "kept";
    EXPECT_THROW(FormatTo(out, bomb, one), FormatError);
    EXPECT_EQ(out, "kept");

    // 999999 + 48577 = 1048576. The next two checks go over by a single character, once through a
    // width and once through literal text.
    EXPECT_EQ(Format("{0,999999}{0,48577}", one).size(), FormatOutputLimit);  // exactly 1 MiB
    EXPECT_THROW(Format("{0,999999}{0,48578}", one), FormatError);
    EXPECT_THROW(Format("{0,999999}{0,48577}!", one), FormatError);
    const std::string big(FormatOutputLimit, 'y');
    const FormatArg large[] = {big};
    // The text of arguments counts towards the limit as well as padding: big fits exactly once.
    EXPECT_THROW(Format("{0}{0}", large), FormatError);
    EXPECT_EQ(Format("{0}", large).size(), FormatOutputLimit);
}

TEST(Format, AppendsToExistingText) {
    std::string out = "n=";
    const FormatArg args[] = {3};
    FormatTo(out, "{0}", args);
    // With no items and no arguments the text is simply added after what the first call wrote.
    FormatTo(out, ";", {});
    EXPECT_EQ(out, "n=3;");
}

}  // namespace
}  // namespace Engine
