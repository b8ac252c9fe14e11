#pragma once
// The curves of the open document, in the order they were made, with the
// colours new curves receive.

#include <string>
#include <string_view>

#include "app/PointerList.h"
#include "curves/CurveHost.h"

class CCurve;

class CCurveList : public CPointerList {
public:
    // The colours of new curves; after six curves the cycle starts again,
    // darker by a fifth at each round.
    static constexpr CurveColour BaseColors[6] = {
        0x0000FF, 0x00FF00, 0xFF0000, 0x00DCDC, 0xDC00DC, 0xDCDC00,
    };

    CCurveList() = default;
    ~CCurveList() override; // destroys every curve still listed

    // The curve at 1-based position n, or nullptr when n is 0 or past Count().
    CCurve* CurveAt(int n) const { return static_cast<CCurve*>(ItemAt(n)); }
    CCurve* FirstCurve() const { return static_cast<CCurve*>(First()); }
    void Append(CCurve* curve) { CPointerList::Append(curve); }
    // Every curve of other, in order, to the end of this list.
    void TakeAll(CCurveList& other) { CPointerList::TakeAll(other); }
    // Unlinks curve and hands it back for the caller to destroy.
    CCurve* Remove(CCurve* curve) { return static_cast<CCurve*>(CPointerList::Remove(curve)); }

    // A curve with its defaults and this name, appended and coloured for its
    // place in the list.
    CCurve* NewCurve(const std::u16string& name);

    // The first curve in list order whose name equals name, ignoring case.
    CCurve* FindByName(std::u16string_view name) const;

    // A name no curve has yet: the count plus one, else the smallest of 1,
    // 2, 3, ... that is free. One pass over the list.
    std::u16string FreshName() const;

    // The colour of the n-th curve made into a list (n from 1).
    static CurveColour ColourForCount(int n);

protected:
    void DestroyItem(void* item) override;
};

// Names compare without regard to case (ASCII and Latin-1 letters).
bool SameNameIgnoringCase(std::u16string_view a, std::u16string_view b);
