// Virtual-key codes, key flags of pen messages and the key state query.
// Desktop keys are mapped onto the handheld's codes: F2, F3 and F4 are the
// application keys 2, 3 and 4.
#pragma once

enum VirtualKey : int {
    KEY_NONE = 0x00,
    KEY_BACK = 0x08,
    KEY_TAB = 0x09,
    KEY_RETURN = 0x0D,
    KEY_SHIFT = 0x10,
    KEY_CONTROL = 0x11,
    KEY_MENU = 0x12, // Alt
    KEY_ESCAPE = 0x1B,
    KEY_SPACE = 0x20,
    KEY_PAGE_UP = 0x21,
    KEY_PAGE_DOWN = 0x22,
    KEY_END = 0x23,
    KEY_HOME = 0x24,
    KEY_LEFT = 0x25,
    KEY_UP = 0x26,
    KEY_RIGHT = 0x27,
    KEY_DOWN = 0x28,
    KEY_INSERT = 0x2D,
    KEY_DELETE = 0x2E,
    // '0'..'9' and 'A'..'Z' are their ASCII codes.
    KEY_F1 = 0x70,   // F1, F5..F12 follow at 0x70 + n - 1
    KEY_APP2 = 0xC2, // F2
    KEY_APP3 = 0xC3, // F3
    KEY_APP4 = 0xC4, // F4
    KEY_OEM_SEMICOLON = 0xBA,
    KEY_OEM_PLUS = 0xBB,
    KEY_OEM_COMMA = 0xBC,
    KEY_OEM_MINUS = 0xBD,
    KEY_OEM_PERIOD = 0xBE,
    KEY_OEM_SLASH = 0xBF,
    KEY_OEM_BACKQUOTE = 0xC0,
    KEY_OEM_OPEN_BRACKET = 0xDB, // [ and {
    KEY_OEM_BACKSLASH = 0xDC,
    KEY_OEM_CLOSE_BRACKET = 0xDD, // ] and }
    KEY_OEM_QUOTE = 0xDE,
};

// Key flags carried by pen-down, pen-move and pen-up.
enum PenFlags : unsigned {
    PEN_FLAG_LEFT = 0x0001, // the stylus (left mouse button) is down
    PEN_FLAG_SHIFT = 0x0004,
    PEN_FLAG_CTRL = 0x0008,
};

// True while the key is held. Ctrl and Shift are tracked from every key and
// pen event the platform sees (including test events).
bool IsKeyDown(int virtualKey);

class CWindow;

// Moves the keyboard focus from the control that has it (from) to the next
// control of the same window that takes the focus from the keyboard, or to
// the one before it; round at the ends. False when there is none.
bool MoveFocusToNextControl(CWindow& from, bool backwards);
