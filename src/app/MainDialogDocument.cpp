// The Grapher document commands of the main dialog: load and save, "Nouveau",
// "Ouvrir", "Enregistrer", "Enregistrer sous", the question asked before
// unsaved changes are thrown away, and the title that names the document.

#include <cmath>

#include "app/DocumentTitle.h"
#include "app/GrapherApp.h"
#include "app/GrapherDocument.h"
#include "app/MainDialog.h"
#include "curves/Curve.h"
#include "curves/NarrowText.h"
#include "platform/PlatformServices.h"
#include "platform/SettingsStore.h"

namespace {

constexpr const char* kDocumentFilter = "Grapher files (*.crb)|*.crb||";

void CopyRange(const double (&from)[3], CurveRange& to)
{
    to.Max = from[0];
    to.Min = from[1];
    to.Step = from[2];
}

void CopyRange(const CurveRange& from, double (&to)[3])
{
    to[0] = from.Max;
    to[1] = from.Min;
    to[2] = from.Step;
}

FileDialogOptions DocumentDialogOptions(const char* title)
{
    FileDialogOptions o;
    o.Filter = kDocumentFilter;
    o.InitialFolder = WideToUtf8(CSettingsStore::ReadText(kPathsSection, kDocumentFolderKey, ""));
    o.Title = title;
    // No default extension: the ".crb" rule below is the only one.
    return o;
}

void RememberDocumentFolder(const std::string& path)
{
    CSettingsStore::WriteText(WidenText(kPathsSection), WidenText(kDocumentFolderKey),
                              Utf8ToWide(DocumentFolder(path)));
}

} // namespace

bool CMainDialog::LoadDocument(const std::string& path)
{
    // The whole file is read and checked first: a file that is not a valid
    // document leaves the open one exactly as it was.
    GrapherDocument doc;
    if (ReadGrapherDocument(path.c_str(), doc) != DOC_OK)
        return false;

    DeleteAllCurves();
    DocumentPath = path;

    for (const GrapherCurveRecord& rec : doc.Curves) {
        CCurve* curve = AddCurve(::WidenText(rec.Source), ::WidenText(rec.Name));
        curve->BaseColour = curve->DrawColour = rec.Colour;
        if (doc.HasTRange)
            CopyRange(rec.TRange, curve->TRange);
        if (doc.HasUVRanges) {
            CopyRange(rec.URange, curve->URange);
            CopyRange(rec.VRange, curve->VRange);
        }
        // Compiled again now that its ranges are in place.
        curve->Setup(curve->PrepareSourceText());
    }

    CNumberEdit* six[] = {&XMin, &XMax, &YMin, &YMax, &XPas, &YPas};
    const double values[] = {doc.XMin, doc.XMax, doc.YMin, doc.YMax, doc.XPas, doc.YPas};
    for (int i = 0; i < 6; ++i)
        six[i]->SetValue(doc.HasBounds ? values[i] : six[i]->Value);

    if (doc.HasFamily) {
        MMin.SetValue(doc.MMin);
        MMax.SetValue(doc.MMax);
        MPas.SetValue(doc.MPas);
        const bool on = doc.FamilySwitch != 0;
        familyBox.SetCheck(on);
        labelM.Enable(on);
        MMin.Enable(on);
        MMax.Enable(on);
        MPas.Enable(on);
    }

    if (doc.HasView) {
        Plot3DViewValues v;
        v.rotZ = doc.RotZ;
        v.rotY = doc.RotY;
        v.rotX = doc.RotX;
        v.offsetX = doc.OffsetX;
        v.offsetY = doc.OffsetY;
        v.offsetZ = std::fabs(doc.OffsetZ);
        view3D.SetView(v);
    }
    view3D.AnchorDrag(0, 0);

    if (curveCombo.GetCount() > 0) {
        curveCombo.SetCurSel(0);
        OnCurveSelected();
    }

    SetWindowText(NamedTitle(BaseTitle, Utf8ToWide(DocumentFileName(path))));

    if (doc.ViewFlags & DOC_VIEW_3D)
        OnView3D();
    else
        OnView2D();
    SetGridAndAxes((doc.ViewFlags & DOC_VIEW_GRID) != 0, (doc.ViewFlags & DOC_VIEW_AXES) != 0);
    RepaintShownViews();
    return true;
}

