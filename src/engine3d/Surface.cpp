#include "Surface.h"

CSurface::~CSurface() = default;
