#include "app/CurveList.h"

#include "curves/Curve.h"

namespace {

char16_t FoldCase(char16_t c)
{
    if (c >= u'a' && c <= u'z')
        return static_cast<char16_t>(c - 0x20);
    if (c >= 0xE0 && c <= 0xFE && c != 0xF7)
        return static_cast<char16_t>(c - 0x20);
    return c;
}

std::u16string Decimal(int n)
{
    std::string s = std::to_string(n);
    return std::u16string(s.begin(), s.end());
}

} // namespace

bool SameNameIgnoringCase(std::u16string_view a, std::u16string_view b)
{
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (FoldCase(a[i]) != FoldCase(b[i]))
            return false;
    return true;
}

CCurveList::~CCurveList() { DeleteAll(true); }

void CCurveList::DestroyItem(void* item) { delete static_cast<CCurve*>(item); }

CurveColour CCurveList::ColourForCount(int n)
{
    if (n < 1)
        n = 1;
    CurveColour base = BaseColors[(n - 1) % 6];
    int r = CurveRed(base), g = CurveGreen(base), b = CurveBlue(base);
    // Truncated at every round, so the seventh red is 204 and the thirteenth 163.
    for (int i = 0; i < (n - 1) / 6 && (r | g | b) != 0; ++i) {
        r = static_cast<int>(r * 0.8);
        g = static_cast<int>(g * 0.8);
        b = static_cast<int>(b * 0.8);
    }
    return CurveRGB(r, g, b);
}

CCurve* CCurveList::NewCurve(const std::u16string& name)
{
    CCurve* curve = new CCurve;
    curve->Name = name;
    Append(curve);
    CurveColour c = ColourForCount(Count());
    curve->BaseColour = c;
    curve->DrawColour = c;
    return curve;
}

CCurve* CCurveList::FindByName(std::u16string_view name)
{
    for (Node* n = head; n; n = n->Next) {
        CCurve* c = static_cast<CCurve*>(n->Item);
        if (SameNameIgnoringCase(c->Name, name))
            return c;
    }
    return nullptr;
}

std::u16string CCurveList::FreshName()
{
    std::u16string candidate = Decimal(Count() + 1);
    // count curves cannot hold all of 1 .. count + 1, so this ends.
    for (int next = 1; FindByName(candidate) != nullptr; ++next)
        candidate = Decimal(next);
    return candidate;
}
