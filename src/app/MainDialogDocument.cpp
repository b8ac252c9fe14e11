// The Grapher document commands of the main dialog: load and save, "Nouveau",
// "Ouvrir", "Enregistrer", "Enregistrer sous", the question asked before
// unsaved changes are thrown away, the title that names the document, how
// the dialog tells that the document has changed, and the recovery copy kept
// of unsaved work.
//
// Whether the document has changed is decided in one way only: the bytes a
// save would write (and the "Draw" boxes) are compared, through a
// fingerprint, with those of the last load or save. The comparison runs after
// every command and every key or pen-up, so no setter has to remember to
// mark anything, and a change that comes back to the saved state (or a
// notification that changed nothing) does not count.

#include <cmath>
#include <cstring>
#include <limits>

#include "app/CommandLine.h"
#include "app/DocumentTitle.h"
#include "app/GrapherApp.h"
#include "app/GrapherDocument.h"
#include "app/MainDialog.h"
#include "app/RecoveryStore.h"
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

// Two independent 64-bit hashes over the bytes, eight at a time: together
// they make an accidental match of two different documents unthinkable.
class CFingerprintHasher {
public:
    void Add(const unsigned char* data, std::size_t size)
    {
        size_ += size;
        std::size_t i = 0;
        for (; i + 8 <= size; i += 8) {
            std::uint64_t w;
            std::memcpy(&w, data + i, 8);
            Mix(w);
        }
        if (i < size) {
            std::uint64_t w = 0;
            std::memcpy(&w, data + i, size - i);
            Mix(w ^ (std::uint64_t(size - i) << 59));
        }
    }
    void Add(bool flag)
    {
        const unsigned char b = flag ? 1 : 0;
        Add(&b, 1);
    }
    DocumentFingerprint Result() const
    {
        DocumentFingerprint f;
        f.Hash = Final(h1_ ^ size_);
        f.Hash2 = Final(h2_ + size_ * 0x9E3779B97F4A7C15ull);
        f.Size = size_ + 1;
        return f;
    }

private:
    static std::uint64_t Rotl(std::uint64_t x, int r) { return (x << r) | (x >> (64 - r)); }
    static std::uint64_t Final(std::uint64_t x)
    {
        x ^= x >> 33;
        x *= 0xFF51AFD7ED558CCDull;
        x ^= x >> 33;
        x *= 0xC4CEB9FE1A85EC53ull;
        x ^= x >> 33;
        return x;
    }
    void Mix(std::uint64_t w)
    {
        h1_ = Rotl(h1_ ^ (w * 0x87C37B91114253D5ull), 31) * 0x4CF5AD432745937Full;
        h2_ = (Rotl(h2_, 27) + (w ^ 0x52DCE729ull)) * 0x9E3779B97F4A7C15ull + 0x38495AB5ull;
    }

    std::uint64_t h1_ = 0x6A09E667F3BCC908ull, h2_ = 0xBB67AE8584CAA73Bull, size_ = 0;
};

// Guards the dialog's own replacements of the document (load, "Nouveau",
// a restore) from being taken for the user's changes while they run.
class CSuspendChanges {
public:
    explicit CSuspendChanges(int& counter) : counter_(counter) { ++counter_; }
    ~CSuspendChanges() { --counter_; }
    CSuspendChanges(const CSuspendChanges&) = delete;
    CSuspendChanges& operator=(const CSuspendChanges&) = delete;

private:
    int& counter_;
};

const char16_t* const kLoadProgressText = u"Ouverture du document…";
const char16_t* const kLoadCancelLabel = u"Annuler";

} // namespace

// --- the document as a save writes it ------------------------------------------

void CMainDialog::BuildDocument(GrapherDocument& doc) const
{
    doc.Curves.clear();
    doc.Curves.reserve(static_cast<std::size_t>(std::max(0, app_.curves.Count())));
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
}

DocumentFingerprint CMainDialog::Fingerprint() const
{
    GrapherDocument doc;
    BuildDocument(doc);
    const std::vector<unsigned char> bytes = SerializeGrapherDocument(doc);
    CFingerprintHasher h;
    h.Add(bytes.data(), bytes.size());
    for (int i = 1; i <= app_.curves.Count(); ++i)
        if (const CCurve* c = app_.curves.CurveAt(i))
            h.Add(c->Visible);
    return h.Result();
}

