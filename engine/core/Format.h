// Format.h - composite formatting: "{index[,alignment][:formatString]}" items filled from a
// list of arguments, "{{" and "}}" for literal braces.
//
// Sections: arguments (FormatArg) - errors (FormatError) - formatting (FormatTo, Format).
//
// Items: index is decimal, below FormatIndexLimit; alignment is an optional '-' and decimal
// digits below FormatWidthLimit (positive pads on the left, negative on the right); spaces may
// follow the index, the comma and the alignment. The format string runs to the first '}' and
// may not contain '{'. These limits and FormatOutputLimit on the whole text keep a bad string
// from asking for unbounded memory.
//
// Format strings (letter + optional precision 0..99, invariant culture):
//   integers  G/g (default), D/d (minimum digits), X/x (hex, negatives in two's complement of
//             the argument's width), F/f and N/n (fixed / grouped, precision defaults to 2)
//   floating  G/g (default: shortest text that reads back as the same value, exponent form
//             past 15 digits for double, 7 for float, or below 1E-04), F/f, N/n;
//             "NaN", "Infinity", "-Infinity" whatever the format
//   both      P/p (percent), E/e (exponent) and custom formats ("0.00", "#,##0.#", "0%",
//             "0.0E+00", "+0;-0;zero"): see NumericFormats.h
//   string, bool ("True" / "False"), null (empty): the format string is ignored
// Any other letter, or a letter with more than two digits, is a FormatError.
#pragma once

#include <cstdint>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <type_traits>

namespace Engine {

inline constexpr int FormatIndexLimit = 1000000;
inline constexpr int FormatWidthLimit = 1000000;
inline constexpr size_t FormatOutputLimit = size_t(1) << 20;  // bytes of one formatted text

// ---- arguments ----
// One argument; a text argument views its characters, so it lives no longer than the call.
class FormatArg {
public:
    enum class Kind { Null, Bool, Char, Signed, Unsigned, Float, Double, Text };

    FormatArg() = default;
    FormatArg(std::nullptr_t) {}
    FormatArg(bool value) : kind_(Kind::Bool), b_(value) {}
    FormatArg(const void*) = delete;  // other pointers would print as a bool
    FormatArg(char value) : kind_(Kind::Char), c_(value) {}
    template <class I>
        requires(std::is_integral_v<I> && !std::is_same_v<I, bool> && !std::is_same_v<I, char>)
    FormatArg(I value) : width_(sizeof(I)) {
        if constexpr (std::is_signed_v<I>) {
            kind_ = Kind::Signed;
            i_ = value;
        } else {
            kind_ = Kind::Unsigned;
            u_ = value;
        }
    }
    FormatArg(float value) : kind_(Kind::Float), d_(value) {}
    FormatArg(double value) : kind_(Kind::Double), d_(value) {}
    FormatArg(std::string_view value) : kind_(Kind::Text), text_(value) {}
    FormatArg(const std::string& value) : kind_(Kind::Text), text_(value) {}
    FormatArg(const char* value) : kind_(value ? Kind::Text : Kind::Null), text_(value ? value : "") {}
    template <size_t N>
    FormatArg(const char (&value)[N]) : kind_(Kind::Text), text_(value) {}

    Kind kind() const { return kind_; }
    // Writes the argument as its format string says; FormatError for an unknown format.
    void AppendTo(std::string& out, std::string_view format) const;

private:
    Kind kind_ = Kind::Null;
    int width_ = 0;  // bytes of an integer argument, for hex of negatives
    union {
        bool b_;
        char c_;
        int64_t i_;
        uint64_t u_;
        double d_ = 0;
    };
    std::string_view text_;
};

// ---- errors ----
class FormatError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// ---- formatting ----
// Appends the formatted text to out. On a FormatError out is left as it was.
void FormatTo(std::string& out, std::string_view format, std::span<const FormatArg> args);
std::string Format(std::string_view format, std::span<const FormatArg> args);

template <class... A>
    requires(std::is_constructible_v<FormatArg, const A&> && ...)
std::string Format(std::string_view format, const A&... args) {
    const FormatArg list[sizeof...(A) + 1] = {FormatArg(args)...};
    return Format(format, std::span<const FormatArg>(list, sizeof...(A)));
}

}  // namespace Engine
