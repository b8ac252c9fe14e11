// Inside the platform layer only: the vector mode of the device context
// (see VectorDrawing.cpp). Coordinates are logical pixels.
#pragma once

#include "platform/PlatformInternal.h"

#include <QStringList>

#include <vector>

namespace vec {

enum FigureKind : int { FIGURE_RECTANGLE, FIGURE_ELLIPSE };

void LineTo(DcImpl& d, Point from, Point to);
void Figure(DcImpl& d, FigureKind kind, const Rect& r);
void Polygon(DcImpl& d, const Point* points, int count);
void FillRect(DcImpl& d, const Rect& rect, const CBrush& brush);
void FillRows(DcImpl& d, const Rect& rect, const COLORREF* row);
void SetPixels(DcImpl& d, const ColouredPixel* pixels, int count);
void DrawTextLines(DcImpl& d, const QFont& font, int ascent, int lineHeight, const QStringList& lines,
                   const std::vector<int>& advances, const Rect& rect, unsigned format);
void DrawImage(DcImpl& d, const QImage& image, const Rect& dest);

} // namespace vec