void CMainDialog::NoteChange()
{
    if (!tracking_ || suspended_ > 0)
        return;
    if (!changed_) {
        if (Fingerprint() == saved_)
            return;
        changed_ = true;
        UpdateTitle();
    }
    ++changeSerial_;
    // The recovery copy follows within a second.
    if (recovery_ && IsCreated() && !HasTimer(kRecoveryTimerId))
        SetTimer(kRecoveryTimerId, 1000);
}

void CMainDialog::MarkUnchanged()
{
    saved_ = Fingerprint();
    changed_ = false;
    ++changeSerial_;
    recoverySerial_ = changeSerial_;
    if (recovery_)
        recovery_->Remove();
    if (IsCreated())
        KillTimer(kRecoveryTimerId);
    UpdateTitle();
}

void CMainDialog::UpdateTitle()
{
    // A trace owns the title while its key is held; the title comes back
    // when the last trace ends (SetTitle).
    if (view2D.DerivativeTraceOn() || view2D.AreaTraceOn())
        return;
    const std::u16string name = DocumentPath.empty() ? std::u16string() : Utf8ToWide(DocumentFileName(DocumentPath));
    SetWindowText(DocumentTitle(BaseTitle, name, changed_));
}

// --- load and save ---------------------------------------------------------------

bool CMainDialog::ApplyDocument(GrapherDocument& doc)
{
    CSuspendChanges quiet(suspended_);
    StopAllScripts();

    // The new curves are made and compiled apart from the open document, so
    // that a cancelled load leaves it exactly as it was. "[Init]" may move
    // the 3D view or turn the background fill off: both come back on cancel.
    const Plot3DViewValues viewBefore = view3D.View();
    const bool fillBefore = view2D.BackgroundFill();
    const auto Cancelled = [&] {
        view3D.SetView(viewBefore);
        view2D.SetBackgroundFill(fillBefore);
        RepaintShownViews();
        return false;
    };
    const int total = static_cast<int>(doc.Curves.size());
    CProgress progress(this, kLoadProgressText, kLoadCancelLabel, total,
                       Interactive ? ProgressDelayMs : std::numeric_limits<uint32_t>::max());
    CCurveList fresh;
    int done = 0;
    for (GrapherCurveRecord& rec : doc.Curves) {
        if (!progress.Step(done))
            return Cancelled();
        CCurve* curve = fresh.NewCurve(::WidenText(rec.Name));
        curve->BaseColour = curve->DrawColour = rec.Colour;
        if (doc.HasTRange)
            CopyRange(rec.TRange, curve->TRange);
        if (doc.HasUVRanges) {
            CopyRange(rec.URange, curve->URange);
            CopyRange(rec.VRange, curve->VRange);
        }
        // Compiled with its ranges in place, straight from the record's
        // bytes: Setup keeps the one wide copy of the text, as Source.
        curve->Setup(rec.Source.c_str());
        std::string().swap(rec.Source); // the curve holds the text now
        if (curve->ErrorCode() != 0)
            curve->Reset(); // no code: the curve is not drawn
        ++done;
    }
    if (!progress.Step(done))
        return Cancelled();

    // From here on nothing can cancel: the new curves replace the old ones.
    DeleteAllCurves();
    std::vector<std::u16string> names;
    names.reserve(static_cast<std::size_t>(fresh.Count()));
    for (int i = 1; i <= fresh.Count(); ++i)
        names.push_back(fresh.CurveAt(i)->Name);
    app_.curves.TakeAll(fresh);
    curveCombo.AddStrings(names); // one sorted fill, however many curves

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

    if (doc.ViewFlags & DOC_VIEW_3D)
        OnView3D();
    else
        OnView2D();
    SetGridAndAxes((doc.ViewFlags & DOC_VIEW_GRID) != 0, (doc.ViewFlags & DOC_VIEW_AXES) != 0);
    RepaintShownViews();
    return true;
}

bool CMainDialog::LoadDocument(const std::string& path, DocumentResult* why)
{
    // The whole file is read and checked first: a file that is not a valid
    // document leaves the open one exactly as it was.
    GrapherDocument doc;
    const DocumentResult read = ReadGrapherDocument(path.c_str(), doc);
    if (why)
        *why = read;
    if (!read.Ok())
        return false;
    if (!ApplyDocument(doc))
        return false;
    DocumentPath = path;
    MarkUnchanged();
    return true;
}

