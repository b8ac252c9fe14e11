#pragma once
// Wide text (UTF-16 code units, as the edit controls and documents hold it)
// to the 8-bit text the script compiler, the C library and the documents use.
// The way back (every byte to the code unit of the same value) is the
// platform layer's WidenText; a curve widens its own source privately.

#include <string>
#include <string_view>

// Keeps the low byte of every code unit; no code-page conversion. A zero
// code unit gives a zero byte, so a C string built from the result ends there.
std::string NarrowText(std::u16string_view text);
