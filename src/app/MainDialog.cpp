/*
 * Runs the main window: it builds the controls and menu bar, keeps the list of curves in step with
 * the fields, and serves as the host the curves and views call back. Menu, toolbar and control
 * events arrive through FilterMessage and OnCommand, which look up a handler in kCommands and then
 * call NoteChange. Handlers change the curve or the display flags, and LayoutControls or
 * RepaintShownViews brings the window up to date. The number fields are bound to addresses inside
 * the current curve, so they must be unbound before that curve is deleted.
 */
#include "app/MainDialog.h"

#include <algorithm>

#include "app/ColorPickerDlg.h"
#include "resources/DialogResource.h"
#include "app/GrapherApp.h"
#include "app/Layout.h"
#include "app/RecoveryStore.h"
#include "resources/MenuResource.h"
#include "app/NumberText.h"
#include "resources/Pictures.h"
#include "resources/ResourceIds.h"
#include "app/ScriptKeys.h"
#include "app/SplashDlg.h"
#include "resources/StringTable.h"
#include "resources/Tooltips.h"
#include "curves/Curve.h"
#include "curves/NarrowText.h"
#include "script/ScriptColours.h"
#include "platform/DeviceContext.h"
#include "platform/Keys.h"
#include "platform/PlatformServices.h"
#include "platform/SettingsStore.h"

using namespace res;

namespace {

// Menu and toolbar commands need only their id, while the entries for controls also name a
// notification code, so that a control's other notifications do not start the handler. The view
// switches and the view menu items share handlers.
constexpr CommandEntry<CMainDialog> kCommands[] = {
    {ID_ADD_CURVE, &CMainDialog::OnAddCurve},
    {ID_REMOVE_CURVE, &CMainDialog::OnRemoveCurve},
    {ID_REMOVE_ALL, &CMainDialog::OnRemoveAll},
    {ID_NEW, &CMainDialog::OnNewDocument},
    {ID_OPEN, &CMainDialog::OnOpenDocument},
    {ID_SAVE, &CMainDialog::OnSaveDocument},
    {ID_SAVE_AS, &CMainDialog::OnSaveDocumentAs},
    {ID_QUIT, &CMainDialog::OnQuit},
    {ID_SAVE_IN_PLACE, &CMainDialog::SaveInPlace},
    {ID_USER_GUIDE, &CMainDialog::OnUserGuide},
    {ID_SHOW_BOUNDS, &CMainDialog::OnToggleBounds},
    {ID_SHOW_SCRIPT, &CMainDialog::OnToggleScript},
    {ID_VIEW_2D, &CMainDialog::OnView2D},
    {ID_2D_SWITCH, &CMainDialog::OnView2D},
    {ID_VIEW_3D, &CMainDialog::OnView3D},
    {ID_3D_SWITCH, &CMainDialog::OnView3D},
    {ID_GRID, &CMainDialog::OnToggleGrid},
    {ID_AXES, &CMainDialog::OnToggleAxes},
    {ID_ORTHONORMAL, &CMainDialog::OnOrthonormal},
    {ID_EXPORT_IMAGE, &CMainDialog::OnExportImage},
    {ID_COPY_IMAGE, &CMainDialog::OnCopyImage},
    {ID_EXPORT_ANIMATION, &CMainDialog::OnExportAnimation},
    {ID_2D_ZOOM_SELECTION, &CMainDialog::OnMode2DZoomSelection},
    {ID_2D_ZOOM, &CMainDialog::OnMode2DZoom},
    {ID_2D_PAN, &CMainDialog::OnMode2DPan},
    {ID_3D_ROTATE, &CMainDialog::OnMode3DRotate},
    {ID_3D_PAN, &CMainDialog::OnMode3DPan},
    {ID_3D_ZOOM, &CMainDialog::OnMode3DZoom},
    {ID_RUN, &CMainDialog::OnRun},
    {IDC_SCRIPT, &CMainDialog::OnScriptNotify, NOTIFY_CHANGE},
    {IDC_CURVE_COMBO, &CMainDialog::OnComboSelection, NOTIFY_SELCHANGE},
    {IDC_DRAW, &CMainDialog::OnDrawBox, NOTIFY_CLICKED},
    {IDC_FAMILY, &CMainDialog::OnFamilyBox, NOTIFY_CLICKED},
    {IDC_SWATCH, &CMainDialog::OnSwatchClicked, NOTIFY_CLICKED},
};

// Takes a null pointer as empty text, so a resource entry without a caption or tip needs no test
// by the caller.
std::u16string Widen(const char* utf8) { return Utf8ToWide(utf8 ? utf8 : ""); }

} // namespace

// Registers the dialog as the curve host and installs the default colour picker and splash. Both
// are replaceable functions, and OnInitialise accepts either being empty; a picker that cannot be
// created comes back as null, and OpenColorPicker then does nothing.
CMainDialog::CMainDialog(CGrapherApp& app) : view3D(this), view2D(this), app_(app)
{
    SetCurveHost(this);
    MakeColorPicker = [](CMainDialog& owner) -> std::unique_ptr<IColorPicker> {
        auto picker = std::make_unique<CColorPickerDlg>();
        if (!picker->CreatePicker(&owner))
            return nullptr;
        return picker;
    };
    ShowSplash = [](CMainDialog& owner) { return ShowStartupSplash(owner); };
}

CMainDialog::~CMainDialog()
{
    // The fields are saved only if LoadBoundsFromSettings has filled them; a dialog destroyed
    // before that would otherwise overwrite the stored Bounds with unset values.
    if (boundsLoaded_)
        SaveBoundsToSettings();
    UnbindCurveFields();
    // Another dialog may have registered itself since, so the host is cleared only while it is
    // still this one.
    if (CurveHost() == this)
        SetCurveHost(nullptr);
    // The views are members and outlive this body, so they are cut off from the host before the
    // rest of the dialog is torn down.
    view2D.SetHost(nullptr);
    view3D.SetHost(nullptr);
}

// --- start-up -------------------------------------------------------------

