#pragma once
// Where the main dialog's controls go, as a pure function of the window and
// client rectangles, the current curve's kind and the panel flags. The
// dialog applies the result to its windows; tests check the numbers alone.

#include <array>

struct LayoutBox {
    int left = 0, top = 0, right = 0, bottom = 0;
};

struct LayoutInput {
    LayoutBox window; // window rectangle, screen coordinates
    LayoutBox client; // client rectangle
    int kind = 0;     // kind flags of the current curve, 0 when there is none
    bool showBounds = true;
    bool showScript = true;
    bool show2D = true;
    bool show3D = false;
    bool errorLine = false; // the line under the script field has a text
};

struct ControlPlacement {
    int id = 0;
    bool shown = false;
    bool moved = false; // x, y, width, height are meaningful
    int x = 0, y = 0, width = 0, height = 0;
};

struct LayoutResult {
    // Every control the layout touches, in a fixed order.
    static constexpr int kCount = 32;
    std::array<ControlPlacement, kCount> controls{};
    int count = 0;

    int bottom = 0;                   // B: usable bottom edge
    int rowTop = 0;                   // T: top of row 1
    int viewBottom = 0;               // V: top of the script panel
    bool uvRows = false;              // rows 1 and 2 hold U and V
    bool mRow = false;                // the M row is wanted
    bool paramRow = false;            // the parameter row is wanted
    const char* paramLabel = nullptr; // "@:" or "t:" when paramRow

    const ControlPlacement* Find(int id) const;
};

// The bottom edge of the handheld's screen: a window that reaches it has the
// menu bar over its last 26 client rows.
constexpr int kScreenBottom = 320;
constexpr int kMenuBarHeight = 26;

LayoutResult ComputeLayout(const LayoutInput& in);

// The smallest client area at which every control shows whole, with the
// most rows of fields a curve can ask for, and the view keeps
// kMinimumViewHeight rows: the handheld's width, and that height.
constexpr int kMinimumViewHeight = 80;
int MinimumClientWidth();
int MinimumClientHeight();
