// Controls on Qt widgets. Their signals become the handheld's
// notifications: a change of an edit's text runs OnChange, a user's choice
// in a combobox and a click on a check box reach the parent's OnCommand.
#include "platform/Controls.h"

#include "platform/PlatformInternal.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPainter>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QSyntaxHighlighter>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTimer>

#include <algorithm>

using platform::FromQString;
using platform::ToQString;

namespace {

QPlainTextEdit* AsMulti(const CWindow* w) { return qobject_cast<QPlainTextEdit*>(w->Impl()->widget.data()); }
QLineEdit* AsLine(const CWindow* w) { return qobject_cast<QLineEdit*>(w->Impl()->widget.data()); }
QComboBox* AsCombo(const CWindow* w) { return qobject_cast<QComboBox*>(w->Impl()->widget.data()); }
QCheckBox* AsCheck(const CWindow* w) { return qobject_cast<QCheckBox*>(w->Impl()->widget.data()); }

// Multi-line texts. Qt's document holds one kind of break between its
// blocks, while a field's text keeps each break as it was given: "\r\n",
// a lone "\r" or a lone "\n". Each block remembers in its user state the
// break that follows it. When blocks merge Qt keeps the later block's
// state, which is then still the break that follows; when a break is
// inserted, KeepBreaksAcrossInsertions moves the state to the last of the
// new blocks, and the inserted breaks are the field's own "\r\n" unless the
// program says otherwise. Block texts are read raw, so a no-break space
// stays one; a line separator (Shift+Return) inside a block reads as "\r\n".
//
// A line longer than kSoftLineLength is held as several blocks joined by
// soft breaks, which stand for no character of the field's text. Qt lays a
// block out whole, and wraps a long word in time that grows with the square
// of its length: a document's single line of a few megabytes would
// otherwise hold the program for minutes and take gigabytes of layout.
enum : int { BREAK_CRLF = 0, BREAK_CR = 1, BREAK_LF = 2, BREAK_SOFT = 3 };
constexpr std::size_t kSoftLineLength = 4096;

int BreakWidth(const QTextBlock& b)
{
    switch (b.userState()) {
    case BREAK_CR:
    case BREAK_LF:
        return 1;
    case BREAK_SOFT:
        return 0;
    default:
        return 2;
    }
}

QLatin1String BreakText(const QTextBlock& b)
{
    if (b.userState() == BREAK_CR)
        return QLatin1String("\r");
    if (b.userState() == BREAK_LF)
        return QLatin1String("\n");
    if (b.userState() == BREAK_SOFT)
        return QLatin1String("");
    return QLatin1String("\r\n");
}

// After a change of the document: blocks made by the change start after
// the block where it starts, and that block's break now follows the last.
void KeepBreaksAcrossInsertions(QTextDocument* doc, int from, int added)
{
    QTextBlock first = doc->findBlock(from);
    const QTextBlock last = doc->findBlock(from + added);
    if (!first.isValid() || !last.isValid() || first == last)
        return;
    const int kept = first.userState();
    for (QTextBlock b = first; b.isValid() && b != last; b = b.next())
        b.setUserState(BREAK_CRLF);
    QTextBlock(last).setUserState(kept);
}

// While a program's change of a multi-line text is under way, its change
// handling waits: it runs once the breaks are marked.
constexpr const char* kHoldChange = "grafivoHoldChange";

class HeldChange {
public:
    explicit HeldChange(QObject* field) : Field(field) { Field->setProperty(kHoldChange, true); }
    ~HeldChange() { Field->setProperty(kHoldChange, false); }
    HeldChange(const HeldChange&) = delete;
    HeldChange& operator=(const HeldChange&) = delete;

private:
    QObject* Field;
};

// A field text as Qt text with "\n" between blocks, and the kind of each
// block's break in order. A "\r\n" stays inside its block as a line
// separator (which reads back as "\r\n") while the block is shorter than
// kSoftLineLength: Qt keeps a layout for every block of a shown document,
// so a script of a million short lines would otherwise cost hundreds of
// megabytes more than its text. A block that reaches kSoftLineLength ends
// at its next break, or with a soft break within a line (never inside a
// surrogate pair).
QString SplitBreaks(const WideText& text, std::vector<int>& kinds)
{
    QString out;
    out.reserve(static_cast<qsizetype>(text.size() + text.size() / kSoftLineLength));
    const std::size_t n = text.size();
    std::size_t run = 0; // characters of the block so far
    const auto endBlock = [&](int kind) {
        kinds.push_back(kind);
        out.append(QLatin1Char('\n'));
        run = 0;
    };
    for (std::size_t i = 0; i < n; ++i) {
        const char16_t c = text[i];
        if (c == u'\r' && i + 1 < n && text[i + 1] == u'\n') {
            ++i;
            if (run + 1 < kSoftLineLength) {
                out.append(QChar(QChar::LineSeparator));
                ++run;
            } else {
                endBlock(BREAK_CRLF);
            }
        } else if (c == u'\r') {
            endBlock(BREAK_CR);
        } else if (c == u'\n') {
            endBlock(BREAK_LF);
        } else {
            if (run >= kSoftLineLength && !QChar::isLowSurrogate(c))
                endBlock(BREAK_SOFT);
            out.append(QChar(c));
            ++run;
        }
    }
    return out;
}

// Gives first and the blocks after it the kinds of the breaks that follow them.
void MarkBreaks(QTextBlock b, const std::vector<int>& kinds)
{
    for (int kind : kinds) {
        if (!b.isValid())
            break;
        b.setUserState(kind);
        b = b.next();
    }
}

// Walks a document's characters in order, as its raw text holds them (a
// paragraph separator where each block ends), beside the block each
// separator ends. For each it calls visit(position, field width, block);
// visit returns false to stop.
template <typename Visit>
void WalkFieldCharacters(const QTextDocument* doc, const QString& raw, Visit visit)
{
    QTextBlock b = doc->begin();
    for (qsizetype i = 0; i < raw.size(); ++i) {
        const char16_t u = raw[i].unicode();
        if (u == QChar::ParagraphSeparator) {
            if (!visit(i, BreakWidth(b), b))
                return;
            b = b.next();
        } else if (!visit(i, u == QChar::LineSeparator ? 2 : 1, QTextBlock())) {
            return;
        }
    }
}

// Block by block, so that a script of tens of megabytes is copied once, into
// the text given back, and not first into a whole raw copy of the document.
WideText ToFieldText(const QTextDocument* doc)
{
    WideText out;
    out.reserve(static_cast<std::size_t>(doc->characterCount() + doc->blockCount()));
    for (QTextBlock b = doc->begin(); b.isValid(); b = b.next()) {
        const QString text = b.text();
        for (const QChar c : text) {
            if (c.unicode() == QChar::LineSeparator)
                out.append(u"\r\n");
            else
                out.push_back(c.unicode());
        }
        if (b.next().isValid()) {
            const QLatin1String brk = BreakText(b);
            out.append(brk.data(), brk.data() + brk.size());
        }
    }
    return out;
}

int ToFieldPos(const QTextDocument* doc, int qtPos)
{
    const QString raw = doc->toRawText();
    const qsizetype end = std::clamp<qsizetype>(qtPos, 0, raw.size());
    int field = 0;
    WalkFieldCharacters(doc, raw, [&](qsizetype i, int width, const QTextBlock&) {
        if (i >= end)
            return false;
        field += width;
        return true;
    });
    return field;
}

// Inside a two-character break, or between the two characters a line
// separator stands for, counts as before it.
int FromFieldPos(const QTextDocument* doc, int fieldPos)
{
    const QString raw = doc->toRawText();
    if (fieldPos < 0)
        return static_cast<int>(raw.size());
    int field = 0;
    qsizetype found = raw.size();
    WalkFieldCharacters(doc, raw, [&](qsizetype i, int width, const QTextBlock&) {
        if (fieldPos < field + width) {
            found = i;
            return false;
        }
        field += width;
        return true;
    });
    return static_cast<int>(found);
}

// Colouring again reports the whole range as changed, though no character
// changed: while it runs, the field's change handling looks away.
constexpr const char* kColouring = "grafivoColouring";

// The colours of a multi-line field. Qt keeps them in the layouts of the
// blocks, beside the text; the text and the blocks' user states (their
// breaks) stay as they are. A string may run on over lines, so each block
// keeps the state its last line ends in: when that changes, the next block
// is coloured again.
class BlockEndState : public QTextBlockUserData {
public:
    int state = 0;
};

class FieldHighlighter : public QSyntaxHighlighter {
public:
    FieldHighlighter(QPlainTextEdit* field, LineColourer colourer)
        : QSyntaxHighlighter(static_cast<QObject*>(field->document())),
          field_(field),
          colourer_(std::move(colourer))
    {
        QTextDocument* doc = field->document();
        setDocument(doc);
        // Colouring inside the change itself (Qt's way) spoils the redo of
        // an undone edit: the changed blocks are coloured once it is over.
        disconnect(doc, SIGNAL(contentsChange(int, int, int)), this, nullptr);
        connect(doc, &QTextDocument::contentsChange, this, [this, doc](int from, int, int added) {
            if (field_->property(kColouring).toBool())
                return;
            const int first = doc->findBlock(from).blockNumber();
            const int last = doc->findBlock(from + added).blockNumber();
            QTimer::singleShot(0, this, [this, first, last] {
                for (int n = first; n <= last; ++n) {
                    const QTextBlock b = document() ? document()->findBlockByNumber(n) : QTextBlock();
                    if (!b.isValid())
                        break;
                    Recolour(b);
                }
            });
        });
    }

