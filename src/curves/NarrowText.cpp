/*
 * Narrows text unit by unit, so 0x0141 and 0x0041 both give 'A'.
 */
#include "curves/NarrowText.h"

std::string NarrowText(std::u16string_view text)
{
    std::string out;
    out.reserve(text.size());
    for (char16_t unit : text)
        out.push_back(static_cast<char>(static_cast<unsigned char>(unit & 0xFF)));
    return out;
}
