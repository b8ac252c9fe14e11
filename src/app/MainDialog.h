#pragma once
// CMainDialog: the only top-level window. It holds the two views one above
// the other, the bounds panel of number fields, the script panel (script
// field, curve combobox, colour swatch, "Draw" box) and the bottom menu bar;
// it answers every command, lays its controls out again whenever the window,
// the panels or the current curve's kind change, and dispatches the curves'
// script timers. It is the host the curves and both views talk to.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/ColorListener.h"
#include "app/ColorSwatch.h"
#include "app/GrapherDocument.h"
#include "app/NumberEdit.h"
#include "curves/CurveHost.h"
#include "platform/Controls.h"
#include "platform/Dialog.h"
#include "platform/MenuBar.h"
#include "plot2d/Plot2DHost.h"
#include "plot2d/Plot2DWnd.h"
#include "view3d/Plot3DHost.h"
#include "view3d/Plot3DWnd.h"

class CCurve;
class CPicture;
class CGrapherApp;
class CScriptColours;
class CWaitCursor;
class CRecoveryStore;
struct LayoutInput;
struct LayoutResult;
struct ScriptEdit;

// What the dialog compares to tell whether the document has changed: a hash
// of the bytes a save would write, with the "Draw" boxes (which the file
// does not keep).
struct DocumentFingerprint {
    std::uint64_t Hash = 0, Hash2 = 0; // two independent hashes of the same bytes
    std::uint64_t Size = 0;            // 0: no fingerprint taken
    bool operator==(const DocumentFingerprint&) const = default;
};

class CMainDialog : public CDialog, public IColorListener, public ICurveHost, public IPlot2DHost, public IPlot3DHost {
public:
    explicit CMainDialog(CGrapherApp& app);
    ~CMainDialog() override; // writes the Bounds to the settings store

    // Start-up -----------------------------------------------------------
    bool OnInitialise() override;
    // The splash screen stays at least this long (tests shorten it).
    uint32_t SplashMinimumMs = 2500;
    // Makes the colour picker child (the swatch opens nothing without one).
    // Tests replace it before the dialog is created.
    std::function<std::unique_ptr<IColorPicker>(CMainDialog&)> MakeColorPicker;
    // Shows the splash screen and hands back what closes it.
    std::function<std::function<void()>(CMainDialog&)> ShowSplash;

    void LoadBoundsFromSettings();
    void SaveBoundsToSettings();

    // Layout and view state ----------------------------------------------
    void LayoutControls();
    void ApplyLayout(const LayoutResult& layout);
    // Places only the script field and the line under it, for the line
    // coming or going: the views keep their place and are not drawn again
    // (a drawing stopped by a key must not start over by itself).
    void LayoutScriptLine();
    LayoutInput CurrentLayoutInput() const;
    void StopAllScripts();
    void ApplyMouseMode();
    void CycleMouseMode() override;
    void SetGridAndAxes(bool grid, bool axes);
    void RepaintShownViews() override;
    // Check mark of a menu item; nothing while the menu bar is missing.
    void SetMark(int id, bool checked);

    // Curves -------------------------------------------------------------
    CCurve* AddCurve(const std::u16string& script, const std::u16string& name);
    void RemoveCurve(CCurve* curve);
    void ResetCurves();
    void OnCurveSelected();
    // The swatch, the "Draw" box and the fields of the current curve.
    void ShowCurrentCurve();
    // A new curve named name, listed, current and shown; the script field is
    // left as it is.
    CCurve* ListNewCurve(const std::u16string& name);
    void RenameCurrentCurve();
    // Empties the combobox and deletes every curve; no curve is current
    // afterwards and no field is bound to a curve any more.
    void DeleteAllCurves();
    void OnScriptChange();
    void OpenColorPicker();

    // Grapher documents (MainDialogDocument.cpp) --------------------------
    // Loading replaces the open document only once the new one is complete;
    // a load that fails or is cancelled leaves everything as it was. why,
    // when given, receives the reason of a failure (DOC_OK when the user
    // cancelled the load).
    bool LoadDocument(const std::string& path, DocumentResult* why = nullptr);
    bool SaveDocument(const std::string& path, DocumentResult* why = nullptr);
    // The same, telling the user in a message box which file failed and why.
    bool SaveDocumentOrSayWhy(const std::string& path);
    // Asks before unsaved changes would be thrown away; true when the caller
    // may go on (nothing to save, saved, or the user chose not to save).
    bool OfferToSave(int purpose);
    void SaveInPlace();
    void OnNewDocument();
    void OnOpenDocument();
    void OnSaveDocument();
    void OnSaveDocumentAs();

    // What a save would write, from the curves, fields and views.
    void BuildDocument(GrapherDocument& doc) const;
    DocumentFingerprint Fingerprint() const;
    // The document has changes no save has recorded.
    bool DocumentChanged() const { return changed_; }
    // Looks whether the document still is what was last loaded or saved;
    // the first difference marks it " *". Runs after every command and,
    // through a posted command, after every key and pen-up.
    void NoteChange();
    // The document as it stands is what its file holds (after a load, a
    // save, "Nouveau").
    void MarkUnchanged();
    // The title from the document's name and state; left alone while a
    // trace shows its readout there.
    void UpdateTitle();

