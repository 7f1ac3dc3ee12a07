/*
 * Expands composite format strings by scanning the text once: literal runs are copied, and each
 * item is parsed, written by its argument and then padded in place. An argument picks its writer
 * by kind. Standard numeric strings are parsed into a letter and a precision, while percent,
 * exponent and custom layouts go to NumericFormats. Rounded integers and general floating-point
 * values share one routine that lays out significant digits from a decimal scale. Everything
 * appends to the caller's string, and FormatTo cuts it back to its starting length when an
 * exception passes through.
 */
#include "engine/core/Format.h"

#include <algorithm>
#include <charconv>
#include <cmath>

#include "engine/core/NumericFormats.h"

namespace Engine {
namespace {

[[noreturn]] void Fail(const std::string& what) { throw FormatError(what); }

[[noreturn]] void FailAt(const char* what, size_t pos) {
    Fail(std::string("Input string was not in a correct format: ") + what + " at position " + std::to_string(pos));
}

struct NumberFormat {
    char letter = 'G';  // upper case
    bool lower = false;
    int precision = -1;  // -1: none given
};

NumberFormat ParseFormatString(std::string_view f) {
    NumberFormat s;
    // An empty string means general format with no precision, which is what a plain {0} gets.
    if (f.empty()) return s;
    const char c = f[0];
    const bool letter = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
    // A letter and at most two digits of precision.
    if (!letter || f.size() > 3) Fail("Format specifier was invalid: '" + std::string(f) + "'");
    int p = 0;
    for (size_t i = 1; i < f.size(); ++i) {
        if (f[i] < '0' || f[i] > '9') Fail("Format specifier was invalid: '" + std::string(f) + "'");
        p = p * 10 + (f[i] - '0');
    }
    // Clearing bit 0x20 turns an ASCII lower-case letter into upper case and leaves upper case
    // alone, so "x4" gives letter X, lower true and precision 4.
    s.letter = char(c & ~0x20);
    s.lower = c != s.letter;
    if (f.size() > 1) s.precision = p;
    return s;
}

void AppendDigits(std::string& out, uint64_t v) {
    // The largest 64-bit value has 20 digits, so the conversion can't run out of room.
    char buf[24];
    auto r = std::to_chars(buf, buf + sizeof buf, v);
    out.append(buf, r.ptr);
}

// Integer part of a plain decimal text, with ',' every three digits.
void AppendGrouped(std::string& out, std::string_view digits) {
    for (size_t i = 0; i < digits.size(); ++i) {
        // A comma goes in where the digits left are a multiple of three: for 1234567 that is
        // before index 1 (six left) and index 4 (three left), giving 1,234,567.
        if (i > 0 && (digits.size() - i) % 3 == 0) out += ',';
        out += digits[i];
    }
}

// "[-]intpart[.frac]" as F or N.
void AppendFixed(std::string& out, std::string_view text, bool grouped) {
    if (!text.empty() && text[0] == '-') {
        out += '-';
        text.remove_prefix(1);
    }
    // Without a point this is the text's length, so the whole text is the integer part and the
    // fraction appended below is empty.
    const size_t dot = std::min(text.find('.'), text.size());
    if (grouped) AppendGrouped(out, text.substr(0, dot));
    else out.append(text.substr(0, dot));
    out.append(text.substr(dot));
}

// The general layout of significant digits d1 d2 ... with value 0.d1d2... x 10^scale.
void AppendGeneral(std::string& out, bool negative, std::string_view digits, int scale, int maxDigits, bool lower) {
    while (digits.size() > 1 && digits.back() == '0') digits.remove_suffix(1);
    if (negative) out += '-';
    if (digits == "0") {
        out += '0';
        return;
    }
    // Callers pass maxDigits 0 to force exponent form for a positive scale. At the low end 0.0001
    // has scale -3 and stays plain, while 0.00001 has scale -4 and becomes 1E-05.
    if (scale > maxDigits || scale < -3) {
        out += digits[0];
        if (digits.size() > 1) {
            out += '.';
            out.append(digits.substr(1));
        }
        // The scale puts the point before the first digit, but exponent form puts it after, hence
        // one less: digits 12 with scale 4 print as 1.2E+03.
        const int e = scale - 1;
        out += lower ? 'e' : 'E';
        out += e < 0 ? '-' : '+';
        if (std::abs(e) < 10) out += '0';
        AppendDigits(out, uint64_t(std::abs(e)));
        return;
    }
    if (scale <= 0) {
        out += "0.";
        // Digits 12 with scale -1 become 0.012: one zero for the scale, then the digits.
        out.append(size_t(-scale), '0');
        out.append(digits);
        return;
    }
    const size_t whole = size_t(scale);
    out.append(digits.substr(0, std::min(whole, digits.size())));
    // Zeros that were trimmed or never given are put back up to the point, so digits 12 with scale
    // 4 print as 1200.
    if (digits.size() < whole) out.append(whole - digits.size(), '0');
    if (digits.size() > whole) {
        out += '.';
        out.append(digits.substr(whole));
    }
}

// The sign and magnitude serve the decimal formats; bits holds the same value in two's complement
// and is used only for hex.
void AppendInteger(std::string& out, bool negative, uint64_t magnitude, uint64_t bits, int width, const NumberFormat& s) {
    char buf[24];
    const auto end = std::to_chars(buf, buf + sizeof buf, magnitude).ptr;
    const std::string_view digits(buf, size_t(end - buf));
    switch (s.letter) {
    case 'G':
        // A missing or zero precision, or one that covers all the digits, prints the integer
        // exactly, so the rounding branch can rely on digits[keep] existing.
        if (s.precision <= 0 || size_t(s.precision) >= digits.size()) {
            if (negative) out += '-';
            out.append(digits);
            return;
        } else {
            // Fewer significant digits than the number has: round half up, exponent form.
            char round[24];
            const size_t keep = size_t(s.precision);
            std::copy(digits.begin(), digits.begin() + keep, round);
            int scale = int(digits.size());
            // Only the first dropped digit decides, and the sign plays no part, so negative halves
            // round away from zero. With G3, 1996 keeps 199, sees 6, carries to 200 and prints
            // 2E+03.
            if (digits[keep] >= '5') {
                size_t i = keep;
                while (i > 0 && round[i - 1] == '9') round[--i] = '0';
                // Every kept digit was 9 and is now 0, so the carry needs a new leading digit:
                // 9996 with G3 becomes 100 with scale 5 and prints 1E+04.
                if (i == 0) {
                    round[0] = '1';
                    ++scale;
                } else {
                    ++round[i - 1];
                }
            }
            AppendGeneral(out, negative, std::string_view(round, keep), scale, 0, s.lower);
            return;
        }
    case 'D':
        if (negative) out += '-';
        // The precision counts digits without the sign, so -42 with D5 prints -00042.
        if (int(digits.size()) < s.precision) out.append(size_t(s.precision) - digits.size(), '0');
        out.append(digits);
        return;
    case 'X': {
        // Drops the sign extension above the argument's own size, so a one-byte -1 prints FF
        // rather than sixteen F's. Eight-byte values skip this because shifting a 64-bit value by
        // 64 is undefined.
        if (width < 8) bits &= (uint64_t(1) << (8 * width)) - 1;
        char hex[20];
        auto r = std::to_chars(hex, hex + sizeof hex, bits, 16);
        if (!s.lower) std::transform(hex, r.ptr, hex, [](char c) { return c >= 'a' ? char(c - 32) : c; });
        const size_t n = size_t(r.ptr - hex);
        // Padding is with zeros even for negative values: a one-byte -1 with X4 prints 00FF.
        if (int(n) < s.precision) out.append(size_t(s.precision) - n, '0');
        out.append(hex, n);
        return;
    }
    case 'P':
        NumericFormats::AppendPercent(out, negative, magnitude, s.precision < 0 ? 2 : s.precision);
        return;
    case 'E':
        NumericFormats::AppendExponent(out, negative, magnitude, s.precision < 0 ? 6 : s.precision, s.lower);
        return;
    case 'F':
    case 'N': {
        if (negative) out += '-';
        if (s.letter == 'N') AppendGrouped(out, digits);
        else out.append(digits);
        const int p = s.precision < 0 ? 2 : s.precision;
        // An integer has no fraction, so the decimals are plain zeros; precision 0 leaves out the
        // point as well.
        if (p > 0) {
            out += '.';
            out.append(size_t(p), '0');
        }
        return;
    }
    default:
        Fail(std::string("Format specifier was invalid: '") + (s.lower ? char(s.letter | 0x20) : s.letter) + "'");
    }
}

// NaN and infinities read the same whatever the format.
bool AppendNonFinite(std::string& out, double v) {
    if (std::isnan(v)) out += "NaN";
    else if (std::isinf(v)) out += v < 0 ? "-Infinity" : "Infinity";
    else return false;
    return true;
}

void AppendFloating(std::string& out, double v, bool single, const NumberFormat& s) {
    // Tested before NaN and infinity are handled, so a letter such as D or X fails whatever the
    // value is.
    if (s.letter != 'G' && s.letter != 'F' && s.letter != 'N' && s.letter != 'P' && s.letter != 'E')
        Fail(std::string("Format specifier was invalid for a floating-point value: '") +
             (s.lower ? char(s.letter | 0x20) : s.letter) + "'");
    if (AppendNonFinite(out, v)) return;
    if (s.letter == 'P') {
        NumericFormats::AppendPercent(out, v, s.precision < 0 ? 2 : s.precision);
        return;
    }
    if (s.letter == 'E') {
        NumericFormats::AppendExponent(out, v, s.precision < 0 ? 6 : s.precision, s.lower);
        return;
    }
    // The largest double has 309 integer digits; precision is at most 99.
    char buf[448];
    if (s.letter != 'G') {
        const int p = s.precision < 0 ? 2 : s.precision;
        // The longest result is a sign, 309 digits, a point and 99 decimals, 410 characters in
        // all, so it fits the buffer.
        auto r = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed, p);
        AppendFixed(out, std::string_view(buf, size_t(r.ptr - buf)), s.letter == 'N');
        return;
    }
    std::to_chars_result r;
    // Scientific precision counts digits after the point, so G3 asks for two. Without a positive
    // precision the shortest round-trip text is used, and a float must be narrowed back first or
    // its widened value would show extra digits, such as 0.10000000149011612 for 0.1f.
    if (s.precision > 0) r = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::scientific, s.precision - 1);
    else if (single) r = std::to_chars(buf, buf + sizeof buf, float(v), std::chars_format::scientific);
    else r = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::scientific);
    // "[-]d[.ddd]e[+-]xx"
    std::string_view text(buf, size_t(r.ptr - buf));
    const bool negative = text[0] == '-';
    if (negative) text.remove_prefix(1);
    const size_t e = text.find('e');
    char digits[128];
    size_t n = 0;
    for (size_t i = 0; i < e; ++i)
        if (text[i] != '.') digits[n++] = text[i];
    int exponent = 0;
    std::string_view ex = text.substr(e + 1);
    // from_chars accepts a minus sign but not a plus, so the plus has to go first.
    if (ex[0] == '+') ex.remove_prefix(1);
    std::from_chars(ex.data(), ex.data() + ex.size(), exponent);
    // Without a precision the limit is at least 15 digits for double and 7 for float, and it grows
    // when the shortest text needs more. So 1E14, with scale 15, prints in full, while 1E15, with
    // scale 16, takes exponent form.
    const int maxDigits = s.precision > 0 ? s.precision : std::max(int(n), single ? 7 : 15);
    // Moving the point before the first digit adds one to the exponent: 150 arrives as 1.5e+02,
    // giving digits 15 and scale 3.
    AppendGeneral(out, negative, std::string_view(digits, n), exponent + 1, maxDigits, s.lower);
}

