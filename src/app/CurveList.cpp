#include "app/CurveList.h"

#include "curves/Curve.h"

#include <vector>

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

// The number a name stands for when Decimal(n) gives exactly that name for
// some n in 1 .. limit; 0 otherwise.
int DecimalValue(std::u16string_view name, int limit)
{
    if (name.empty() || name.size() > 10 || name[0] == u'0')
        return 0;
    long long n = 0;
    for (char16_t c : name) {
        if (c < u'0' || c > u'9')
            return 0;
        n = n * 10 + (c - u'0');
    }
    return n <= limit ? static_cast<int>(n) : 0;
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

CCurve* CCurveList::FindByName(std::u16string_view name) const
{
    for (void* item : items) {
        CCurve* c = static_cast<CCurve*>(item);
        if (SameNameIgnoringCase(c->Name, name))
            return c;
    }
    return nullptr;
}

std::u16string CCurveList::FreshName() const
{
    // Which of 1 .. count + 1 are taken: only a name written exactly as
    // Decimal writes a number in that range can take one. count curves
    // cannot take all count + 1, so one is always free.
    const int last = Count() + 1;
    std::vector<bool> taken(static_cast<std::size_t>(last) + 1, false);
    for (void* item : items) {
        const int n = DecimalValue(static_cast<CCurve*>(item)->Name, last);
        if (n > 0)
            taken[static_cast<std::size_t>(n)] = true;
    }
    if (!taken[static_cast<std::size_t>(last)])
        return Decimal(last);
    int next = 1;
    while (taken[static_cast<std::size_t>(next)])
        ++next;
    return Decimal(next);
}