    // Recovery copy of unsaved work (MainDialogDocument.cpp).
    void KeepRecoveryCopy();
    void OfferRecovery();
    // The document the command line names (a file, or "-" for standard
    // input), or a first empty curve when none; run once by the initialisation.
    void LoadStartupDocument();
    // Runs once the window is up (posted by the initialisation).
    void OnStarted();
    CRecoveryStore* Recovery() const { return recovery_.get(); }

    // What only the program a user sits in front of does: the progress of
    // long loads, and the recovery copy of unsaved work with the offer of
    // the copies a killed session left. The tools that use the dialog
    // without a user leave it off. Set before the dialog is created.
    bool Interactive = false;
    // A load that lasts longer than this shows its progress (tests shorten it).
    uint32_t ProgressDelayMs = 500;

    // Pictures out (MainDialogExport.cpp) --------------------------------
    // The shown view as it is drawn now, without the 3D frame-rate readout.
    CPixelImage ShownViewImage();
    // The same into a picture of the view's client size (2D: its own paint
    // through the picture; 3D: the frame as an image). False when the sizes
    // differ.
    bool DrawShownView(CPicture& picture);
    // Starts the scripts afresh with their timers on a simulated clock and
    // hands frameOut the shown view frames times, frameMs of that clock
    // apart (the first at the start). The scripts are left as they were.
    // False when frameOut refuses a frame.
    bool RecordAnimation(int frames, uint32_t frameMs, const std::function<bool(const CPixelImage&)>& frameOut);
    // The shown view as an animated GIF of frames at framesPerSecond (1 ..
    // 100): each shows for 100 / framesPerSecond hundredths of a second,
    // rounded, and the clock moves on by as much between two. stop, when
    // given, is asked after every frame whether to give up. False, and no
    // file left, when it gives up or the file cannot be written.
    bool WriteAnimation(const std::string& path, int frames, int framesPerSecond,
                        const std::function<bool()>& stop = {});
    void OnExportImage();
    void OnCopyImage();
    void OnExportAnimation();

    // The line under the script field (MainDialogScript.cpp) ---------------
    // What Setup of the current curve left: clears the line and the mark
    // when it compiled and its "[Init]" ran, else says what failed and where
    // (offset: Setup's result) and marks the place in the script field.
    void ShowSetupResult(CCurve& curve, int offset);
    // A run of section ("[Timer]") left an error in the current curve: the
    // same line, the mark on the section's header. Stops are not errors.
    void ShowRunError(CCurve& curve, const char* section);
    void ClearScriptError();
    // A view has drawn the curves: once the event loop is back, the line
    // says what the current curve's body met there (ShowBodyError).
    void CurvesDrawn() override;
    // The first error of the current curve's body in its latest drawing,
    // shown as ShowRunError shows one of "[body]"; a clean drawing takes a
    // body error away. A compile error and the errors of other sections
    // stay, and a drawing that a key stopped says nothing.
    void ShowBodyError();
    // A script has run long: the line says it runs and that Escape stops
    // it, under a busy cursor, until the work in progress has returned.
    void ShowScriptBusy();
    bool ScriptBusyShown() const { return busyCursor_ != nullptr; }
    // The text of the line (empty while it is hidden).
    std::u16string ScriptLineText() const;
    // Colours the script field with the language's tables.
    void ColourScriptField();
    CStaticControl errorLine;
    static constexpr int kBusyEndCommand = 0x7FFFFF03;
    static constexpr int kBodyErrorCommand = 0x7FFFFF04;

    // IColorListener ------------------------------------------------------
    void OnColorPreview(COLORREF colour) override;
    void OnColorChosen(COLORREF colour) override;

    // The hosts of the curves and views -----------------------------------
    CurveBoundsValues Bounds() const override;
    bool FamilyChecked() const override;
    bool HasMainWindow() const override;
    CurveRect ViewClientRect(ECurveView view) const override;
    bool ViewShown(ECurveView view) const override;
    void InvalidateView(ECurveView view) override;
    void SetBackgroundFill(bool fill) override;
    void SetViewRotation(float aboutZ, float aboutY, float aboutX) override;
    void SetViewOffsets(float x, float y, float z) override;
    void StartTimer(int id, int intervalMs) override;
    void StopTimer(int id) override;
    int CurveCount() const override;
    CCurve* CurveAt(int position) const override;
    uint32_t TimerClockMs() const override;
    CCurve* CurrentCurve() const override;
    void SetBoundField(EPlotBound field, int digits, double value) override;
    bool OrthonormalView() const override { return OrthonormalViewOn; }
    std::u16string Title() const override;
    void SetTitle(const std::u16string& title) override;
    bool DerivativeTraceOn() const override;
    bool AreaTraceOn() const override;