bool CMainDialog::CreateControls()
{
    // Pairs each control id with the member window that stands for it. ControlById holds the same
    // pairing for the layout, so a new control has to be added in both places, and in
    // ComputeLayout.
    struct Made {
        int id;
        CWindow* window;
    };
    // The row labels are wider than the gap before their first field, so
    // they are made first: controls made later lie above them.
    const Made made[] = {
        {IDC_LABEL_X, &labelX},     {IDC_LABEL_Y, &labelY},
        {IDC_LABEL_M, &labelM},     {IDC_LABEL_U, &labelU},
        {IDC_LABEL_V, &labelV},     {IDC_LABEL_P, &labelP},
        {IDC_SCRIPT, &scriptField}, {IDC_XMIN, &XMin},
        {IDC_XMAX, &XMax},          {IDC_XPAS, &XPas},
        {IDC_YMIN, &YMin},          {IDC_YMAX, &YMax},
        {IDC_YPAS, &YPas},          {IDC_MMIN, &MMin},
        {IDC_MMAX, &MMax},          {IDC_MPAS, &MPas},
        {IDC_FAMILY, &familyBox},   {IDC_CURVE_COMBO, &curveCombo},
        {IDC_DRAW, &drawBox},       {IDC_SWATCH, &swatch},
        {IDC_VIEW2D, &view2D},      {IDC_VIEW3D, &view3D},
        {IDC_UMIN, &UMin},          {IDC_UMAX, &UMax},
        {IDC_UPAS, &UPas},          {IDC_VMIN, &VMin},
        {IDC_VMAX, &VMax},          {IDC_VPAS, &VPas},
        {IDC_PMIN, &PMin},          {IDC_PMAX, &PMax},
        {IDC_PPAS, &PPas},          {IDC_ERROR_LINE, &errorLine},
    };
    bool ok = true;
    for (const Made& m : made) {
        // An id without a definition in the dialog resource is skipped: its window is never
        // created, and this does not count as a failure.
        const ControlDef* def = FindMainDialogControl(m.id);
        if (!def)
            continue;
        unsigned style = (def->hidden ? STYLE_HIDDEN : 0u) | (def->disabled ? STYLE_DISABLED : 0u);
        if (def->kind == ControlKind::ScriptEdit)
            style |= EDIT_MULTILINE | EDIT_WANT_RETURN | EDIT_AUTO_VSCROLL;
        // Every control starts somewhere harmless; the layout places it.
        ok = m.window->Create(this, Rect{0, 0, 48, 16}, m.id, style) && ok;
        if (def->text && *def->text)
            m.window->SetWindowText(Widen(def->text));
        if (const char* tip = ControlTooltip(m.id))
            m.window->SetToolTip(Widen(tip));
    }
    for (CNumberEdit* f : {&UMin, &UMax, &UPas, &VMin, &VMax, &VPas, &PMin, &PMax, &PPas, &MPas, &MMin, &MMax, &YMin,
                           &YMax, &YPas, &XMin, &XMax, &XPas}) {
        // Both callbacks are given to all eighteen number fields. The first drops the orthonormal
        // state and its menu mark together; the second redraws the shown views after a committed
        // value.
        f->SetOrthonormalEnd([this] {
            OrthonormalViewOn = false;
            SetMark(ID_ORTHONORMAL, false);
        });
        f->SetCommitted([this] { RepaintShownViews(); });
    }
    return ok;
}

bool CMainDialog::CreateMenuBar()
{
    // The bar is built in three passes, the popups, the toolbar and the shortcuts, and gives up at
    // the first popup or button that fails. barMenu is set only at the end, so SetMark does
    // nothing until the whole bar exists.
    if (!menuBar.Create(*this, IDC_MENU_BAR))
        return false;
    CMenu& menu = menuBar.GetMenu();
    for (const MenuPopupDef& popup : MainMenu()) {
        CMenu* sub = menu.AppendPopup(popup.buttonId, Widen(LoadString(popup.stringId)));
        if (!sub)
            return false;
        if (const char* tip = ControlTooltip(popup.buttonId))
            menuBar.SetDropDownToolTip(popup.buttonId, Widen(tip));
        for (const MenuItemDef& item : popup.items) {
            sub->AppendItem(item.id, Widen(item.text), item.checked);
            if (item.separatorAfter)
                sub->AppendSeparator();
        }
    }
    const Picture strip = LoadPicture(IDB_TOOLBAR);
    for (const ToolButtonDef& b : MainToolbar()) {
        if (b.id == 0) {
            menuBar.AddToolSeparator();
            continue;
        }
        // The toolbar strip holds 16 by 16 pictures side by side: imageIndex 3 is copied from the
        // columns 48 to 63.
        CPixelImage image(16, 16);
        for (int y = 0; y < 16; ++y)
            for (int x = 0; x < 16; ++x)
                image.SetPixel(x, y, strip.At(b.imageIndex * 16 + x, y));
        if (!menuBar.AddToolButton(b.id, image, Widen(b.tip)))
            return false;
    }
    for (const ShortcutDef& s : MainShortcuts())
        menuBar.AddShortcut(Widen(s.keys), s.command, s.shownBeside);
    barMenu = &menu;
    return true;
}

