#pragma once
// Wide text (UTF-16 code units, as the edit controls and documents hold it)
// to the 8-bit text the script compiler, the C library and the documents use,
// and back.

#include <string>
#include <string_view>

// Keeps the low byte of every code unit; no code-page conversion. A zero
// code unit gives a zero byte, so a C string built from the result ends there.
std::string NarrowText(std::u16string_view text);

// The way back: every byte becomes the code unit of the same value (0-255).
std::u16string WidenText(std::string_view text);