    // Colours every block now, or block and those after it that need it.
    void Recolour(const QTextBlock& block = QTextBlock())
    {
        const bool was = field_->property(kColouring).toBool();
        field_->setProperty(kColouring, true);
        if (block.isValid())
            rehighlightBlock(block);
        else
            rehighlight();
        field_->setProperty(kColouring, was);
    }

protected:
    void highlightBlock(const QString& text) override
    {
        const QTextBlock block = currentBlock();
        const QTextBlock previous = block.previous();
        int state = 0;
        if (previous.isValid())
            if (auto* d = static_cast<BlockEndState*>(previous.userData()))
                state = d->state;
        // A block holds several lines joined by line separators ("\r\n").
        qsizetype start = 0;
        while (start <= text.size()) {
            qsizetype stop = text.indexOf(QChar(QChar::LineSeparator), start);
            if (stop < 0)
                stop = text.size();
            line_.assign(reinterpret_cast<const char16_t*>(text.constData() + start),
                         static_cast<std::size_t>(stop - start));
            spans_.clear();
            state = colourer_(line_, state, spans_);
            for (const TextColourSpan& span : spans_) {
                QTextCharFormat f;
                f.setForeground(QColor(GetRed(span.colour), GetGreen(span.colour), GetBlue(span.colour)));
                setFormat(static_cast<int>(start) + span.start, span.length, f);
            }
            start = stop + 1;
        }
        auto* mine = static_cast<BlockEndState*>(currentBlockUserData());
        if (!mine) {
            mine = new BlockEndState;
            setCurrentBlockUserData(mine);
        } else if (mine->state == state) {
            return;
        }
        mine->state = state;
        // The block states belong to the breaks, so Qt's own carry-over is
        // not used: the next block is coloured again once this one is done.
        const int next = block.blockNumber() + 1;
        QTimer::singleShot(0, this, [this, next] {
            const QTextBlock b = document() ? document()->findBlockByNumber(next) : QTextBlock();
            if (b.isValid())
                Recolour(b);
        });
    }

private:
    QPlainTextEdit* field_;
    LineColourer colourer_;
    WideText line_;
    std::vector<TextColourSpan> spans_;
};

constexpr const char* kMarkedRange = "grafivoMarkedRange";

} // namespace