// The order of the steps matters: controls first, then the stored Bounds, the start-up document,
// the colour picker and the menu bar, and only then the marks and the layout. Change tracking
// starts last, so that filling the window does not pass for work by the user.
bool CMainDialog::OnInitialise()
{
    CreateControls();
    ColourScriptField();

    const Picture pic = LoadIcon(IDI_MAIN);
    icon.Resize(pic.width, pic.height);
    for (int y = 0; y < pic.height; ++y)
        for (int x = 0; x < pic.width; ++x)
            icon.SetPixel(x, y, pic.At(x, y));
    SetIcon(icon);
    // Below this size a control would be cut off or the graph left too
    // small to read (a tool's dialog takes any size it asks for).
    if (Interactive)
        SetMinimumClientSize(MinimumClientWidth(), MinimumClientHeight());

    SetWindowText(u"Grafivo");
    BaseTitle = GetWindowText();
    if (Interactive)
        recovery_ = std::make_unique<CRecoveryStore>(RecoveryFolder());

    std::function<void()> closeSplash;
    // ShowSplash returns the function that takes the splash away again, which may be empty.
    if (ShowSplash)
        closeSplash = ShowSplash(*this);
    // The clock starts once the splash is up, so time spent loading counts towards its minimum
    // display time.
    const uint32_t t0 = GetTickCountMs();

    // The stored Bounds go in before the start-up document, so whatever the document sets in these
    // fields comes later and wins.
    LoadBoundsFromSettings();

    LoadStartupDocument();

    if (MakeColorPicker)
        colorPicker = MakeColorPicker(*this);

    if (CreateMenuBar()) {
        LayoutControls();
        SetMark(ID_SHOW_BOUNDS, ShowBounds);
        SetMark(ID_SHOW_SCRIPT, ShowScript);
        // The start-up document was read before the bar existed: its grid,
        // axes and view reach the marks only now.
        SetMark(ID_GRID, ShowGrid);
        SetMark(ID_AXES, ShowAxes);
        ApplyMouseMode();
        scriptField.SetFocus();
        const uint32_t elapsed = GetTickCountMs() - t0;
        // Only the rest of the minimum is slept: with a minimum of 1000 ms and 300 ms already
        // spent, the wait is 700 ms.
        if (elapsed < SplashMinimumMs)
            SleepMs(SplashMinimumMs - elapsed);
        if (closeSplash)
            closeSplash();
        // Cleared so that the call after this block, meant for a missing menu bar, does not close
        // the splash a second time.
        closeSplash = nullptr;
    }
    // Without a menu bar the splash goes only when its owner goes.
    if (closeSplash)
        closeSplash();

    // From here on every change the user makes is looked for; unsaved work
    // is copied for recovery every second, and copies left by a session
    // that did not end are offered once the window is up.
    tracking_ = true;
    MarkUnchanged();
    // Posted rather than called, so OnStarted runs from OnCommand after this method has returned.
    PostCommand(kStartedCommand);
    return true;
}

void CMainDialog::LoadBoundsFromSettings()
{
    // The order of this array must match kBoundSettings entry by entry, and the array in
    // SaveBoundsToSettings too. Note that YMax comes before YMin, unlike X and M; swapping two
    // entries in one place would load a value into the wrong field.
    CNumberEdit* fields[9] = {&XMin, &XMax, &XPas, &YMax, &YMin, &YPas, &MMin, &MMax, &MPas};
    for (int i = 0; i < 9; ++i) {
        WideText text = CSettingsStore::ReadText(kBoundsSection, kBoundSettings[i].key, kBoundSettings[i].defaultText);
        fields[i]->SetValue(AtoF(NarrowText(text)));
    }
    boundsLoaded_ = true;
}

void CMainDialog::SaveBoundsToSettings()
{
    const CNumberEdit* fields[9] = {&XMin, &XMax, &XPas, &YMax, &YMin, &YPas, &MMin, &MMax, &MPas};
    for (int i = 0; i < 9; ++i)
        CSettingsStore::WriteText(kBoundsSection, kBoundSettings[i].key, FormatFixed(fields[i]->Value));
}

// --- layout and view state -------------------------------------------------

CWindow* CMainDialog::ControlById(int id)
{
    switch (id) {
    case IDC_SCRIPT:
        return &scriptField;
    case IDC_ERROR_LINE:
        return &errorLine;
    case IDC_XMIN:
        return &XMin;
    case IDC_XMAX:
        return &XMax;
    case IDC_XPAS:
        return &XPas;
    case IDC_YMIN:
        return &YMin;
    case IDC_YMAX:
        return &YMax;
    case IDC_YPAS:
        return &YPas;
    case IDC_MMIN:
        return &MMin;
    case IDC_MMAX:
        return &MMax;
    case IDC_MPAS:
        return &MPas;
    case IDC_FAMILY:
        return &familyBox;
    case IDC_CURVE_COMBO:
        return &curveCombo;
    case IDC_DRAW:
        return &drawBox;
    case IDC_SWATCH:
        return &swatch;
    case IDC_VIEW2D:
        return &view2D;
    case IDC_VIEW3D:
        return &view3D;
    case IDC_UMIN:
        return &UMin;
    case IDC_UMAX:
        return &UMax;
    case IDC_UPAS:
        return &UPas;
    case IDC_VMIN:
        return &VMin;
    case IDC_VMAX:
        return &VMax;
    case IDC_VPAS:
        return &VPas;
    case IDC_PMIN:
        return &PMin;
    case IDC_PMAX:
        return &PMax;
    case IDC_PPAS:
        return &PPas;
    case IDC_LABEL_X:
        return &labelX;
    case IDC_LABEL_Y:
        return &labelY;
    case IDC_LABEL_M:
        return &labelM;
    case IDC_LABEL_U:
        return &labelU;
    case IDC_LABEL_V:
        return &labelV;
    case IDC_LABEL_P:
        return &labelP;
    default:
        return nullptr;
    }
}

LayoutInput CMainDialog::CurrentLayoutInput() const
{
    LayoutInput in;
    const Rect w = GetWindowRect();
    const Rect c = GetClientRect();
    in.window = {w.left, w.top, w.right, w.bottom};
    in.client = {c.left, c.top, c.right, c.bottom};
    // Without a current curve the kind is 0, which gives the plain X and Y rows and no M or
    // parameter row.
    in.kind = currentCurveMirror ? currentCurveMirror->Kind : 0;
    in.showBounds = ShowBounds;
    in.showScript = ShowScript;
    in.show2D = Show2D;
    in.show3D = Show3D;
    in.errorLine = !ScriptLineText().empty();
    return in;
}

void CMainDialog::LayoutControls()
{
    // The fields and flags can change before the window exists; no layout is applied then.
    if (IsCreated())
        ApplyLayout(ComputeLayout(CurrentLayoutInput()));
}