bool CMainDialog::SaveDocument(const std::string& path)
{
    GrapherDocument doc;
    for (int i = 1; i <= app_.curves.Count(); ++i) {
        const CCurve* c = app_.curves.CurveAt(i);
        if (c == nullptr)
            continue;
        GrapherCurveRecord rec;
        rec.Source = NarrowText(c->Source);
        rec.Name = NarrowText(c->Name);
        rec.Colour = c->BaseColour;
        CopyRange(c->TRange, rec.TRange);
        CopyRange(c->URange, rec.URange);
        CopyRange(c->VRange, rec.VRange);
        doc.Curves.push_back(std::move(rec));
    }
    doc.XMin = XMin.Value;
    doc.XMax = XMax.Value;
    doc.YMin = YMin.Value;
    doc.YMax = YMax.Value;
    doc.XPas = XPas.Value;
    doc.YPas = YPas.Value;
    doc.MMin = MMin.Value;
    doc.MMax = MMax.Value;
    doc.MPas = MPas.Value;
    doc.FamilySwitch = familyBox.IsCreated() && familyBox.GetCheck() ? 1 : 0;
    doc.ViewFlags =
        std::uint8_t((Show3D ? DOC_VIEW_3D : 0) | (ShowGrid ? DOC_VIEW_GRID : 0) | (ShowAxes ? DOC_VIEW_AXES : 0));
    const Plot3DViewValues& v = view3D.View();
    doc.RotZ = v.rotZ;
    doc.RotY = v.rotY;
    doc.RotX = v.rotX;
    doc.OffsetX = v.offsetX;
    doc.OffsetY = v.offsetY;
    doc.OffsetZ = v.offsetZ;

    // The new file replaces the old one only once it is complete; a failed
    // save leaves the old file, the path and the title (with its " *").
    if (WriteGrapherDocument(path.c_str(), doc) != DOC_OK)
        return false;
    DocumentPath = path;
    SetWindowText(NamedTitle(BaseTitle, Utf8ToWide(DocumentFileName(path))));
    return true;
}

namespace {

// The question before unsaved changes would be thrown away. Yes saves
// first; the answer is whether the caller may go on: after No, or after a
// save that really happened (it is what clears the mark). A failed or
// cancelled save keeps the changes, so the caller must stop.
bool AskToSaveFirst(CMainDialog& dialog)
{
    const std::u16string title = dialog.GetWindowText();
    if (!TitleMarksChanges(title))
        return true;
    const std::u16string name = DocumentNameFromTitle(title, dialog.BaseTitle.size());
    if (MessageBoxYesNo(&dialog, SaveQuestionText(name), kSaveQuestionCaption) != ANSWER_YES)
        return true;
    dialog.SaveInPlace();
    return !TitleMarksChanges(dialog.GetWindowText());
}

} // namespace

void CMainDialog::OfferToSave() { AskToSaveFirst(*this); }

void CMainDialog::SaveInPlace()
{
    StopAllScripts();
    const std::u16string title = GetWindowText();
    if (!TitleMarksChanges(title))
        return;
    const std::u16string name = DocumentNameFromTitle(title, BaseTitle.size());
    if (name.empty() || DocumentPath.empty()) {
        OnSaveDocument();
        return;
    }
    if (SaveDocument(DocumentPath))
        SetWindowText(NamedTitle(BaseTitle, name));
}

void CMainDialog::OnNewDocument()
{
    StopAllScripts();
    if (!AskToSaveFirst(*this))
        return;
    DeleteAllCurves();
    SetBackgroundFill(true);
    AddCurve(u"", u"1");
    SetWindowText(BaseTitle);
    DocumentPath.clear();
    RepaintShownViews();
    scriptField.SetWindowText(u"");
}

void CMainDialog::OnOpenDocument()
{
    StopAllScripts();
    if (!AskToSaveFirst(*this))
        return;
    std::string path;
    if (!OpenFileDialog(this, DocumentDialogOptions("Load Grapher file"), path))
        return;
    CWaitCursor wait;
    path = WithDocumentExtension(path);
    LoadDocument(path);
    RememberDocumentFolder(path);
}

void CMainDialog::OnSaveDocument()
{
    StopAllScripts();
    std::string path;
    if (!SaveFileDialog(this, DocumentDialogOptions(SaveAsMode ? "Save as Grapher file" : "Save Grapher file"), path))
        return;
    path = WithDocumentExtension(path);
    SaveDocument(path);
    RememberDocumentFolder(path);
}

void CMainDialog::OnSaveDocumentAs()
{
    StopAllScripts();
    SaveAsMode = true;
    OnSaveDocument();
    SaveAsMode = false;
}

void CMainDialog::OnClose()
{
    // Quitting is one more way to throw changes away, so it asks the same
    // question; a save that does not happen keeps the window open.
    StopAllScripts();
    if (!AskToSaveFirst(*this))
        return;
    CDialog::OnClose();
}
