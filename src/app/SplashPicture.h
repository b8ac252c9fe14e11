#pragma once
// Bitmap 137, the picture of the splash screen: a lit surface rendered by
// Grafivo's own 3D engine over a pale sky, with the caption "Grafivo".
// Made once at run time; no picture file is shipped.

#include "resources/Pictures.h"

constexpr int SPLASH_PICTURE_WIDTH = 200;
constexpr int SPLASH_PICTURE_HEIGHT = 246;

// The caption's box in the picture (pixels), for tests and for anyone who
// wants to keep it clear.
constexpr int SPLASH_CAPTION_TOP = 202;
constexpr int SPLASH_CAPTION_HEIGHT = 28;

res::Picture MakeSplashPicture();
