#pragma once
// The colour target the engine draws into: 5-6-5 pixels, row-major, row
// stride = Width. The pixels belong to the caller.
#include <cstdint>

class CSurface {
public:
    CSurface() = default;
    virtual ~CSurface();

    int Width = 0;
    int Height = 0;
    int Count = 0;
    uint16_t* Pixels = nullptr;
};