// Applies only the script field and error line entries of a full layout. The views are neither
// moved nor invalidated, and view3D.SetupDisplay is not run, so an error line can come or go
// without the redraw of the graph that ApplyLayout asks for.
void CMainDialog::LayoutScriptLine()
{
    if (!IsCreated())
        return;
    const LayoutResult layout = ComputeLayout(CurrentLayoutInput());
    for (int i = 0; i < layout.count; ++i) {
        const ControlPlacement& p = layout.controls[i];
        if (p.id != IDC_SCRIPT && p.id != IDC_ERROR_LINE)
            continue;
        if (CWindow* w = ControlById(p.id)) {
            if (p.moved)
                w->Move(p.x, p.y, std::max(0, p.width), std::max(0, p.height), false);
            w->Show(p.shown);
        }
    }
    Invalidate(true);
}

void CMainDialog::ApplyLayout(const LayoutResult& layout)
{
    // A null label means the parameter row is not wanted; the old text may stay, since that row is
    // hidden.
    if (layout.paramLabel)
        labelP.SetWindowText(std::string_view(layout.paramLabel));
    for (int i = 0; i < layout.count; ++i) {
        const ControlPlacement& p = layout.controls[i];
        CWindow* w = ControlById(p.id);
        if (!w)
            continue;
        // An entry that is hidden without being moved keeps its last rectangle. Sizes are clamped
        // at 0 because a very short window can give the view a negative height.
        if (p.moved)
            w->Move(p.x, p.y, std::max(0, p.width), std::max(0, p.height), false);
        w->Show(p.shown);
    }
    // The 3D view sets up its display after the moves, when its new size is known, and before
    // either view is asked to repaint.
    view3D.SetupDisplay();
    // Lifts the stop that StopAllScripts put on drawing. Without this the flag would stay set, and
    // later calls of StopAllScripts would return at once.
    AbortDrawing = false;
    if (Show2D)
        view2D.Invalidate(true);
    if (Show3D)
        view3D.Invalidate(true);
    Invalidate(true);
}

void CMainDialog::StopAllScripts()
{
    if (AbortDrawing)
        return; // a burst of key presses stops the scripts once
    // Stays set until ApplyLayout clears it. OnScriptChange opens with this method and ends with
    // LayoutControls, so the two form a pair around each change of script.
    AbortDrawing = true;
    // Curve positions count from 1 to Count(), here and in the other loops over the list.
    for (int i = 1; i <= app_.curves.Count(); ++i)
        if (CCurve* c = app_.curves.CurveAt(i))
            c->StopScript();
    // The next OnRun must start the scripts, not stop them again.
    ScriptsRunning = false;
}

void CMainDialog::SetMark(int id, bool checked)
{
    if (barMenu)
        barMenu->CheckItem(id, checked);
}

// The views share one MouseMode, but its values 1, 2 and 4 mean different things: pan, zoom and
// zoom to selection in 2D, rotate, pan and zoom in 3D. Only the marks of the shown view are
// refreshed, so a change of view has to call this again.
void CMainDialog::ApplyMouseMode()
{
    view2D.SetMouseMode(MouseMode);
    view3D.SetMouseMode(MouseMode);
    SetMark(ID_VIEW_3D, Show3D);
    SetMark(ID_VIEW_2D, Show2D);
    if (Show2D) {
        SetMark(ID_2D_PAN, MouseMode == 1);
        SetMark(ID_2D_ZOOM, MouseMode == 2);
        SetMark(ID_2D_ZOOM_SELECTION, MouseMode == 4);
    } else {
        SetMark(ID_3D_ROTATE, MouseMode == 1);
        SetMark(ID_3D_PAN, MouseMode == 2);
        SetMark(ID_3D_ZOOM, MouseMode == 4);
    }
}

void CMainDialog::CycleMouseMode()
{
    // Steps 1 to 2 to 4 and back to 1: for 2 the sum is 2 * 2 + 0 = 4, for 4 it is 0 * 2 + 1 = 1.
    // The value 0 would stay 0.
    MouseMode = static_cast<uint8_t>((MouseMode & 3) * 2 + (MouseMode >> 2));
    ApplyMouseMode();
}

// Sets the two flags together in the dialog, both views and the menu, so that they cannot drift
// apart. The toggle commands ask for the repaint themselves.
void CMainDialog::SetGridAndAxes(bool grid, bool axes)
{
    ShowGrid = grid;
    ShowAxes = axes;
    view2D.SetShowGrid(grid);
    view2D.SetShowAxes(axes);
    view3D.SetGridAndAxes(grid, axes);
    SetMark(ID_GRID, grid);
    SetMark(ID_AXES, axes);
}

void CMainDialog::RepaintShownViews()
{
    if (!IsCreated())
        return;
    if (Show2D)
        view2D.Invalidate(true);
    if (Show3D)
        view3D.Invalidate(true);
}

// --- curves ------------------------------------------------------------------

CCurve* CMainDialog::AddCurve(const std::u16string& script, const std::u16string& name)
{
    // The new curve is current before the field gets its text, so any change handling this sets
    // off works on the new curve and not on the one before.
    CCurve* curve = ListNewCurve(name);
    curve->Source = script;
    scriptField.SetWindowText(script);
    return curve;
}

// Creates a curve, makes it current and selects it in the combo, but leaves the script field
// alone. OnScriptChange relies on that when typed text gets its first curve; AddCurve fills the
// field itself.
CCurve* CMainDialog::ListNewCurve(const std::u16string& name)
{
    CCurve* curve = app_.curves.NewCurve(name);
    // CurrentCurveMirror and app_.CurrentCurve are always assigned together here; the layout reads
    // the mirror, the commands read the other.
    app_.CurrentCurve = currentCurveMirror = curve;
    curveCombo.AddString(name);
    curveCombo.SetCurSel(curveCombo.FindString(-1, name));
    ShowCurrentCurve();
    return curve;
}

// The fields hold addresses inside the current curve. This has to run before a curve is deleted,
// or a later edit of a field would write into freed memory.
void CMainDialog::UnbindCurveFields()
{
    for (CNumberEdit* f : {&PMax, &PMin, &PPas, &UMax, &UMin, &UPas, &VMax, &VMin, &VPas, &XMax, &XMin, &XPas, &YMax,
                           &YMin, &YPas, &MMax, &MMin, &MPas})
        f->Bind(nullptr, false);
}