namespace platform {

QWidget* MakeControlWidget(WindowImpl* impl, int kind, QWidget* parent)
{
    CWindow* self = impl->self;
    switch (kind) {
    case KIND_EDIT:
        if (impl->style & EDIT_MULTILINE) {
            auto* e = new QPlainTextEdit(parent);
            e->setTabChangesFocus(false);
            e->setLineWrapMode(QPlainTextEdit::WidgetWidth);
            e->setReadOnly((impl->style & EDIT_READ_ONLY) != 0);
            e->setFrameShape(QFrame::Box);
            e->setLineWidth(1);
            e->document()->setDocumentMargin(1);
            QTextDocument* doc = e->document();
            QObject::connect(doc, &QTextDocument::contentsChange, e, [doc, e](int from, int, int added) {
                if (!e->property(kColouring).toBool())
                    KeepBreaksAcrossInsertions(doc, from, added);
            });
            QObject::connect(e, &QPlainTextEdit::textChanged, e, [self, e] {
                if (!e->property(kHoldChange).toBool() && !e->property(kColouring).toBool())
                    static_cast<CEditField*>(self)->OnChange();
            });
            return e;
        } else {
            auto* e = new QLineEdit(parent);
            e->setReadOnly((impl->style & EDIT_READ_ONLY) != 0);
            e->setTextMargins(0, 0, 0, 0);
            e->setContentsMargins(0, 0, 0, 0);
            QObject::connect(e, &QLineEdit::textChanged, e, [self] { static_cast<CEditField*>(self)->OnChange(); });
            return e;
        }
    case KIND_COMBO: {
        auto* c = new QComboBox(parent);
        c->setEditable(true);
        c->setInsertPolicy(QComboBox::NoInsert);
        c->setCompleter(nullptr);
        c->setDuplicatesEnabled(true);
        QObject::connect(c, &QComboBox::activated, c, [self](int) {
            if (CWindow* p = self->GetParent())
                platform::RouteCommand(p, self->GetId(), NOTIFY_SELCHANGE);
        });
        return c;
    }
    case KIND_CHECK: {
        auto* b = new QCheckBox(parent);
        QObject::connect(b, &QCheckBox::clicked, b, [self](bool) {
            if (CWindow* p = self->GetParent())
                platform::RouteCommand(p, self->GetId(), NOTIFY_CLICKED);
        });
        return b;
    }
    default:
        return nullptr;
    }
}

} // namespace platform