bool CMainDialog::SaveDocument(const std::string& path, DocumentResult* why)
{
    GrapherDocument doc;
    BuildDocument(doc);
    // The new file replaces the old one only once it is complete; a failed
    // save leaves the old file, the path and the title (with its " *").
    const DocumentResult written = WriteGrapherDocument(path.c_str(), doc);
    if (why)
        *why = written;
    if (!written.Ok())
        return false;
    DocumentPath = path;
    MarkUnchanged();
    return true;
}

namespace {

void SayWhy(CMainDialog& dialog, DocumentAction action, const std::string& path, const DocumentResult& why)
{
    MessageBoxWarning(&dialog, DocumentFailureText(action, Utf8ToWide(DocumentFileName(path)), why),
                      kDocumentFailureCaption);
}

} // namespace

bool CMainDialog::SaveDocumentOrSayWhy(const std::string& path)
{
    DocumentResult why;
    if (SaveDocument(path, &why))
        return true;
    SayWhy(*this, DOC_ACTION_SAVE, path, why);
    return false;
}

// --- the question before changes are thrown away ----------------------------------

bool CMainDialog::OfferToSave(int purpose)
{
    NoteChange();
    if (!changed_)
        return true;
    const std::u16string name = DocumentPath.empty() ? std::u16string() : Utf8ToWide(DocumentFileName(DocumentPath));
    MessageBoxLabels labels;
    labels.Yes = kSaveAnswerSave;
    labels.No = kSaveAnswerDiscard;
    labels.Cancel = kSaveAnswerCancel;
    switch (MessageBoxYesNoCancel(this, SaveQuestionText(name, static_cast<SaveQuestionPurpose>(purpose)),
                                  kSaveQuestionCaption, labels)) {
    case ANSWER_YES:
        SaveInPlace();
        // A save that failed or was cancelled keeps the changes: stop.
        return !changed_;
    case ANSWER_NO:
        return true;
    default:
        return false; // Escape, the close box, "Annuler"
    }
}

void CMainDialog::SaveInPlace()
{
    StopAllScripts();
    NoteChange();
    if (!changed_)
        return;
    if (DocumentPath.empty()) {
        OnSaveDocument();
        return;
    }
    SaveDocumentOrSayWhy(DocumentPath);
}

void CMainDialog::OnNewDocument()
{
    StopAllScripts();
    if (!OfferToSave(QUESTION_BEFORE_NEW))
        return;
    {
        CSuspendChanges quiet(suspended_);
        DeleteAllCurves();
        SetBackgroundFill(true);
        AddCurve(u"", u"1");
        DocumentPath.clear();
        RepaintShownViews();
        scriptField.SetWindowText(u"");
    }
    MarkUnchanged();
}

void CMainDialog::OnOpenDocument()
{
    StopAllScripts();
    if (!OfferToSave(QUESTION_BEFORE_OPEN))
        return;
    std::string path;
    if (!OpenFileDialog(this, DocumentDialogOptions("Load Grapher file"), path))
        return;
    path = WithDocumentExtension(path);
    DocumentResult why;
    {
        CWaitCursor wait;
        LoadDocument(path, &why);
    }
    if (!why.Ok()) // a cancelled load has nothing to say
        SayWhy(*this, DOC_ACTION_OPEN, path, why);
    RememberDocumentFolder(path);
}

void CMainDialog::OnSaveDocument()
{
    StopAllScripts();
    std::string path;
    if (!SaveFileDialog(this, DocumentDialogOptions(SaveAsMode ? "Save as Grapher file" : "Save Grapher file"), path))
        return;
    path = WithDocumentExtension(path);
    SaveDocumentOrSayWhy(path);
    RememberDocumentFolder(path);
}

void CMainDialog::OnSaveDocumentAs()
{
    StopAllScripts();
    SaveAsMode = true;
    OnSaveDocument();
    SaveAsMode = false;
}

void CMainDialog::OnClose() { OnCancel(); }

void CMainDialog::OnCancel()
{
    // Quitting is one more way to throw changes away, so it asks the same
    // question; Cancel, or a save that does not happen, keeps the window open.
    StopAllScripts();
    if (!OfferToSave(QUESTION_BEFORE_QUIT))
        return;
    EndModal(CMD_CANCEL);
}

// --- the recovery copy -------------------------------------------------------------

void CMainDialog::KeepRecoveryCopy()
{
    if (!recovery_)
        return;
    if (!changed_) {
        recovery_->Remove();
        return;
    }
    if (recovery_->HasCopy() && recoverySerial_ == changeSerial_)
        return;
    GrapherDocument doc;
    BuildDocument(doc);
    if (recovery_->Write(DocumentPath, SerializeGrapherDocument(doc)))
        recoverySerial_ = changeSerial_;
}