void CMainDialog::RemoveCurve(CCurve* curve)
{
    if (!curve)
        return;
    // Copied because the combo entry is looked up by this name after the curve has been deleted.
    const std::u16string name = curve->Name;
    UnbindCurveFields();
    // Its timers would otherwise tick whichever curve takes its position.
    curve->StopScript();
    // Remove only takes the curve off the list; when it succeeds, the curve is this method's to
    // delete.
    if (app_.curves.Remove(curve))
        delete curve;
    // The first remaining curve becomes current. If there is none, an empty curve named 1 is added
    // below, so a removal never leaves the dialog without a curve.
    app_.CurrentCurve = currentCurveMirror = app_.curves.FirstCurve();

    const int index = curveCombo.FindString(-1, name);
    if (index >= 0)
        curveCombo.DeleteString(index);

    if (CCurve* current = app_.CurrentCurve) {
        curveCombo.SetCurSel(curveCombo.FindString(-1, current->Name));
        OnCurveSelected();
    } else {
        AddCurve(u"", u"1");
    }
}

// Leaves no current curve at all; ResetCurves adds an empty one straight after. Fields are unbound
// and scripts stopped before the list frees the curves they refer to.
void CMainDialog::DeleteAllCurves()
{
    curveCombo.ResetContent();
    UnbindCurveFields();
    for (int i = 1; i <= app_.curves.Count(); ++i)
        app_.curves.CurveAt(i)->StopScript();
    app_.curves.DeleteAll(true);
    app_.CurrentCurve = currentCurveMirror = nullptr;
}

void CMainDialog::ResetCurves()
{
    DeleteAllCurves();
    AddCurve(u"", u"1");
}

void CMainDialog::OnCurveSelected()
{
    const int sel = curveCombo.GetCurSel();
    // The combo and the list are tied by name alone. With nothing selected, or a name the list
    // does not know, the current curve stays and is simply shown again.
    if (sel >= 0) {
        if (CCurve* c = app_.curves.FindByName(curveCombo.GetItemText(sel))) {
            app_.CurrentCurve = currentCurveMirror = c;
            scriptField.SetWindowText(c->Source);
        }
    }
    ShowCurrentCurve();
}

// Fills the swatch, the draw box and the number fields from the current curve, and binds each
// field to its value inside that curve. The second argument of Bind sets the direction: false for
// the curve's own T, U and V ranges, true for the shared Bounds.
void CMainDialog::ShowCurrentCurve()
{
    CCurve* c = app_.CurrentCurve;
    if (!c)
        return;
    swatch.SetColour(c->BaseColour);
    swatch.Invalidate(true);
    swatch.UpdateNow();
    drawBox.SetCheck(c->Visible);
    // The ranges belong to each curve: the fields show them. The Bounds are
    // shared: the curve takes the fields' values.
    PMax.Bind(&c->TRange.Max, false);
    PMin.Bind(&c->TRange.Min, false);
    PPas.Bind(&c->TRange.Step, false);
    UMax.Bind(&c->URange.Max, false);
    UMin.Bind(&c->URange.Min, false);
    UPas.Bind(&c->URange.Step, false);
    VMax.Bind(&c->VRange.Max, false);
    VMin.Bind(&c->VRange.Min, false);
    VPas.Bind(&c->VRange.Step, false);
    XMax.Bind(&c->CurveBounds.XMax, true);
    XMin.Bind(&c->CurveBounds.XMin, true);
    XPas.Bind(&c->CurveBounds.XPas, true);
    YMax.Bind(&c->CurveBounds.YMax, true);
    YMin.Bind(&c->CurveBounds.YMin, true);
    YPas.Bind(&c->CurveBounds.YPas, true);
    MMax.Bind(&c->CurveBounds.MMax, true);
    MMin.Bind(&c->CurveBounds.MMin, true);
    MPas.Bind(&c->CurveBounds.MPas, true);
}

void CMainDialog::RenameCurrentCurve()
{
    CCurve* c = app_.CurrentCurve;
    if (!c)
        return;
    const int index = curveCombo.FindString(-1, c->Name);
    const std::u16string text = curveCombo.GetWindowText();
    // The entry is deleted and inserted again at the same index, so the curve keeps its place in
    // the list. The curve's Name takes the same text, because OnCurveSelected finds a curve by its
    // combo entry.
    curveCombo.DeleteString(index);
    curveCombo.InsertString(index, text);
    curveCombo.SetCurSel(curveCombo.FindString(-1, text));
    c->Name = text;
}

// Handles each change of the script text: it stops the running scripts, compiles the text into the
// current curve, shows the outcome and lays the window out again.
void CMainDialog::OnScriptChange()
{
    StopAllScripts();
    // Text typed while there is no curve (after a start-up document that did
    // not open) would belong to nothing and be lost: it becomes the script of
    // a new curve, named as "Ajoute une courbe" names one. The field keeps
    // its text, caret and undo as they are.
    CCurve* c = app_.CurrentCurve;
    if (!c && !scriptField.GetWindowText().empty())
        c = ListNewCurve(app_.curves.FreshName());
    if (c) {
        const std::u16string text = scriptField.GetWindowText();
        const std::string narrow = NarrowText(text);
        const int offset = c->Setup(narrow.c_str());
        // The error is shown before Reset below touches the curve.
        ShowSetupResult(*c, offset);
        if (c->ErrorCode() != 0)
            c->Reset(); // no code: the curve is not drawn
        else
            RepaintShownViews();
    } else {
        ClearScriptError();
    }
    // Comes after Setup and the error text, since the layout reads both the curve's Kind and the
    // text of the error line. It also invalidates the shown views, so a curve that has just failed
    // to compile disappears from the graph.
    LayoutControls();
    NoteChange();
}

void CMainDialog::OpenColorPicker()
{
    if (!colorPicker)
        return;
    const Rect w = GetWindowRect();
    // x = 4 and y = B - 70 in the dialog's client coordinates, B the bottom
    // edge of its window rectangle on the screen.
    colorPicker->ShowPicker(this, swatch.Colour(), w.bottom - 70, 4);
}

// Changes the swatch alone and repaints it at once; the curve keeps its colour until
// OnColorChosen.
void CMainDialog::OnColorPreview(COLORREF colour)
{
    swatch.SetColour(colour);
    swatch.Invalidate(false);
    swatch.UpdateNow();
}

