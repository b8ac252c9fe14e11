#include "platform/PlatformInternal.h"

#include <algorithm>

Rect Rect::Intersect(const Rect& o) const
{
    Rect r{std::max(left, o.left), std::max(top, o.top), std::min(right, o.right), std::min(bottom, o.bottom)};
    if (r.IsEmpty())
        return Rect{};
    return r;
}

Rect Rect::Union(const Rect& o) const
{
    if (IsEmpty())
        return o;
    if (o.IsEmpty())
        return *this;
    return Rect{std::min(left, o.left), std::min(top, o.top), std::max(right, o.right), std::max(bottom, o.bottom)};
}

// The curve layer defines the same conversion for the script texts; it is
// the one linked when present (this definition is weak), so both layers
// keep their own without a clash.
__attribute__((weak)) WideText WidenText(std::string_view latin1)
{
    WideText out;
    out.reserve(latin1.size());
    for (char c : latin1)
        out.push_back(static_cast<char16_t>(static_cast<unsigned char>(c)));
    return out;
}

WideText Utf8ToWide(std::string_view utf8)
{
    return platform::FromQString(QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size())));
}

std::string WideToUtf8(const WideText& text) { return platform::ToQString(text).toUtf8().toStdString(); }

namespace platform {

QString ToQString(const WideText& text) { return QString::fromUtf16(text.data(), static_cast<qsizetype>(text.size())); }

WideText FromQString(const QString& text)
{
    return WideText(reinterpret_cast<const char16_t*>(text.utf16()), static_cast<size_t>(text.size()));
}

} // namespace platform
