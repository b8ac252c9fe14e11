#pragma once
// Number texts of the number fields and the settings store. Conversions
// ignore the process locale: the dialog and the settings always use "." as
// the decimal point, whatever the desktop's language.

#include <cstddef>
#include <string>
#include <string_view>

// True for the texts a number may start with before it is one: "", "-",
// "." and "e" (either case). They are accepted without a conversion.
bool IsNumberStart(std::string_view text);

// Length of the longest prefix of text that reads as a number: optional
// sign, digits with an optional decimal point (at least one digit), then an
// optional exponent with at least one digit. 0 when text starts otherwise.
std::size_t NumberPrefixLength(std::string_view text);

// The number text starts with (0 when none) and, in used, how many
// characters it took: the field's own conversion.
double ConvertNumber(std::string_view text, std::size_t* used);

// The settings conversion: leading blanks skipped, the leading number, 0
// when there is none.
double AtoF(std::string_view text);

// v with the given count of significant digits, as "%.*g" writes it.
std::string FormatSignificant(double v, int digits);

// v with six decimals, as "%f" writes it.
std::string FormatFixed(double v);

// What a number field does with a new text of its own: nothing while the
// text is only the start of a number; otherwise it takes the number the
// text starts with and, when the conversion stopped early, cuts the text
// back to the characters it used.
struct NumberFieldChange {
    bool converted = false; // value is meaningful
    double value = 0.0;
    bool cut = false; // the field must show keptLength characters only
    std::size_t keptLength = 0;
};

NumberFieldChange ReadNumberField(std::string_view narrowText);
