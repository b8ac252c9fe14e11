/*
 * Turns text into doubles and doubles into text. NumberPrefixLength alone decides how much of a
 * text is a number; ConvertNumber converts just that part, and both AtoF and ReadNumberField go
 * through it, so settings and fields agree on what a number is. The two Format functions use
 * std::to_chars, which knows no locale, and give an empty string if it fails.
 */
#include "app/NumberText.h"

#include <charconv>
#include <clocale>
#include <cmath>
#include <cstdlib>
#include <locale.h>

namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

locale_t CLocale()
{
    static locale_t c = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
    return c;
}

} // namespace

bool IsNumberStart(std::string_view t) { return t.empty() || t == "-" || t == "." || t == "e" || t == "E"; }

// number -> [sign] (digits ["." digits*] | "." digits) [("e"|"E") [sign] digits]
std::size_t NumberPrefixLength(std::string_view t)
{
    std::size_t i = 0, n = t.size();
    if (i < n && (t[i] == '+' || t[i] == '-'))
        ++i;
    std::size_t digits = 0;
    while (i < n && IsDigit(t[i]))
        ++i, ++digits;
    if (i < n && t[i] == '.') {
        ++i;
        while (i < n && IsDigit(t[i]))
            ++i, ++digits;
    }
    if (digits == 0)
        return 0;
    // An exponent counts only once it has a digit: "2.5e+" gives 3, "2.5e+1x" gives 6.
    std::size_t end = i;
    if (i < n && (t[i] == 'e' || t[i] == 'E')) {
        std::size_t j = i + 1;
        if (j < n && (t[j] == '+' || t[j] == '-'))
            ++j;
        std::size_t expDigits = 0;
        while (j < n && IsDigit(t[j]))
            ++j, ++expDigits;
        if (expDigits > 0)
            end = j;
    }
    return end;
}

double ConvertNumber(std::string_view text, std::size_t* used)
{
    std::size_t len = NumberPrefixLength(text);
    if (used)
        *used = len;
    if (len == 0)
        return 0.0;
    // Cutting to the prefix first keeps strtod from reading forms the grammar lacks: "0x1F"
    // converts as "0", not 31. The copy also supplies the terminating zero a string_view may not
    // have.
    std::string prefix(text.substr(0, len));
    locale_t c = CLocale();
    if (c != static_cast<locale_t>(nullptr))
        return strtod_l(prefix.c_str(), nullptr, c);
    return std::strtod(prefix.c_str(), nullptr);
}

double AtoF(std::string_view text)
{
    std::size_t i = 0;
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t' || text[i] == '\n' || text[i] == '\r' ||
                               text[i] == '\f' || text[i] == '\v'))
        ++i;
    return ConvertNumber(text.substr(i), nullptr);
}

std::string FormatSignificant(double v, int digits)
{
    if (digits < 0)
        digits = 6; // a negative precision means the default
    // Sixty digits plus sign, point, leading zeros and exponent stay well inside the 128 bytes.
    if (digits > 60)
        digits = 60;
    char buf[128];
    auto r = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::general, digits);
    if (r.ec != std::errc())
        return std::string();
    return std::string(buf, r.ptr);
}

std::string FormatFixed(double v)
{
    char buf[400]; // the largest double has 309 integer digits
    auto r = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed, 6);
    if (r.ec != std::errc())
        return std::string();
    return std::string(buf, r.ptr);
}

NumberFieldChange ReadNumberField(std::string_view t)
{
    NumberFieldChange c;
    if (IsNumberStart(t))
        return c;
    std::size_t used = 0;
    c.value = ConvertNumber(t, &used);
    c.converted = true;
    // "12a" gives 12 with keptLength 2; "abc" gives 0 with keptLength 0, which empties the field.
    if (used < t.size()) {
        c.cut = true;
        c.keptLength = used;
    }
    return c;
}
