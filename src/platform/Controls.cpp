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
#include <QTextBlock>
#include <QTextCursor>

#include <algorithm>

using platform::FromQString;
using platform::ToQString;

namespace {

QPlainTextEdit* AsMulti(const CWindow* w) { return qobject_cast<QPlainTextEdit*>(w->Impl()->widget.data()); }
QLineEdit* AsLine(const CWindow* w) { return qobject_cast<QLineEdit*>(w->Impl()->widget.data()); }
QComboBox* AsCombo(const CWindow* w) { return qobject_cast<QComboBox*>(w->Impl()->widget.data()); }
QCheckBox* AsCheck(const CWindow* w) { return qobject_cast<QCheckBox*>(w->Impl()->widget.data()); }

// Multi-line texts: Qt keeps "\n", the field reports "\r\n".
QString ToFieldText(const QString& plain)
{
    QString out = plain;
    out.replace(QLatin1Char('\n'), QLatin1String("\r\n"));
    return out;
}

QString FromFieldText(const QString& text)
{
    QString out = text;
    out.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    out.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return out;
}

int ToFieldPos(const QString& plain, int qtPos)
{
    qtPos = std::clamp(qtPos, 0, static_cast<int>(plain.size()));
    int breaks = 0;
    for (int i = 0; i < qtPos; ++i)
        if (plain[i] == QLatin1Char('\n'))
            ++breaks;
    return qtPos + breaks;
}

int FromFieldPos(const QString& plain, int fieldPos)
{
    if (fieldPos < 0)
        return static_cast<int>(plain.size());
    int field = 0;
    for (int i = 0; i < plain.size(); ++i) {
        const int width = plain[i] == QLatin1Char('\n') ? 2 : 1;
        if (fieldPos < field + width)
            return i; // inside "\r\n" counts as before the "\n"
        field += width;
    }
    return static_cast<int>(plain.size());
}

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
            QObject::connect(e, &QPlainTextEdit::textChanged, e,
                             [self] { static_cast<CEditField*>(self)->OnChange(); });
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
    if (QPlainTextEdit* e = AsMulti(this))
        e->setPlainText(FromFieldText(ToQString(text)));
    else if (QLineEdit* l = AsLine(this))
        l->setText(ToQString(text));
}

WideText CEditField::GetWindowText() const
{
    if (QPlainTextEdit* e = AsMulti(this))
        return FromQString(ToFieldText(e->toPlainText()));
    if (QLineEdit* l = AsLine(this))
        return FromQString(l->text());
    return {};
}

int CEditField::GetTextLength() const { return static_cast<int>(GetWindowText().size()); }

void CEditField::SetSelection(int start, int end)
{
    if (QPlainTextEdit* e = AsMulti(this)) {
        const QString plain = e->toPlainText();
        const int s = FromFieldPos(plain, start);
        const int t = FromFieldPos(plain, end);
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
        const QString plain = e->toPlainText();
        const QTextCursor c = e->textCursor();
        start = ToFieldPos(plain, c.selectionStart());
        end = ToFieldPos(plain, c.selectionEnd());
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
        QTextCursor c = e->textCursor();
        c.insertText(FromFieldText(ToQString(text)));
        e->setTextCursor(c);
    } else if (QLineEdit* l = AsLine(this)) {
        l->insert(ToQString(text));
    }
}

void CEditField::ScrollCaret()
{
    if (QPlainTextEdit* e = AsMulti(this))
        e->ensureCursorVisible();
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