// --- CEditField ----------------------------------------------------------------

bool CEditField::Create(CWindow* parent, const Rect& rect, int id, unsigned style)
{
    return CreateOn(parent, rect, id, style, platform::KIND_EDIT);
}

void CEditField::SetWindowText(const WideText& text)
{
    if (QPlainTextEdit* e = AsMulti(this)) {
        {
            // The copies go before the change handling reads the text back:
            // a script can be tens of megabytes.
            std::vector<int> kinds;
            const QString plain = SplitBreaks(text, kinds);
            const HeldChange quiet(e);
            e->setPlainText(plain);
            MarkBreaks(e->document()->begin(), kinds);
        }
        OnChange();
    } else if (QLineEdit* l = AsLine(this)) {
        l->setText(ToQString(text));
    }
}

WideText CEditField::GetWindowText() const
{
    if (QPlainTextEdit* e = AsMulti(this))
        return ToFieldText(e->document());
    if (QLineEdit* l = AsLine(this))
        return FromQString(l->text());
    return {};
}

int CEditField::GetTextLength() const { return static_cast<int>(GetWindowText().size()); }

void CEditField::SetSelection(int start, int end)
{
    if (QPlainTextEdit* e = AsMulti(this)) {
        const int s = FromFieldPos(e->document(), start);
        const int t = FromFieldPos(e->document(), end);
        QTextCursor c = e->textCursor();
        c.setPosition(s);
        c.setPosition(t, QTextCursor::KeepAnchor);
        e->setTextCursor(c);
    } else if (QLineEdit* l = AsLine(this)) {
        const int len = static_cast<int>(l->text().size());
        const int s = start < 0 ? len : std::min(start, len);
        const int t = end < 0 ? len : std::min(end, len);
        l->setSelection(s, t - s);
        if (s == t)
            l->setCursorPosition(s);
    }
}

