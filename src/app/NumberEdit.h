#pragma once
// CNumberEdit: a one-line field that holds a number. It keeps the number its
// text stands for in Value, refuses characters that would stop the text from
// being a number, mirrors every new number into a bound double, and writes
// numbers with Digits significant digits. Touching it ends the orthonormal
// 2D view.

#include <cstddef>
#include <functional>
#include <utility>

#include "platform/Controls.h"

class CNumberEdit : public CEditField {
public:
    CNumberEdit() = default;

    // Shows v with Digits significant digits (Value becomes the number as
    // shown) and stores v itself into the bound double. Nothing happens
    // while the field has no window.
    void SetValue(double v);
    double GetValue() const { return Value; }

    // Binds target: with storeNow it receives Value at once, otherwise the
    // field shows the number target holds. nullptr unbinds.
    void Bind(double* target, bool storeNow);
    double* GetBoundTarget() const { return BoundTarget; }

    // What a pen-down or key-down in the field runs to end the orthonormal
    // view (the owner clears its flag and the menu's mark).
    void SetOrthonormalEnd(std::function<void()> end) { OrthonormalEnd = std::move(end); }

    // What Return in the field and leaving it run (the owner redraws the
    // views with the number as it now stands). Commit runs it.
    void SetCommitted(std::function<void()> committed) { Committed = std::move(committed); }
    void Commit();

    void OnChange() override;
    void OnPenDown(Point p, unsigned flags) override;
    void OnKeyDown(int virtualKey, bool repeat, unsigned flags) override;
    void OnKillFocus() override;

private:
    std::size_t ConversionEnd = 0; // where the last conversion stopped

public:
    double Value = 0.0;
    double* BoundTarget = nullptr;
    int Digits = 4;

private:
    std::function<void()> OrthonormalEnd;
    std::function<void()> Committed;
};
