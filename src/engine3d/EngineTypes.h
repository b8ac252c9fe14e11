#pragma once
// Constants and plain records shared by the engine's stages and its callers.
#include <cstdint>

#include "engine3d/EngineMath.h"

// Vertex format flags. Layout of one vertex (32-bit floats and words):
//   VF_XYZ | VF_NORMAL   x y z nx ny nz                      (24 bytes)
//   VF_XYZ               x y z reserved [colour] [colour2]   (16 + 4 + 4)
//   VF_SCREEN            x y reserved depth [colour] [colour2]
// then VF_TEXCOUNT pairs of texture coordinates (8 bytes each), which only
// lengthen the vertex. VF_XYZ wins over VF_SCREEN; with VF_NORMAL the colour
// flags are ignored.
constexpr unsigned VF_XYZ = 0x1;
constexpr unsigned VF_SCREEN = 0x2;
constexpr unsigned VF_COLOR = 0x4;
constexpr unsigned VF_COLOR2 = 0x8;
constexpr unsigned VF_NORMAL = 0x10;
constexpr unsigned VF_TEXCOUNT_MASK = 0xF00;
constexpr unsigned VF_TEXCOUNT_SHIFT = 8;
constexpr unsigned VF_TEXCOUNT(unsigned pairs) { return (pairs << VF_TEXCOUNT_SHIFT) & VF_TEXCOUNT_MASK; }

// Primitive types of DrawPrimitive.
constexpr unsigned PRIM_TRIANGLE_LIST = 0;
constexpr unsigned PRIM_TRIANGLE_STRIP = 1;
constexpr unsigned PRIM_TRIANGLE_FAN = 2;
constexpr unsigned PRIM_LINE_LIST = 3;
constexpr unsigned PRIM_LINE_STRIP = 4;

// Matrix slots.
constexpr int MATRIX_PROJECTION = 0;
constexpr int MATRIX_VIEW = 1;
constexpr int MATRIX_WORLD = 2;
constexpr int MATRIX_SLOTS = 3;

// Light types.
constexpr int LIGHT_POINT = 1;
constexpr int LIGHT_SPOT = 2;
constexpr int LIGHT_DIRECTIONAL = 3;
constexpr int MAX_LIGHTS = 8;

// Depth compare functions; any value above 7 behaves as CMP_ALWAYS.
constexpr int CMP_ALWAYS = 0;
constexpr int CMP_NEVER = 1;
constexpr int CMP_EQUAL = 2;
constexpr int CMP_NOT_EQUAL = 3;
constexpr int CMP_LESS = 4;
constexpr int CMP_LESS_EQUAL = 5;
constexpr int CMP_GREATER = 6;
constexpr int CMP_GREATER_EQUAL = 7;

// Depth modes: how the eye distance becomes a 16-bit depth.
constexpr int DEPTH_PERSPECTIVE = 0;
constexpr int DEPTH_LINEAR = 1;

constexpr int FILL_SOLID = 0;
constexpr int FILL_WIREFRAME = 1;

constexpr int SHADE_FLAT = 0;
constexpr int SHADE_GOURAUD = 1;

// Clear flags.
constexpr unsigned CLEAR_COLOR = 1;
constexpr unsigned CLEAR_DEPTH = 2;

constexpr unsigned VERTEX_CACHE_SIZE = 65536;
constexpr int MAX_TARGET_SIDE = 32767; // widest and tallest render target
constexpr int MAX_LINE_WIDTH = 16;     // widest line, in pixels across
constexpr int CLIP_SCRATCH_SIZE = 20;

struct Material {
    ColorF Diffuse{1, 1, 1, 1};
    ColorF Ambient{0, 0, 0, 1};
    ColorF Specular{0, 0, 0, 1};
    ColorF Emissive{0, 0, 0, 1};
    float Power = 0;
};

// Theta and Phi are the full inner and outer cone angles in radians.
struct Light {
    int Type = LIGHT_POINT;
    ColorF Diffuse{1, 1, 1, 1};
    ColorF Specular{0, 0, 0, 1};
    ColorF Ambient{0, 0, 0, 1};
    Vector3 Position;
    Vector3 Direction;
    float Range = 1.8446743e19f; // square root of the largest float
    float Falloff = 1;
    float Attenuation0 = 1;
    float Attenuation1 = 0;
    float Attenuation2 = 0;
    float Theta = 90;
    float Phi = 180;
};

// The parts of a light that its object-space position and direction are
// made from.
struct PreparedLight {
    bool enabled = false;
    int type = 0;
    Vector3 position;
    Vector3 direction;
};

// One vertex as it goes through the pipeline: a vertex-cache entry, and the
// record that clipping and rasterization work on.
struct PipelineVertex {
    int32_t sx = 0, sy = 0;       // screen column and row
    float ex = 0, ey = 0, ez = 0; // eye-space position
    float dv = 0;                 // depth value: 1 / eye distance
    uint8_t r = 0, g = 0, b = 0, a = 0;
    uint8_t fromArray = 0; // 1: from the caller's array, 0: made by clipping
};

// Where the parts of the caller's interleaved vertices start; one stride.
struct VertexStreams {
    const unsigned char* position = nullptr;
    unsigned char* normal = nullptr; // written back when normals are renormalised
    const unsigned char* color = nullptr;
    const unsigned char* texcoord = nullptr;
    unsigned stride = 0;
};