// Reads decimal digits at pos; -1 when the value reaches limit.
int ReadNumber(std::string_view f, size_t& pos, int limit) {
    int v = 0;
    while (pos < f.size() && f[pos] >= '0' && f[pos] <= '9') {
        v = v * 10 + (f[pos++] - '0');
        // Checking after each digit stops a long run before the int can overflow. With no digit at
        // pos the result is 0, so callers test for one first.
        if (v >= limit) return -1;
    }
    return v;
}

void SkipSpaces(std::string_view f, size_t& pos) {
    while (pos < f.size() && f[pos] == ' ') ++pos;
}

// The first brace at or after pos, or the end: one memchr for each brace (find_first_of would
// call memchr once per character).
size_t NextBrace(std::string_view f, size_t pos) {
    const size_t open = std::min(f.find('{', pos), f.size());
    // The search for '}' stops at the '{' already found, so it never scans past the nearer brace.
    // If nothing is found, npos is the larger value and the minimum still gives the right
    // position.
    const size_t close = f.substr(0, open).find('}', pos);
    return std::min(close, open);
}

void FormatItems(std::string& out, std::string_view f, std::span<const FormatArg> args) {
    // The string may already hold the caller's text; only bytes added from here count toward the
    // limit.
    const size_t base = out.size();
    // The whole text is bounded, not only each item: many wide items would add up without end.
    auto bound = [&](size_t more) {
        if (out.size() - base + more > FormatOutputLimit)
            Fail("Input string was not in a correct format: the text would pass " + std::to_string(FormatOutputLimit) +
                 " bytes");
    };
    size_t pos = 0;
    while (pos < f.size()) {
        // Checks what the previous literal or item added before more is written.
        bound(0);
        const char c = f[pos];
        if (c == '}') {
            if (pos + 1 < f.size() && f[pos + 1] == '}') {
                out += '}';
                pos += 2;
                continue;
            }
            FailAt("unmatched '}'", pos);
        }
        if (c != '{') {
            const size_t next = NextBrace(f, pos);
            out.append(f.substr(pos, next - pos));
            pos = next;
            continue;
        }
        if (pos + 1 < f.size() && f[pos + 1] == '{') {
            out += '{';
            pos += 2;
            continue;
        }
        // Keeps the brace's position, so an unclosed item is reported where it starts rather than
        // at the end of the text.
        const size_t open = pos++;
        if (pos >= f.size()) FailAt("unclosed '{'", open);
        if (f[pos] < '0' || f[pos] > '9') FailAt("expected an argument index", pos);
        const int index = ReadNumber(f, pos, FormatIndexLimit);
        if (index < 0)
            FailAt(("argument index not below " + std::to_string(FormatIndexLimit)).c_str(), open + 1);
        SkipSpaces(f, pos);
        int width = 0;
        bool left = false;
        if (pos < f.size() && f[pos] == ',') {
            ++pos;
            SkipSpaces(f, pos);
            if (pos < f.size() && f[pos] == '-') {
                left = true;
                ++pos;
            }
            // A digit is required here because ReadNumber would otherwise return 0 and accept
            // "{0,}" as width 0.
            if (pos >= f.size() || f[pos] < '0' || f[pos] > '9') FailAt("bad alignment", pos);
            width = ReadNumber(f, pos, FormatWidthLimit);
            if (width < 0) FailAt(("alignment not below " + std::to_string(FormatWidthLimit)).c_str(), pos);
            SkipSpaces(f, pos);
        }
        std::string_view formatString;
        if (pos < f.size() && f[pos] == ':') {
            const size_t start = ++pos;
            while (pos < f.size() && f[pos] != '}') {
                if (f[pos] == '{') FailAt("'{' inside a format string", pos);
                ++pos;
            }
            formatString = f.substr(start, pos - start);
        }
        if (pos >= f.size()) FailAt("unclosed '{'", open);
        if (f[pos] != '}') FailAt("unexpected character in a format item", pos);
        ++pos;
        // Tested only after the item has parsed, so a syntax error within it is reported before an
        // index that is out of range.
        if (size_t(index) >= args.size())
            Fail("Index (zero based) must be greater than or equal to zero and less than the size of the argument list: {" +
                 std::to_string(index) + "} with " + std::to_string(args.size()) + " argument(s)");
        const size_t start = out.size();
        args[size_t(index)].AppendTo(out, formatString);
        const size_t len = out.size() - start;
        if (len < size_t(width)) {
            // Padding is checked before it is added, so one wide item can't grow the string past
            // the limit first. Width is measured in bytes of the written text.
            bound(size_t(width) - len);
            if (left) out.append(size_t(width) - len, ' ');
            else out.insert(start, size_t(width) - len, ' ');
        }
    }
    // The check in the loop runs only when more text follows, so the last piece is checked here.
    bound(0);
}

}  // namespace

