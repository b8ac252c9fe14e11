/*
 * Defines the virtual destructor out of line; it frees no pixels.
 */
#include "engine3d/Surface.h"

CSurface::~CSurface() = default;
