/*
 * Appends numbers to a string as percentages, in exponent notation, or by a custom pattern of
 * placeholders. IsCustom tells a pattern from a letter with an optional precision. Percent and
 * exponent output of doubles is rearranged from std::to_chars text, while custom output first
 * reduces the number to Digits. The pattern is then read twice: ParseSection measures a section so
 * the number can be scaled and rounded, and AppendCustomDigits goes through it again to write the
 * result.
 */
#include "engine/core/NumericFormats.h"

#include <algorithm>
#include <charconv>
#include <cstdlib>

namespace Engine::NumericFormats {
namespace {

constexpr std::string_view PerMille = "\xE2\x80\xB0";  // U+2030 in UTF-8

// A number as its significant digits: value = 0.d1d2...dn x 10^scale; no digits for zero.
struct Digits {
    bool negative = false;
    // Not null-terminated; count is the length. The longest uint64_t has 20 digits, so it fits.
    char d[24];
    int count = 0;
    // 1230 is held as 123 with scale 4, and 0.05 as 5 with scale -1.
    int scale = 0;

    static Digits Of(bool negative, uint64_t magnitude) {
        Digits n;
        n.negative = negative;
        n.count = int(std::to_chars(n.d, n.d + sizeof n.d, magnitude).ptr - n.d);
        n.scale = n.count;
        n.Trim();
        return n;
    }

    // 15 significant digits of a double, 7 of a float.
    static Digits Of(double v, bool single) {
        // Scientific text gives the digits and the exponent in one go: 1234.5 becomes
        // 1.23450000000000e+03, so the digits are 12345 after trimming and the scale is 3 + 1 = 4.
        // The value must be finite, since the parsing relies on finding the 'e'.
        char buf[40];
        const auto end = single ? std::to_chars(buf, buf + sizeof buf, float(v), std::chars_format::scientific, 6).ptr
                                : std::to_chars(buf, buf + sizeof buf, v, std::chars_format::scientific, 14).ptr;
        // "[-]d.ddde[+-]xx"
        const std::string_view text(buf, size_t(end - buf));
        Digits n;
        size_t i = 0;
        if (text[0] == '-') {
            n.negative = true;
            ++i;
        }
        const size_t e = text.find('e');
        for (; i < e; ++i)
            if (text[i] != '.') n.d[n.count++] = text[i];
        int exponent = 0;
        std::string_view ex = text.substr(e + 1);
        // std::from_chars does not accept a leading plus sign.
        if (ex[0] == '+') ex.remove_prefix(1);
        std::from_chars(ex.data(), ex.data() + ex.size(), exponent);
        n.scale = exponent + 1;
        n.Trim();
        return n;
    }

    // Keeps the first pos digits, rounding half away from zero; zero keeps no digits.
    void Round(int pos) {
        // Rounding up happens only when pos lies inside the stored digits; with pos at count or
        // beyond, the number is already short enough.
        int i = std::clamp(pos, 0, count);
        if (i == pos && i < count && d[i] >= '5') {
            while (i > 0 && d[i - 1] == '9') --i;
            // Trailing nines are dropped and the digit before them is raised: 1996 rounded to 3
            // digits becomes 2 with the scale still 4, which is 2000.
            if (i > 0) {
                ++d[i - 1];
            } else {
                // Only nines were left, or pos was 0: 999 rounded to 2 digits becomes 1 with the
                // scale raised from 3 to 4, which is 1000.
                d[0] = '1';
                i = 1;
                ++scale;
            }
        } else if (pos < 0) {
            i = 0;
        }
        count = i;
        Trim();
    }