void CMainDialog::OnColorChosen(COLORREF colour)
{
    OnColorPreview(colour);
    if (CCurve* c = app_.CurrentCurve) {
        // The mask keeps the three colour bytes: 0x01FF8000 is stored as 0xFF8000. Both colours of
        // the curve are set to the same value.
        c->DrawColour = colour & 0xFFFFFF;
        c->BaseColour = colour & 0xFFFFFF;
        RepaintShownViews();
    }
    NoteChange();
}

// --- commands ------------------------------------------------------------------

void CMainDialog::OnAddCurve()
{
    // A document of more curves could not be opened again.
    if (app_.curves.Count() >= GRAPHER_DOCUMENT_MAX_CURVES) {
        MessageBoxWarning(this, u"Un document contient au plus 10\u00A0000 courbes.", kDocumentFailureCaption);
        return;
    }
    AddCurve(u"", app_.curves.FreshName());
}

// Returns true when the removal may go ahead, either because no script would be lost or because
// the user agreed. The scan over all curves ends at the first one that has a script.
bool CMainDialog::ConfirmRemoval(bool allCurves)
{
    // Only a script can be lost: removing empty curves asks nothing.
    std::u16string text;
    if (allCurves) {
        bool anyScript = false;
        for (int i = 1; i <= app_.curves.Count() && !anyScript; ++i)
            if (const CCurve* c = app_.curves.CurveAt(i))
                anyScript = !c->Source.empty();
        if (!anyScript)
            return true;
        text = u"Enlever toutes les courbes et leurs scripts ?";
    } else {
        const CCurve* c = app_.CurrentCurve;
        if (c == nullptr || c->Source.empty())
            return true;
        text = u"Enlever la courbe «\u00A0" + c->Name + u"\u00A0» et son script ?";
    }
    MessageBoxLabels labels;
    labels.Yes = u"Enlever";
    labels.No = u"Garder";
    // Escape and the close box keep the curves.
    return MessageBoxYesNo(this, text, u"Enlever", labels) == ANSWER_YES;
}

void CMainDialog::OnRemoveCurve()
{
    if (app_.CurrentCurve && ConfirmRemoval(false))
        RemoveCurve(app_.CurrentCurve);
}

// Ends with one empty curve named 1, never with an empty list.
void CMainDialog::OnRemoveAll()
{
    if (ConfirmRemoval(true))
        ResetCurves();
}

void CMainDialog::OnQuit() { SendClose(); }

void CMainDialog::OnUserGuide()
{
    switch (OpenUserGuide()) {
    case GUIDE_OPENED:
        return;
    case GUIDE_NOT_FOUND:
        MessageBoxWarning(this, u"Le guide de l'utilisateur est introuvable : il est installé avec le programme.",
                          u"Guide de l'utilisateur");
        return;
    case GUIDE_NOT_OPENED:
        MessageBoxWarning(this, u"Le guide de l'utilisateur n'a pas pu être ouvert.", u"Guide de l'utilisateur");
        return;
    }
}

void CMainDialog::OnToggleBounds()
{
    ShowBounds = !ShowBounds;
    LayoutControls();
    SetMark(ID_SHOW_BOUNDS, ShowBounds);
}

void CMainDialog::OnToggleScript()
{
    ShowScript = !ShowScript;
    LayoutControls();
    SetMark(ID_SHOW_SCRIPT, ShowScript);
}

// The two view commands keep exactly one of Show2D and Show3D set. ApplyMouseMode follows because
// the kept MouseMode means another tool in the other view: pan in 2D becomes rotate in 3D.
void CMainDialog::OnView2D()
{
    Show2D = true;
    Show3D = false;
    LayoutControls();
    ApplyMouseMode();
}

void CMainDialog::OnView3D()
{
    Show3D = true;
    Show2D = false;
    LayoutControls();
    ApplyMouseMode();
}

void CMainDialog::OnToggleGrid()
{
    SetGridAndAxes(!ShowGrid, ShowAxes);
    RepaintShownViews();
}

void CMainDialog::OnToggleAxes()
{
    SetGridAndAxes(ShowGrid, !ShowAxes);
    RepaintShownViews();
}

void CMainDialog::OnOrthonormal()
{
    // The flag and its mark change first, then the 2D view is told in both directions; the repaint
    // is asked for here only when the mode goes on.
    OrthonormalViewOn = !OrthonormalViewOn;
    SetMark(ID_ORTHONORMAL, OrthonormalViewOn);
    view2D.ApplyOrthonormalView();
    if (OrthonormalViewOn)
        RepaintShownViews();
}

void CMainDialog::OnMode2DZoomSelection()
{
    MouseMode = 4;
    ApplyMouseMode();
}
void CMainDialog::OnMode2DZoom()
{
    MouseMode = 2;
    ApplyMouseMode();
}
void CMainDialog::OnMode2DPan()
{
    MouseMode = 1;
    ApplyMouseMode();
}
void CMainDialog::OnMode3DRotate()
{
    MouseMode = 1;
    ApplyMouseMode();
}
void CMainDialog::OnMode3DPan()
{
    MouseMode = 2;
    ApplyMouseMode();
}
void CMainDialog::OnMode3DZoom()
{
    MouseMode = 4;
    ApplyMouseMode();
}

void CMainDialog::OnRun()
{
    // The flag is flipped only after the loop, so every curve gets the same treatment, either
    // stopped or started.
    for (int i = 1; i <= app_.curves.Count(); ++i) {
        CCurve* c = app_.curves.CurveAt(i);
        if (!c)
            continue;
        if (ScriptsRunning)
            c->StopScript();
        else
            c->StartScriptTimer();
    }
    ScriptsRunning = !ScriptsRunning;
    RepaintShownViews();
}

void CMainDialog::OnScriptNotify() { OnScriptChange(); }

void CMainDialog::OnComboSelection() { OnCurveSelected(); }

void CMainDialog::OnDrawBox()
{
    if (CCurve* c = app_.CurrentCurve)
        c->Visible = drawBox.GetCheck();
    RepaintShownViews();
}