void CEditField::GetSelection(int& start, int& end) const
{
    start = end = 0;
    if (QPlainTextEdit* e = AsMulti(this)) {
        const QTextCursor c = e->textCursor();
        start = ToFieldPos(e->document(), c.selectionStart());
        end = ToFieldPos(e->document(), c.selectionEnd());
    } else if (QLineEdit* l = AsLine(this)) {
        if (l->hasSelectedText()) {
            start = static_cast<int>(l->selectionStart());
            end = start + static_cast<int>(l->selectedText().size());
        } else {
            start = end = l->cursorPosition();
        }
    }
}

void CEditField::ReplaceSelection(const WideText& text)
{
    if (QPlainTextEdit* e = AsMulti(this)) {
        std::vector<int> kinds;
        const QString plain = SplitBreaks(text, kinds);
        QTextCursor c = e->textCursor();
        {
            const HeldChange quiet(e);
            const QTextBlock first = e->document()->findBlock(c.selectionStart());
            c.insertText(plain);
            MarkBreaks(first, kinds);
            e->setTextCursor(c);
        }
        OnChange();
    } else if (QLineEdit* l = AsLine(this)) {
        l->insert(ToQString(text));
    }
}

void CEditField::ScrollCaret()
{
    if (QPlainTextEdit* e = AsMulti(this))
        e->ensureCursorVisible();
}

void CEditField::SetLineColourer(LineColourer colourer)
{
    QPlainTextEdit* e = AsMulti(this);
    if (!e)
        return;
    QTextDocument* doc = e->document();
    delete doc->findChild<FieldHighlighter*>(QString(), Qt::FindDirectChildrenOnly);
    if (!colourer)
        return;
    auto* h = new FieldHighlighter(e, std::move(colourer));
    h->Recolour();
}

COLORREF CEditField::ShownColourAt(int position) const
{
    QPlainTextEdit* e = AsMulti(this);
    if (!e || position < 0 || position >= GetTextLength())
        return COLOR_INVALID;
    const int at = FromFieldPos(e->document(), position);
    const QTextBlock b = e->document()->findBlock(at);
    if (!b.isValid() || !b.layout())
        return COLOR_INVALID;
    const int inBlock = at - b.position();
    for (const QTextLayout::FormatRange& r : b.layout()->formats())
        if (inBlock >= r.start && inBlock < r.start + r.length && r.format.hasProperty(QTextFormat::ForegroundBrush)) {
            const QColor c = r.format.foreground().color();
            return RGB(c.red(), c.green(), c.blue());
        }
    return COLOR_INVALID;
}

void CEditField::SetMarkedRange(int start, int end)
{
    QPlainTextEdit* e = AsMulti(this);
    if (!e)
        return;
    QList<QTextEdit::ExtraSelection> marks;
    if (start >= 0) {
        QTextEdit::ExtraSelection mark;
        mark.cursor = QTextCursor(e->document());
        mark.cursor.setPosition(FromFieldPos(e->document(), start));
        mark.cursor.setPosition(FromFieldPos(e->document(), std::max(start, end)), QTextCursor::KeepAnchor);
        mark.format.setUnderlineStyle(QTextCharFormat::WaveUnderline);
        mark.format.setUnderlineColor(QColor(220, 0, 0));
        mark.format.setBackground(QColor(255, 200, 200));
        mark.format.setProperty(QTextFormat::UserProperty, kMarkedRange);
        marks.append(mark);
    }
    e->setExtraSelections(marks);
}