    // Dropping trailing zeros leaves the value alone because scale counts from the front. Zero
    // ends up with count 0 and scale 0, the form the other code tests for.
    void Trim() {
        while (count > 0 && d[count - 1] == '0') --count;
        if (count == 0) scale = 0;
    }
};

// With minDigits 3 and plus set, 5 gives +005 and -12 gives -012.
void AppendExponentDigits(std::string& out, int exponent, int minDigits, bool plus) {
    if (exponent < 0) out += '-';
    else if (plus) out += '+';
    char buf[12];
    const auto end = std::to_chars(buf, buf + sizeof buf, std::abs(exponent)).ptr;
    const int n = int(end - buf);
    if (n < minDigits) out.append(size_t(minDigits - n), '0');
    out.append(buf, end);
}

void AppendGroupedDigits(std::string& out, std::string_view digits) {
    for (size_t i = 0; i < digits.size(); ++i) {
        // A comma goes where a multiple of three digits remains: 1234567 gets one with 6 left and
        // one with 3 left, giving 1,234,567.
        if (i > 0 && (digits.size() - i) % 3 == 0) out += ',';
        out += digits[i];
    }
}

// ---- custom formats ----

// Skips a quoted run or an escaped character starting at f[i - 1]; true when it was one.
bool SkipLiteral(std::string_view f, size_t& i) {
    const char c = f[i - 1];
    // Leaves i just past the closing quote, or at the end of the format when the quote is never
    // closed.
    if (c == '\'' || c == '"') {
        while (i < f.size() && f[i] != c) ++i;
        if (i < f.size()) ++i;
        return true;
    }
    if (c == '\\') {
        if (i < f.size()) ++i;
        return true;
    }
    return false;
}

// Start of section `index` when it exists and is not empty, else of the first.
size_t FindSection(std::string_view f, int index) {
    int section = 0;
    for (size_t i = 0; i < f.size();) {
        const char c = f[i++];
        if (SkipLiteral(f, i) || c != ';') continue;
        // In "0.0;;zero" index 1 is empty and falls back to 0, while index 2 gives 5. Index 0
        // never matches here and so returns 0 at the end.
        if (++section == index) return i < f.size() && f[i] != ';' ? i : 0;
    }
    return 0;
}

// What one section asks for.
struct Layout {
    int digitCount = 0;      // placeholders before the exponent
    int decimalPos = -1;     // placeholders before the decimal point
    // Keeps this large value when the section has no '0', so the later comparison with decimalPos
    // finds no forced integer digits.
    int firstDigit = 0x7FFFFFFF;  // placeholders before the first '0'
    int lastDigit = 0;       // placeholders up to the last '0'
    int scaleAdjust = 0;     // powers of ten from %, per mille and scaling commas
    bool grouped = false;
    bool scientific = false;
};

Layout ParseSection(std::string_view f, size_t start) {
    Layout s;
    int thousandPos = -1, thousandCount = 0;
    for (size_t i = start; i < f.size() && f[i] != ';';) {
        const char c = f[i++];
        if (SkipLiteral(f, i)) continue;
        switch (c) {
        case '#':
            ++s.digitCount;
            break;
        case '0':
            if (s.firstDigit == 0x7FFFFFFF) s.firstDigit = s.digitCount;
            s.lastDigit = ++s.digitCount;
            break;
        case '.':
            if (s.decimalPos < 0) s.decimalPos = s.digitCount;
            break;
        case ',':
            // Commas before the first placeholder or after the decimal point have no effect.
            if (s.digitCount > 0 && s.decimalPos < 0) {
                if (thousandPos >= 0) {
                    if (thousandPos == s.digitCount) {
                        ++thousandCount;
                        break;
                    }
                    // The earlier comma has placeholders on both sides, so it asks for grouping;
                    // the new one is now the candidate for scaling.
                    s.grouped = true;
                }
                thousandPos = s.digitCount;
                thousandCount = 1;
            }
            break;
        case '%':
            s.scaleAdjust += 2;
            break;
        case 'E':
        case 'e':
            // An exponent needs a '0' after the letter or after its sign; otherwise the letter is
            // plain text. Its zeros are consumed here so that they do not count as digit
            // placeholders.
            if ((i < f.size() && f[i] == '0') ||
                (i + 1 < f.size() && (f[i] == '+' || f[i] == '-') && f[i + 1] == '0')) {
                ++i;
                while (i < f.size() && f[i] == '0') ++i;
                s.scientific = true;
            }
            break;
        default:
            if (f.substr(i - 1).starts_with(PerMille)) {
                s.scaleAdjust += 3;
                i += PerMille.size() - 1;
            }
        }
    }
    if (s.decimalPos < 0) s.decimalPos = s.digitCount;
    if (thousandPos >= 0) {
        // Commas right before the decimal point each divide by a thousand: "0,," has two at
        // position 1, which equals decimalPos, so the adjustment is -6 and 12000000 prints as 12.
        // In "#,##0" the comma is at 1 and decimalPos is 4, which means grouping.
        if (thousandPos == s.decimalPos) s.scaleAdjust -= thousandCount * 3;
        else s.grouped = true;
    }
    return s;
}

void AppendCustomDigits(std::string& out, Digits num, std::string_view f) {
    // Section 1 is for negative numbers and section 2 for zero; FindSection falls back to the
    // first when they are absent.
    size_t section = FindSection(f, num.count == 0 ? 2 : num.negative ? 1 : 0);
    Layout s;
    for (;;) {
        s = ParseSection(f, section);
        if (num.count == 0) break;
        num.scale += s.scaleAdjust;
        // Keeps the integer digits plus one per decimal placeholder: 1234.567 with "0.0" has scale
        // 4, so 4 + 2 - 1 = 5 digits remain and give 1234.6. A scientific section keeps one digit
        // per placeholder.
        num.Round(s.scientific ? s.digitCount : num.scale + s.digitCount - s.decimalPos);
        if (num.count != 0) break;
        const size_t zero = FindSection(f, 2);  // rounded to zero: the zero section
        if (zero == section) break;
        section = zero;
    }

    // Both bounds use the numbering of digPos. "#,##0.00" gives 4 - 3 = 1, forcing zeros from the
    // units place, and 4 - 6 = -2, forcing two decimals.
    const int firstDigit = s.firstDigit < s.decimalPos ? s.decimalPos - s.firstDigit : 0;
    const int lastDigit = s.lastDigit > s.decimalPos ? s.decimalPos - s.lastDigit : 0;
    // digPos: the place of the next placeholder (1 = units, 0 = first decimal, ...);
    // adjust > 0: integer digits without a placeholder, < 0: placeholders without a digit.
    int digPos = s.scientific ? s.decimalPos : std::max(num.scale, s.decimalPos);
    int adjust = s.scientific ? 0 : num.scale - s.decimalPos;
    int next = 0;
    bool scientific = s.scientific;
    bool decimalWritten = false;
    auto put = [&](char c) {
        out += c;
        // Grouping follows the digit's place, not where the comma stands in the pattern: the digit
        // at place 4, the thousands, is followed by a comma.
        if (s.grouped && digPos > 1 && (digPos - 1) % 3 == 0) out += ',';
    };

    // A negative section of its own starts past index 0 and gets no automatic minus, and a number
    // rounded to zero loses its sign.
    if (num.negative && num.count != 0 && section == 0) out += '-';
    for (size_t i = section; i < f.size() && f[i] != ';';) {
        const char c = f[i++];
        if (adjust > 0 && (c == '#' || c == '0' || c == '.')) {
            // Surplus integer digits come out before the first placeholder: 123 with "#" writes 1
            // and 2 here and leaves 3 for the '#'. Trimmed zeros are supplied once the digits run
            // out.
            for (; adjust > 0; --adjust, --digPos) put(next < num.count ? num.d[next++] : '0');
        }
        switch (c) {
        case '#':
        case '0':
            // '#' and '0' share this code because firstDigit and lastDigit already say where zeros
            // are due. With "0000" the number 12 starts at adjust -2, so two zeros are written
            // before its digits.
            if (adjust < 0) {
                ++adjust;
                if (digPos <= firstDigit) put('0');
            } else if (next < num.count) {
                put(num.d[next++]);
            } else if (digPos > lastDigit) {
                put('0');
            }
            --digPos;
            break;
        case '.':
            // The point appears only if a decimal will follow: 3 with "0.##" has no digits left
            // and no forced decimals, so it prints as 3.
            if (digPos == 0 && !decimalWritten && (lastDigit < 0 || (s.decimalPos < s.digitCount && next < num.count))) {
                out += '.';
                decimalWritten = true;
            }
            break;
        case ',':
            break;
        case '\'':
        case '"': {
            const size_t end = std::min(f.find(c, i), f.size());
            out.append(f.substr(i, end - i));
            i = std::min(end + 1, f.size());
            break;
        }
        case '\\':
            if (i < f.size()) out += f[i++];
            break;
        case 'E':
        case 'e': {
            bool plus = false;
            const bool sign = i + 1 < f.size() && (f[i] == '+' || f[i] == '-') && f[i + 1] == '0';
            // A letter without exponent zeros, or a second exponent, is copied as text along with
            // its sign and zeros.
            if (!scientific || !(sign || (i < f.size() && f[i] == '0'))) {
                out += c;
                if (sign) out += f[i++];
                while (i < f.size() && f[i] == '0') out += f[i++];
                break;
            }
            if (sign) plus = f[i++] == '+';
            int zeros = 0;
            while (i < f.size() && f[i] == '0') ++zeros, ++i;
            out += c;
            // 12345 with "0.00E+00" is rounded to 123 at scale 5; with decimalPos 1 the exponent
            // is 4, and two zeros as minimum width give 1.23E+04.
            AppendExponentDigits(out, num.count == 0 ? 0 : num.scale - s.decimalPos, std::min(zeros, 10), plus);
            scientific = false;
            break;
        }
        default:
            // Percent and per mille signs arrive here as well and print as themselves; their
            // effect is already in the scale.
            out += c;
        }
    }
}

}  // namespace

bool IsCustom(std::string_view f) {
    if (f.empty()) return false;
    const char c = f[0];
    if (!((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'))) return true;
    // "F2" and a lone "E" are not custom, while "0.00" and "Fx" are.
    return !std::all_of(f.begin() + 1, f.end(), [](char d) { return d >= '0' && d <= '9'; });
}

// ---- P ----

void AppendPercent(std::string& out, bool negative, uint64_t magnitude, int precision) {
    if (negative) out += '-';
    char buf[24];
    const auto end = std::to_chars(buf, buf + sizeof buf, magnitude).ptr;
    if (magnitude == 0) out += '0';
    else AppendGroupedDigits(out, std::string(buf, end) + "00");
    if (precision > 0) {
        out += '.';
        out.append(size_t(precision), '0');
    }
    out += " %";
}

void AppendPercent(std::string& out, double value, int precision) {
    // Two more decimals, then the point moves two places right.
    char buf[448];
    const auto end = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::fixed, precision + 2).ptr;
    std::string_view text(buf, size_t(end - buf));
    if (text[0] == '-') {
        out += '-';
        text.remove_prefix(1);
    }
    const size_t dot = text.find('.');
    // For 0.1234 with precision 1 the text is 0.123; the whole part becomes 012, loses its leading
    // zero, and the remaining 3 follows the point, giving 12.3 %.
    std::string whole = std::string(text.substr(0, dot)) + std::string(text.substr(dot + 1, 2));
    // When the part is all zeros the search finds nothing, and the minimum keeps the last 0.
    const size_t lead = std::min(whole.find_first_not_of('0'), whole.size() - 1);
    AppendGroupedDigits(out, std::string_view(whole).substr(lead));
    if (precision > 0) {
        out += '.';
        out.append(text.substr(dot + 3));
    }
    out += " %";
}

// ---- E ----

void AppendExponent(std::string& out, bool negative, uint64_t magnitude, int precision, bool lower) {
    Digits n = Digits::Of(negative, magnitude);
    // One digit stands before the point, hence precision + 1: 12345 with precision 2 keeps 123 and
    // prints as 1.23E+004.
    n.Round(precision + 1);
    if (negative) out += '-';
    out += n.count > 0 ? n.d[0] : '0';
    if (precision > 0) {
        out += '.';
        for (int i = 1; i <= precision; ++i) out += i < n.count ? n.d[i] : '0';
    }
    out += lower ? 'e' : 'E';
    // Zero has scale 0, which would give an exponent of -1, so it is treated apart.
    AppendExponentDigits(out, n.count == 0 ? 0 : n.scale - 1, 3, true);
}

void AppendExponent(std::string& out, double value, int precision, bool lower) {
    char buf[160];
    const auto end = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::scientific, precision).ptr;
    // "[-]d[.ddd]e[+-]xx"
    const std::string_view text(buf, size_t(end - buf));
    const size_t e = text.find('e');
    out.append(text.substr(0, e));
    out += lower ? 'e' : 'E';
    int exponent = 0;
    std::string_view ex = text.substr(e + 1);
    if (ex[0] == '+') ex.remove_prefix(1);
    std::from_chars(ex.data(), ex.data() + ex.size(), exponent);
    // The exponent is written again because std::to_chars may give just two digits: 1.5e+07
    // becomes 1.5E+007.
    AppendExponentDigits(out, exponent, 3, true);
}

// ---- custom ----

void AppendCustom(std::string& out, bool negative, uint64_t magnitude, std::string_view format) {
    AppendCustomDigits(out, Digits::Of(negative, magnitude), format);
}

void AppendCustom(std::string& out, double value, bool single, std::string_view format) {
    // Limiting the digits hides binary noise: the double sum 0.1 + 0.2 reaches the pattern as the
    // single digit 3.
    AppendCustomDigits(out, Digits::Of(value, single), format);
}

}  // namespace Engine::NumericFormats
