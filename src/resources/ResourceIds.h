#pragma once
// Identifiers of the dialogs, controls, menus, commands, strings and pictures.
// Documents, tests and the other layers refer to them by these names; the
// numbers are part of the program's interface and must not change.

#include <cstdint>

namespace res {

// Dialog templates.
constexpr int IDD_CREDITS = 100;
constexpr int IDD_MAIN = 132;
constexpr int IDD_COLOR_PICKER = 135;
constexpr int IDD_SPLASH = 136;

// Menus, toolbars, icons and pictures.
constexpr int IDR_MAIN_MENU = 128;
constexpr int IDR_TOOLBAR = 128;
constexpr int IDI_MAIN = 128;
constexpr int IDB_TOOLBAR = 128;
constexpr int IDB_GREY_RAMP = 133;
constexpr int IDB_SPECTRUM = 134;
constexpr int IDB_SPLASH = 137;

// The bottom menu bar itself.
constexpr int IDC_MENU_BAR = 0xE800;

// Controls of the main dialog.
constexpr int IDC_SCRIPT = 1000;
constexpr int IDC_XMIN = 1001;
constexpr int IDC_XMAX = 1002;
constexpr int IDC_XPAS = 1003;
constexpr int IDC_YMIN = 1004;
constexpr int IDC_YMAX = 1005;
constexpr int IDC_YPAS = 1006;
constexpr int IDC_MMIN = 1007;
constexpr int IDC_MMAX = 1008;
constexpr int IDC_MPAS = 1009;
constexpr int IDC_FAMILY = 1010;
constexpr int IDC_CURVE_COMBO = 1011;
constexpr int IDC_DRAW = 1012;
constexpr int IDC_SWATCH = 1013;
constexpr int IDC_VIEW2D = 1014;
constexpr int IDC_VIEW3D = 1015;
constexpr int IDC_UMIN = 1016;
constexpr int IDC_UMAX = 1017;
constexpr int IDC_LABEL_X = 1018;
constexpr int IDC_LABEL_Y = 1019;
constexpr int IDC_LABEL_M = 1020;
constexpr int IDC_UPAS = 1021;
constexpr int IDC_VMIN = 1022;
constexpr int IDC_VMAX = 1023;
constexpr int IDC_VPAS = 1024;
constexpr int IDC_PMIN = 1025;
constexpr int IDC_PMAX = 1026;
constexpr int IDC_PPAS = 1027;
constexpr int IDC_LABEL_U = 1028;
constexpr int IDC_LABEL_V = 1029;
constexpr int IDC_LABEL_P = 1030;
constexpr int IDC_ERROR_LINE = 1031; // under the script field: the error or the running script

// Controls of the colour picker, splash and credits dialogs.
constexpr int IDC_PICKER_RAMP = 1015;
constexpr int IDC_PICKER_SPECTRUM = 1016;
constexpr int IDC_SPLASH_PICTURE = 1019;
constexpr int IDC_CREDITS_VIEW = 1021;

// Standard dialog commands.
constexpr int IDOK = 1;
constexpr int IDCANCEL = 2;

// Commands of menu 128 and toolbar 128.
constexpr int ID_QUIT = 32778;
constexpr int ID_ADD_CURVE = 32779;
constexpr int ID_REMOVE_CURVE = 32780;
constexpr int ID_REMOVE_ALL = 32781;
constexpr int ID_NEW = 32807;
constexpr int ID_OPEN = 32808;
constexpr int ID_SAVE = 32809;
constexpr int ID_SAVE_AS = 32810;
constexpr int ID_EXPORT_IMAGE = 32811;
constexpr int ID_COPY_IMAGE = 32812;
constexpr int ID_EXPORT_ANIMATION = 32813;
constexpr int ID_SAVE_IN_PLACE = 32814; // Ctrl+S: no menu entry of its own
constexpr int ID_USER_GUIDE = 32815;
constexpr int ID_SHOW_BOUNDS = 32775;
constexpr int ID_SHOW_SCRIPT = 32776;
constexpr int ID_VIEW_2D = 32777;
constexpr int ID_VIEW_3D = 32803;
constexpr int ID_GRID = 32805;
constexpr int ID_AXES = 32806;
constexpr int ID_ORTHONORMAL = 32785;
constexpr int ID_2D_ZOOM_SELECTION = 32782;
constexpr int ID_2D_ZOOM = 32783;
constexpr int ID_2D_PAN = 32784;
constexpr int ID_2D_SWITCH = 32798;
constexpr int ID_3D_ROTATE = 32799;
constexpr int ID_3D_PAN = 32800;
constexpr int ID_3D_ZOOM = 32801;
constexpr int ID_3D_SWITCH = 32802;
constexpr int ID_RUN = 32804;
constexpr int ID_APP_ABOUT = 57664;

// The drop-down buttons of the menu bar; they carry no handler.
constexpr int ID_BUTTON_MENU = 106;
constexpr int ID_BUTTON_TOOLS = 1;
constexpr int ID_BUTTON_2D = 32790;
constexpr int ID_BUTTON_3D = 32795;

// Strings labelling the four drop-down buttons.
constexpr int IDS_MENU = 103;
constexpr int IDS_TOOLS = 32794;
constexpr int IDS_2D = 32792;
constexpr int IDS_3D = 32797;

} // namespace res
