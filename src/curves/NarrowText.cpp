#include "curves/NarrowText.h"

std::string NarrowText(std::u16string_view text)
{
    std::string out;
    out.reserve(text.size());
    for (char16_t unit : text)
        out.push_back(static_cast<char>(static_cast<unsigned char>(unit & 0xFF)));
    return out;
}

std::u16string WidenText(std::string_view text)
{
    std::u16string out;
    out.reserve(text.size());
    for (char byte : text)
        out.push_back(static_cast<char16_t>(static_cast<unsigned char>(byte)));
    return out;
}