bool CEditField::GetMarkedRange(int& start, int& end) const
{
    start = end = -1;
    QPlainTextEdit* e = AsMulti(this);
    if (!e)
        return false;
    for (const QTextEdit::ExtraSelection& mark : e->extraSelections()) {
        if (mark.format.property(QTextFormat::UserProperty).toString() != QLatin1String(kMarkedRange))
            continue;
        start = ToFieldPos(e->document(), mark.cursor.selectionStart());
        end = ToFieldPos(e->document(), mark.cursor.selectionEnd());
        return true;
    }
    return false;
}

void CEditField::OnChange()
{
    if (CWindow* p = GetParent())
        platform::RouteCommand(p, GetId(), NOTIFY_CHANGE);
}

void CEditField::OnPaint(CDeviceContext&) {}

// --- CComboBox ---------------------------------------------------------------------

bool CComboBox::Create(CWindow* parent, const Rect& rect, int id, unsigned style)
{
    return CreateOn(parent, rect, id, style, platform::KIND_COMBO);
}

int CComboBox::AddString(const WideText& text)
{
    QComboBox* c = AsCombo(this);
    if (!c)
        return -1;
    const QString s = ToQString(text);
    int index = 0;
    // After every entry that sorts before or equal, so equal names keep their order.
    while (index < c->count() && QString::compare(c->itemText(index), s, Qt::CaseInsensitive) <= 0)
        ++index;
    const QString edit = c->currentText();
    const int current = c->currentIndex();
    c->insertItem(index, s);
    if (current < 0)
        c->setEditText(edit);
    return index;
}

void CComboBox::AddStrings(const std::vector<WideText>& texts)
{
    QComboBox* c = AsCombo(this);
    if (!c)
        return;
    if (c->count() > 0) {
        for (const WideText& t : texts)
            AddString(t);
        return;
    }
    // Into an empty list, one AddString after another keeps the list sorted
    // and equal texts in the order they came: a stable sort.
    QStringList sorted;
    sorted.reserve(static_cast<qsizetype>(texts.size()));
    for (const WideText& t : texts)
        sorted.append(ToQString(t));
    std::stable_sort(sorted.begin(), sorted.end(), [](const QString& a, const QString& b) {
        return QString::compare(a, b, Qt::CaseInsensitive) < 0;
    });
    const QString edit = c->currentText();
    c->addItems(sorted);
    c->setEditText(edit);
}

int CComboBox::InsertString(int index, const WideText& text)
{
    QComboBox* c = AsCombo(this);
    if (!c)
        return -1;
    if (index < 0)
        index = c->count();
    if (index > c->count())
        return -1;
    const QString edit = c->currentText();
    const int current = c->currentIndex();
    c->insertItem(index, ToQString(text));
    if (current < 0)
        c->setEditText(edit);
    return index;
}

int CComboBox::DeleteString(int index)
{
    QComboBox* c = AsCombo(this);
    if (!c || index < 0 || index >= c->count())
        return -1;
    const QString edit = c->currentText();
    c->removeItem(index);
    c->setEditText(edit); // deleting an entry leaves the edit text as it was
    return c->count();
}

void CComboBox::ResetContent()
{
    if (QComboBox* c = AsCombo(this)) {
        c->clear();
        c->setEditText(QString());
    }
}

int CComboBox::GetCount() const
{
    QComboBox* c = AsCombo(this);
    return c ? c->count() : 0;
}

WideText CComboBox::GetItemText(int index) const
{
    QComboBox* c = AsCombo(this);
    if (!c || index < 0 || index >= c->count())
        return {};
    return FromQString(c->itemText(index));
}

int CComboBox::FindString(int startAfter, const WideText& prefix) const
{
    QComboBox* c = AsCombo(this);
    if (!c)
        return -1;
    const int n = c->count();
    if (n == 0)
        return -1;
    const QString p = ToQString(prefix);
    const int first = (startAfter < 0 || startAfter >= n) ? 0 : startAfter + 1;
    for (int k = 0; k < n; ++k) {
        const int i = (first + k) % n;
        if (c->itemText(i).startsWith(p, Qt::CaseInsensitive))
            return i;
    }
    return -1;
}