void CMainDialog::OnFamilyBox()
{
    // The box only enables or greys the M label and fields: their values are kept, and the row's
    // visibility is left to the layout.
    const bool on = familyBox.GetCheck();
    labelM.Enable(on);
    MMin.Enable(on);
    MMax.Enable(on);
    MPas.Enable(on);
    RepaintShownViews();
}

void CMainDialog::OnSwatchClicked() { OpenColorPicker(); }

// --- messages ----------------------------------------------------------------

void CMainDialog::OnPaint(CDeviceContext& dc) { dc.FillSolidRect(GetClientRect(), kDialogBackground); }

void CMainDialog::OnSize(int width, int height)
{
    CDialog::OnSize(width, height);
    // A new size plays the part of the handheld's input panel coming or going.
    LayoutControls();
    Invalidate(true);
}

void CMainDialog::OnTimer(int id)
{
    // Curve timers use the curve's position as their id and share this id space with the recovery
    // timer. The recovery id is tested first, so a curve at that position would never get its
    // tick.
    if (id == kRecoveryTimerId) {
        // One copy per burst of changes; the next change starts it again.
        KillTimer(id);
        KeepRecoveryCopy();
        return;
    }
    // CurveAt finds the curve that holds this position now, which is why a curve's script is
    // stopped before it leaves the list.
    if (CCurve* c = app_.curves.CurveAt(id)) {
        c->OnScriptTimer();
        ShowRunError(*c, "[Timer]");
    }
    CDialog::OnTimer(id);
}

// The dialog's own posted commands are taken first and return early; the rest goes through
// kCommands, then to CDialog if no entry matches.
bool CMainDialog::OnCommand(int id, int code)
{
    if (id == kCheckChangesCommand) {
        // Cleared before the check, so that input arriving from now on can post a new one.
        checkPosted_ = false;
        NoteChange();
        return true;
    }
    if (id == kStartedCommand) {
        OnStarted();
        return true;
    }
    if (id == kBusyEndCommand) {
        EndScriptBusy();
        return true;
    }
    if (id == kBodyErrorCommand) {
        // Cleared even when the drawing is not complete and nothing is shown, so a later error can
        // be posted again.
        bodyErrorPosted_ = false;
        if (drawingComplete_)
            ShowBodyError();
        return true;
    }
    const bool handled = DispatchCommand(this, kCommands, id, code) || CDialog::OnCommand(id, code);
    // Runs after the handler, whichever it was, so no handler in the table has to report its own
    // change.
    NoteChange();
    return handled;
}

void CMainDialog::OnPenDown(Point p, unsigned flags)
{
    if (swatch.IsCreated() && swatch.IsVisible()) {
        // The pen position is in client coordinates, while the swatch gives its rectangle in
        // screen coordinates.
        const Rect r = ScreenToClient(swatch.GetWindowRect());
        if (r.Contains(p))
            OpenColorPicker();
    }
    CDialog::OnPenDown(p, flags);
}

void CMainDialog::OnOK() {} // Return without a handler must not close the dialog

// The whole new text, then the selection; the change handling runs on the text.
void CMainDialog::ApplyScriptEdit(const ScriptEdit& edit)
{
    // Only the part that differs is replaced, as typing would: the field's
    // undo history keeps the step (Ctrl+Z takes back a Tab or a brace).
    const WideText old = scriptField.GetWindowText();
    // Going from "ab" to "a}b" gives head 1 and tail 1, so only "}" is inserted, at position 1.
    // The tail may not reach into the head: from "aa" to "aaa" the head is 2, and a tail counted
    // freely would also be 2, making the length of the inserted part negative.
    const std::size_t shorter = std::min(old.size(), edit.text.size());
    std::size_t head = 0;
    while (head < shorter && old[head] == edit.text[head])
        ++head;
    std::size_t tail = 0;
    while (tail < shorter - head && old[old.size() - 1 - tail] == edit.text[edit.text.size() - 1 - tail])
        ++tail;
    // A line break written as two characters is never cut in two.
    while (head > 0 && old[head - 1] == u'\r')
        --head;
    while (tail > 0 && old[old.size() - tail] == u'\n' && old.size() - tail > head &&
           old[old.size() - tail - 1] == u'\r')
        --tail;
    scriptField.SetSelection(static_cast<int>(head), static_cast<int>(old.size() - tail));
    scriptField.ReplaceSelection(edit.text.substr(head, edit.text.size() - tail - head));
    // The selection given by the edit refers to the whole new text, so it is set only after the
    // replacement.
    scriptField.SetSelection(edit.selStart, edit.selEnd);
    scriptField.ScrollCaret();
}

// Returns true when the key has been dealt with here and must not reach the field again. Closing
// brace, Tab and Shift+Tab compute the whole new text with the ScriptKeys functions and hand it to
// ApplyScriptEdit.
bool CMainDialog::FilterScriptField(const Message& msg)
{
    if (msg.type == MSG_CHAR && msg.key == u'}') {
        int s = 0, e = 0;
        scriptField.GetSelection(s, e);
        ApplyScriptEdit(TypeCloseBrace(scriptField.GetWindowText(), s, e));
        return true;
    }
    if (msg.type == MSG_CHAR)
        return DefaultFilterMessage(msg);
    if (msg.type == MSG_KEY_DOWN && msg.key == KEY_TAB) {
        // Ctrl+Tab leaves the field as it leaves any control (Tab itself
        // indents, so it cannot).
        if (msg.flags & PEN_FLAG_CTRL)
            return DefaultFilterMessage(msg);
        int s = 0, e = 0;
        scriptField.GetSelection(s, e);
        const WideText text = scriptField.GetWindowText();
        ApplyScriptEdit((msg.flags & PEN_FLAG_SHIFT) ? PressShiftTab(text, s, e) : PressTab(text, s, e));
        return true;
    }
    if (msg.type == MSG_KEY_DOWN && msg.key == KEY_RETURN) {
        scriptField.DeliverKeyNow(msg); // the field inserts its line break first
        int s = 0, e = 0;
        scriptField.GetSelection(s, e);
        // The depth is taken at the caret after the line break is in. Inside two open braces, two
        // Tab keys are posted; each comes back through this filter and indents by one step. The
        // maximum keeps a negative caret position from turning into a huge size.
        const int depth = BraceDepth(scriptField.GetWindowText(), static_cast<std::size_t>(std::max(0, s)));
        for (int i = 0; i < depth; ++i)
            scriptField.PostKeyDown(KEY_TAB);
        return true;
    }
    return false; // everything else is the field's own
}