    // Messages -----------------------------------------------------------
    void OnPaint(CDeviceContext& dc) override;
    void OnSize(int width, int height) override;
    void OnTimer(int id) override;
    bool OnCommand(int id, int code) override;
    void OnPenDown(Point p, unsigned flags) override;
    bool FilterMessage(const Message& msg) override;
    void OnOK() override;
    // "&Quitter", the close box and a cancel command end the dialog; unsaved
    // changes get the save question first (MainDialogDocument.cpp).
    void OnClose() override;
    void OnCancel() override;

    CGrapherApp& App() const { return app_; }

    // Members, in the order the dialog has always kept them ---------------
    bool Show2D = true;
    bool Show3D = false;
    bool ShowGrid = true;
    bool ShowAxes = true;
    CMenuBar menuBar;
    CCurve* currentCurveMirror = nullptr;
    std::unique_ptr<IColorPicker> colorPicker;
    bool ShowBounds = true;
    bool ShowScript = true;
    uint8_t MouseMode = 1;
    bool OrthonormalViewOn = false;
    CMenu* barMenu = nullptr;
    bool ScriptsRunning = false;
    bool SaveAsMode = false;
    std::string DocumentPath; // UTF-8
    std::u16string BaseTitle = u"Grafivo";
    CPixelImage icon;
    CNumberEdit UMin, UMax, UPas, VMin, VMax, VPas, PMin, PMax, PPas;
    CStaticControl labelV, labelP, labelU;
    CPlot3DWnd view3D;
    CStaticControl labelY, labelX, labelM;
    CPlot2DWnd view2D;
    CEditField scriptField;
    CCheckBox drawBox;
    CColorSwatch swatch;
    CComboBox curveCombo;
    CCheckBox familyBox;
    CNumberEdit MPas, MMin, MMax, YMin, YMax, YPas, XMin, XMax, XPas;

    // Identifiers the dialog keeps for itself, beyond every curve position.
    static constexpr int kRecoveryTimerId = 0x7FFFFF00;
    static constexpr int kCheckChangesCommand = 0x7FFFFF01;
    static constexpr int kStartedCommand = 0x7FFFFF02;

    // Command handlers, dispatched by the table in MainDialog.cpp.
    void OnAddCurve();
    void OnRemoveCurve();
    void OnRemoveAll();
    void OnQuit();
    void OnUserGuide();
    void OnToggleBounds();
    void OnToggleScript();
    void OnView2D();
    void OnView3D();
    void OnToggleGrid();
    void OnToggleAxes();
    void OnOrthonormal();
    void OnMode2DZoomSelection();
    void OnMode2DZoom();
    void OnMode2DPan();
    void OnMode3DRotate();
    void OnMode3DPan();
    void OnMode3DZoom();
    void OnRun();
    void OnScriptNotify();
    void OnComboSelection();
    void OnDrawBox();
    void OnFamilyBox();
    void OnSwatchClicked();

private:
    bool CreateControls();
    bool CreateMenuBar();
    CWindow* ControlById(int id);
    void UnbindCurveFields();
    bool FilterScriptField(const Message& msg);
    void ApplyScriptEdit(const ScriptEdit& edit);

    // Replaces the open document by doc; false (and nothing changed) when
    // the user cancels the progress. The curves take doc's scripts: its
    // records' texts are emptied as they go.
    bool ApplyDocument(GrapherDocument& doc);
    bool RestoreRecoveredDocument(const std::vector<unsigned char>& bytes, const std::string& documentPath);
    // The document on show is work that no file holds: unsaved until saved.
    void MarkUnsaved();
    bool ConfirmRemoval(bool allCurves);

    CGrapherApp& app_;
    bool boundsLoaded_ = false; // the fields hold the settings' Bounds
    bool tracking_ = false;     // changes are looked for (after start-up)
    int suspended_ = 0;         // > 0 while the dialog itself replaces the document
    bool changed_ = false;
    bool checkPosted_ = false;
    DocumentFingerprint saved_; // of the document as last loaded or saved
    std::uint64_t changeSerial_ = 0, recoverySerial_ = 0;
    std::unique_ptr<CRecoveryStore> recovery_;
    DocumentResult startupResult_;  // of the document named on the command line
    bool startupFromInput_ = false; // the start-up document came on standard input
    // The line under the script field: an error (with its marked range) or,
    // for a while, the busy text over it.
    std::u16string errorText_;
    int errorStart_ = -1, errorEnd_ = -1;
    std::string errorSection_; // of a run error: the section that failed
    // The last drawing of the views ran to its end; ShowBodyError is posted.
    bool drawingComplete_ = false;
    bool bodyErrorPosted_ = false;
    void ShowScriptLine();
    // The line shows text, marks [start, end) and tells of section; nothing
    // is done when it already does.
    void SetScriptError(const std::u16string& text, int start, int end, const std::string& section);
    void ShowSectionError(CCurve& curve, const char* section, int code);
    void EndScriptBusy();
    std::unique_ptr<CWaitCursor> busyCursor_;
    // The machine whose function table the colours read: a curve set up
    // without a script has the built-ins and the curve's host functions.
    // The field's colourer shares them: it may outlive the dialog's members.
    std::shared_ptr<CCurve> colourTable_;
    std::shared_ptr<const CScriptColours> colours_;
};