int CComboBox::SetCurSel(int index)
{
    QComboBox* c = AsCombo(this);
    if (!c)
        return -1;
    if (index < 0 || index >= c->count()) {
        c->setCurrentIndex(-1);
        c->setEditText(QString());
        return -1;
    }
    c->setCurrentIndex(index);
    c->setEditText(c->itemText(index));
    return index;
}

int CComboBox::GetCurSel() const
{
    QComboBox* c = AsCombo(this);
    if (!c)
        return -1;
    const int i = c->currentIndex();
    // An edit text that no longer matches its entry means nothing is selected.
    if (i >= 0 && c->currentText() != c->itemText(i))
        return -1;
    return i;
}

void CComboBox::SetWindowText(const WideText& text)
{
    if (QComboBox* c = AsCombo(this))
        c->setEditText(ToQString(text));
}

WideText CComboBox::GetWindowText() const
{
    QComboBox* c = AsCombo(this);
    return c ? FromQString(c->currentText()) : WideText{};
}

void CComboBox::OnPaint(CDeviceContext&) {}

// --- CCheckBox -------------------------------------------------------------------

bool CCheckBox::Create(CWindow* parent, const Rect& rect, int id, unsigned style)
{
    return CreateOn(parent, rect, id, style, platform::KIND_CHECK);
}

void CCheckBox::SetCheck(bool checked)
{
    if (QCheckBox* b = AsCheck(this))
        b->setChecked(checked);
}

bool CCheckBox::GetCheck() const
{
    QCheckBox* b = AsCheck(this);
    return b && b->isChecked();
}

void CCheckBox::SetWindowText(const WideText& text)
{
    if (QCheckBox* b = AsCheck(this))
        b->setText(ToQString(text));
}

WideText CCheckBox::GetWindowText() const
{
    QCheckBox* b = AsCheck(this);
    return b ? FromQString(b->text()) : WideText{};
}

void CCheckBox::OnPaint(CDeviceContext&) {}

// --- statics ---------------------------------------------------------------------

bool CStaticControl::Create(CWindow* parent, const Rect& rect, int id, unsigned style)
{
    return CreateOn(parent, rect, id, style, platform::KIND_STATIC);
}

void CStaticControl::SetWindowText(const WideText& text)
{
    m_text = text;
    Invalidate(true);
}

WideText CStaticControl::GetWindowText() const { return m_text; }

void CStaticControl::OnPaint(CDeviceContext& dc)
{
    if (m_text.empty())
        return;
    const CFont old = dc.SelectFont(CFont(u"Arial", 13, 400));
    const int oldMode = dc.SetBkMode(BK_TRANSPARENT);
    const COLORREF oldColour = dc.SetTextColor(IsEnabled() ? GetDialogTextColor() : RGB(128, 128, 128));
    Rect r = GetClientRect();
    dc.DrawText(m_text, r, TEXT_LEFT);
    dc.SetTextColor(oldColour);
    dc.SetBkMode(oldMode);
    dc.SelectFont(old);
}

void CStaticControl::OnPenDown(Point, unsigned)
{
    if ((Impl()->style & STYLE_NOTIFY) && GetParent())
        platform::RouteCommand(GetParent(), GetId(), NOTIFY_CLICKED);
}

void CPictureControl::SetPicture(const CPixelImage& picture)
{
    m_picture = picture;
    Invalidate(true);
}

void CPictureControl::OnPaint(CDeviceContext& dc)
{
    if (m_picture.IsEmpty() || !dc.IsValid())
        return;
    const Rect clip = dc.GetClipBox();
    const int w = std::min(m_picture.Width(), clip.right);
    const int h = std::min(m_picture.Height(), clip.bottom);
    for (int y = std::max(0, clip.top); y < h; ++y)
        for (int x = std::max(0, clip.left); x < w; ++x)
            dc.SetPixel(x, y, m_picture.GetPixel(x, y));
}
