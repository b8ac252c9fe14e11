#pragma once
// Bytes shared by the document tests.
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

using Bytes = std::vector<unsigned char>;

// Builds files field by field, independently of the writer under test.
struct CFileBuilder {
    Bytes B;
    CFileBuilder& Raw(const char* s, std::size_t n)
    {
        // Byte by byte: g++ 12 warns falsely about a range insert here.
        for (std::size_t i = 0; i < n; ++i)
            B.push_back(static_cast<unsigned char>(s[i]));
        return *this;
    }
    CFileBuilder& Int(std::int32_t v)
    {
        std::uint32_t u = std::uint32_t(v);
        for (int i = 0; i < 4; ++i)
            B.push_back((u >> (8 * i)) & 0xFF);
        return *this;
    }
    CFileBuilder& Dbl(double d)
    {
        std::uint64_t u;
        std::memcpy(&u, &d, 8);
        for (int i = 0; i < 8; ++i)
            B.push_back((u >> (8 * i)) & 0xFF);
        return *this;
    }
    CFileBuilder& Flt(float f)
    {
        std::uint32_t u;
        std::memcpy(&u, &f, 4);
        for (int i = 0; i < 4; ++i)
            B.push_back((u >> (8 * i)) & 0xFF);
        return *this;
    }
    CFileBuilder& Text(const std::string& s)
    {
        Int(std::int32_t(s.size()));
        return Raw(s.data(), s.size());
    }
    CFileBuilder& Byte(unsigned char c)
    {
        B.push_back(c);
        return *this;
    }
};


// The one-curve document: "y=x;" named 1 in red, default Bounds and ranges,
// 2D view with grid and axes, 3D view at rest.
inline const Bytes kExample201 = {
    'C',  'R', 'B', 7, 0,   0,   0,    1,    0, 0, 0, // magic, version 7, one curve
    4,    0,   0,   0, 'y', '=', 'x',  ';',           // script
    1,    0,   0,   0, '1',                           // name
    0xFF, 0,   0,   0,                                // colour red
    0,    0,   0,   0, 0,   0,   0x24, 0x40,          // T max 10
    0,    0,   0,   0, 0,   0,   0,    0,             // T min 0
    0,    0,   0,   0, 0,   0,   0xF0, 0x3F,          // T step 1
    0,    0,   0,   0, 0,   0,   0x24, 0x40, 0, 0, 0,    0,    0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0xF0, 0x3F, // U
    0,    0,   0,   0, 0,   0,   0x24, 0x40, 0, 0, 0,    0,    0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0xF0, 0x3F, // V
    0,    0,   0,   0, 0,   0,   0x14, 0xC0,                                                             // XMin -5
    0,    0,   0,   0, 0,   0,   0x14, 0x40,                                                             // XMax 5
    0,    0,   0,   0, 0,   0,   0x14, 0xC0,                                                             // YMin -5
    0,    0,   0,   0, 0,   0,   0x14, 0x40,                                                             // YMax 5
    0,    0,   0,   0, 0,   0,   0xF0, 0x3F,                                                             // XPas 1
    0,    0,   0,   0, 0,   0,   0xF0, 0x3F,                                                             // YPas 1
    0,    0,   0,   0, 0,   0,   0,    0,                                                                // MMin 0
    0,    0,   0,   0, 0,   0,   0xF0, 0x3F,                                                             // MMax 1
    0,    0,   0,   0, 0,   0,   0xF0, 0x3F,                                                             // MPas 1
    0,    0,   0,   0,                                         // family unchecked
    6,                                                         // 2D, grid, axes
    0,    0,   0,   0, 0,   0,   0,    0,    0, 0, 0,    0,    // rotZ rotY rotX
    0,    0,   0,   0, 0,   0,   0,    0,    0, 0, 0x0C, 0x42, // offsets 0 0 35
};


inline Bytes ReadFileBytes(const std::filesystem::path& p)
{
    std::ifstream f(p, std::ios::binary);
    return Bytes((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
}

inline void WriteFileBytes(const std::filesystem::path& p, const Bytes& b)
{
    std::ofstream f(p, std::ios::binary | std::ios::trunc);
    f.write(reinterpret_cast<const char*>(b.data()), std::streamsize(b.size()));
}