// Sees each message before its control does; true means it goes no further. The order counts: the
// change check is posted first, then menu shortcuts, Escape and Return are looked at, and only
// then does the script field get its own filter.
bool CMainDialog::FilterMessage(const Message& msg)
{
    // Whatever a key or the end of a drag changes (a Bounds field, a rename,
    // the 3D view, the 2D navigation) is looked for once it has been handled.
    if ((msg.type == MSG_KEY_DOWN || msg.type == MSG_KEY_UP || msg.type == MSG_CHAR || msg.type == MSG_PEN_UP) &&
        tracking_ && !checkPosted_) {
        // One check at a time is enough: being posted, it runs after this message has been
        // handled, and OnCommand clears the flag.
        checkPosted_ = true;
        PostCommand(kCheckChangesCommand);
    }
    // The menu's keys work from every control, the script field included.
    if (msg.type == MSG_KEY_DOWN && menuBar.DispatchShortcut(msg))
        return true;
    if (msg.type == MSG_KEY_DOWN && msg.key == KEY_ESCAPE) {
        // The copy posted to the 2D view goes through here again: let it through.
        if (msg.window == &view2D)
            return false;
        // An open colour picker takes Escape first. Otherwise Shift+Escape moves the focus to the
        // 2D view and posts the key there, and plain Escape is swallowed.
        if (colorPicker && colorPicker->CancelPicker())
            return true;
        if (IsKeyDown(KEY_SHIFT)) {
            view2D.SetFocus();
            view2D.PostKeyDown(KEY_ESCAPE);
        }
        return true;
    }
    if (msg.type == MSG_KEY_DOWN && msg.key == KEY_RETURN && msg.window != &curveCombo)
        RenameCurrentCurve();
    if (msg.type == MSG_KEY_DOWN && msg.key == KEY_RETURN)
        if (auto* field = dynamic_cast<CNumberEdit*>(msg.window))
            field->Commit();
    if (msg.window == &scriptField)
        return FilterScriptField(msg);
    return DefaultFilterMessage(msg);
}

// --- hosts -------------------------------------------------------------------

CurveBoundsValues CMainDialog::Bounds() const
{
    CurveBoundsValues b;
    b.XMin = XMin.Value;
    b.XMax = XMax.Value;
    b.XPas = XPas.Value;
    b.YMin = YMin.Value;
    b.YMax = YMax.Value;
    b.YPas = YPas.Value;
    b.MMin = MMin.Value;
    b.MMax = MMax.Value;
    b.MPas = MPas.Value;
    return b;
}

// Answers false as long as the box has not been created, so a curve may ask at any time.
bool CMainDialog::FamilyChecked() const { return familyBox.IsCreated() && familyBox.GetCheck(); }

bool CMainDialog::HasMainWindow() const { return IsCreated(); }

CurveRect CMainDialog::ViewClientRect(ECurveView view) const
{
    const Rect r = view == VIEW_3D ? view3D.GetClientRect() : view2D.GetClientRect();
    return CurveRect{r.left, r.top, r.right, r.bottom};
}

bool CMainDialog::ViewShown(ECurveView view) const { return view == VIEW_3D ? Show3D : Show2D; }

void CMainDialog::InvalidateView(ECurveView view)
{
    if (!IsCreated())
        return;
    if (view == VIEW_3D)
        view3D.Invalidate(true);
    else
        view2D.Invalidate(true);
}

void CMainDialog::SetBackgroundFill(bool fill) { view2D.SetBackgroundFill(fill); }

void CMainDialog::SetViewRotation(float aboutZ, float aboutY, float aboutX)
{
    view3D.SetViewRotation(aboutZ, aboutY, aboutX);
}

void CMainDialog::SetViewOffsets(float x, float y, float z) { view3D.SetViewOffsets(x, y, z); }

void CMainDialog::StartTimer(int id, int intervalMs)
{
    // An interval of 0 or less is ignored and starts nothing; a timer already running under that
    // id is left as it is.
    if (intervalMs > 0)
        SetTimer(id, static_cast<unsigned>(intervalMs));
}

void CMainDialog::StopTimer(int id) { KillTimer(id); }

int CMainDialog::CurveCount() const { return app_.curves.Count(); }

uint32_t CMainDialog::TimerClockMs() const { return GetTimerClockMs(); }

CCurve* CMainDialog::CurveAt(int position) const { return app_.curves.CurveAt(position); }

CCurve* CMainDialog::CurrentCurve() const { return app_.CurrentCurve; }

// Lets a view or a curve write one of the four X and Y limits back into its field. The steps and
// the M fields have no case here, and a value outside the four is ignored.
void CMainDialog::SetBoundField(EPlotBound field, int digits, double value)
{
    CNumberEdit* f = nullptr;
    switch (field) {
    case PLOT_BOUND_XMIN:
        f = &XMin;
        break;
    case PLOT_BOUND_XMAX:
        f = &XMax;
        break;
    case PLOT_BOUND_YMIN:
        f = &YMin;
        break;
    case PLOT_BOUND_YMAX:
        f = &YMax;
        break;
    }
    if (!f)
        return;
    f->Digits = digits;
    f->SetValue(value);
    // This path involves no command of the dialog, so the change has to be reported here.
    NoteChange();
}

std::u16string CMainDialog::Title() const { return GetWindowText(); }

void CMainDialog::SetTitle(const std::u16string& title)
{
    // Once no trace is on, the title names the document again, with its
    // mark, whatever text the view kept from before.
    if (view2D.DerivativeTraceOn() || view2D.AreaTraceOn())
        SetWindowText(title);
    else
        UpdateTitle();
}

bool CMainDialog::DerivativeTraceOn() const { return view2D.DerivativeTraceOn(); }

bool CMainDialog::AreaTraceOn() const { return view2D.AreaTraceOn(); }