bool CMainDialog::RestoreRecoveredDocument(const std::vector<unsigned char>& bytes, const std::string& documentPath)
{
    GrapherDocument doc;
    if (ParseGrapherDocument(bytes.data(), bytes.size(), doc) != DOC_OK)
        return false;
    if (!ApplyDocument(doc))
        return false;
    DocumentPath = documentPath;
    // Nothing says what the document's file holds now.
    MarkUnsaved();
    return true;
}

void CMainDialog::MarkUnsaved()
{
    saved_ = DocumentFingerprint{};
    changed_ = true;
    ++changeSerial_;
    UpdateTitle();
    KeepRecoveryCopy();
}

void CMainDialog::LoadStartupDocument()
{
    if (app_.startupDocument != kStandardInputArgument) {
        if (!app_.startupDocument.empty())
            LoadDocument(app_.startupDocument, &startupResult_);
        else
            ResetCurves();
        return;
    }
    // Standard input was read before the window was made; what it gave is
    // checked whole, as a file is, and leaves no curve when it is no
    // document. The document has no name, so a save asks for one.
    GrapherDocument doc;
    startupResult_ = app_.startupInputResult;
    if (startupResult_.Ok())
        startupResult_ = ParseGrapherDocument(app_.startupInput.data(), app_.startupInput.size(), doc);
    std::vector<unsigned char>().swap(app_.startupInput);
    startupFromInput_ = startupResult_.Ok() && ApplyDocument(doc);
}

void CMainDialog::OnStarted()
{
    // Once the window is up: a document from standard input is work that
    // only this window holds, hence unsaved (and copied for recovery);
    // then why the document named on the command line did not open, which
    // of the others were not opened, and the work a killed session left.
    const auto Named = [](const std::string& argument) {
        return argument == kStandardInputArgument ? std::u16string(kStandardInputName)
                                                  : Utf8ToWide(DocumentFileName(argument));
    };
    if (startupFromInput_)
        MarkUnsaved();
    if (!startupResult_.Ok())
        MessageBoxWarning(this, DocumentFailureText(DOC_ACTION_OPEN, Named(app_.startupDocument), startupResult_),
                          kDocumentFailureCaption);
    if (!app_.unopenedDocuments.empty()) {
        std::vector<std::u16string> names;
        for (const std::string& argument : app_.unopenedDocuments)
            names.push_back(Named(argument));
        MessageBoxWarning(this, UnopenedDocumentsText(names), kDocumentFailureCaption);
    }
    OfferRecovery();
}

void CMainDialog::OfferRecovery()
{
    if (!recovery_)
        return;
    std::vector<RecoveredDocument> copies = recovery_->FindLeftCopies();
    bool restored = false;
    for (RecoveredDocument& copy : copies) {
        if (restored) {
            recovery_->ReleaseLeftCopy(copy); // offered at the next start
            continue;
        }
        const std::u16string name =
            copy.DocumentPath.empty() ? std::u16string() : Utf8ToWide(DocumentFileName(copy.DocumentPath));
        std::u16string text = u"Grafivo s'est arrêté sans enregistrer les modifications";
        text += name.empty() ? u" d'un nouveau document." : u" de «\u00A0" + name + u"\u00A0».";
        text += u" Les restaurer ?";
        MessageBoxLabels labels;
        labels.Yes = u"Restaurer";
        labels.No = u"Supprimer";
        labels.Cancel = u"Plus tard";
        const int answer = MessageBoxYesNoCancel(this, text, u"Récupération", labels);
        // The restored work takes the window's place: unsaved work there (a
        // document read from standard input) gets the save question first.
        if (answer == ANSWER_YES && !OfferToSave(QUESTION_BEFORE_OPEN)) {
            recovery_->ReleaseLeftCopy(copy);
            continue;
        }
        if (answer == ANSWER_YES && RestoreRecoveredDocument(copy.Bytes, copy.DocumentPath)) {
            restored = true;
            // The restored work lives in this session's copy from now on.
            recovery_->DeleteLeftCopy(copy);
        } else if (answer == ANSWER_NO) {
            recovery_->DeleteLeftCopy(copy);
        } else {
            recovery_->ReleaseLeftCopy(copy);
        }
    }
}