void FormatArg::AppendTo(std::string& out, std::string_view format) const {
    switch (kind_) {
    case Kind::Null:
        return;
    case Kind::Bool:
        out += b_ ? "True" : "False";
        return;
    case Kind::Char:
        out += c_;
        return;
    case Kind::Text:
        out.append(text_);
        return;
    case Kind::Signed:
        // Negating after the conversion to unsigned gives the right magnitude even for the
        // smallest int64_t, 2^63, where negating the signed value would overflow.
        if (NumericFormats::IsCustom(format))
            NumericFormats::AppendCustom(out, i_ < 0, i_ < 0 ? 0 - uint64_t(i_) : uint64_t(i_), format);
        else
            AppendInteger(out, i_ < 0, i_ < 0 ? 0 - uint64_t(i_) : uint64_t(i_), uint64_t(i_), width_, ParseFormatString(format));
        return;
    case Kind::Unsigned:
        if (NumericFormats::IsCustom(format)) NumericFormats::AppendCustom(out, false, u_, format);
        else AppendInteger(out, false, u_, u_, width_, ParseFormatString(format));
        return;
    case Kind::Float:
    case Kind::Double:
        // A float is stored widened to double, so the kind is passed along to restore its shorter
        // digits. NaN and infinities are written before a custom format can see them.
        if (!NumericFormats::IsCustom(format)) AppendFloating(out, d_, kind_ == Kind::Float, ParseFormatString(format));
        else if (!AppendNonFinite(out, d_)) NumericFormats::AppendCustom(out, d_, kind_ == Kind::Float, format);
        return;
    }
}

void FormatTo(std::string& out, std::string_view format, std::span<const FormatArg> args) {
    const size_t mark = out.size();
    try {
        FormatItems(out, format, args);
    } catch (...) {
        // Catches everything, not just FormatError, so a failed allocation also leaves the
        // caller's text as it was. Shrinking a string needs no memory.
        out.resize(mark);
        throw;
    }
}

std::string Format(std::string_view format, std::span<const FormatArg> args) {
    std::string out;
    out.reserve(format.size() + 16);  // one allocation for a text up to 16 bytes longer than its format
    FormatTo(out, format, args);
    return out;
}

}  // namespace Engine
