// The bottom menu bar: drop-down buttons built from the bar's menu each time
// they open (so check marks always show the menu's state), then the tool
// buttons.
#include "platform/MenuBar.h"

#include "platform/Dialog.h"
#include "platform/MenuInternal.h"
#include "platform/PlatformInternal.h"

#include "platform/Keys.h"

#include <QHBoxLayout>
#include <QKeySequence>
#include <QIcon>
#include <QMenu>
#include <QPixmap>
#include <QToolButton>

#include <vector>

namespace {

struct Shortcut {
    int key;        // virtual key
    unsigned flags; // PEN_FLAG_CTRL, PEN_FLAG_SHIFT
    bool alt;
    int command;
};

struct ToolButton {
    int id;
    bool enabled;
    QPointer<QToolButton> button;
    QImage picture; // at the logical size; shown enlarged by the scale
};

} // namespace

struct MenuBarImpl {
    uint64_t ownerSerial = 0;
    int id = 0;
    QPointer<QWidget> widget;
    QHBoxLayout* layout = nullptr;
    CMenu menu;
    std::vector<std::pair<CMenu*, QPointer<QToolButton>>> dropDowns;
    std::vector<ToolButton> tools;
    std::vector<Shortcut> shortcuts;
    bool toolsStarted = false;

    CWindow* Owner() const
    {
        WindowImpl* w = WindowImpl::FromSerial(ownerSerial);
        return w ? w->self : nullptr;
    }
};

namespace {

constexpr int kIconSide = 16;

void Fill(QMenu* qm, CMenu& menu, uint64_t ownerSerial)
{
    qm->clear();
    for (MenuItem& item : menu.Impl()->items) {
        if (item.separator) {
            qm->addSeparator();
        } else if (item.popup) {
            QMenu* sub = qm->addMenu(platform::ToQString(item.text));
            Fill(sub, *item.popup, ownerSerial);
        } else {
            // The text after a tab is drawn as the item's keys; nothing is
            // bound to them here, the bar dispatches its shortcuts itself.
            QString text = platform::ToQString(item.text);
            if (!item.shortcut.empty())
                text += QLatin1Char('\t') + platform::ToQString(item.shortcut);
            QAction* a = qm->addAction(text);
            a->setCheckable(item.checked);
            a->setChecked(item.checked);
            a->setEnabled(item.enabled);
            const int id = item.id;
            QObject::connect(a, &QAction::triggered, a, [ownerSerial, id] {
                // After the menu has closed, as a message of its own.
                if (WindowImpl* w = WindowImpl::FromSerial(ownerSerial))
                    w->self->PostCommand(id, 0);
            });
        }
    }
}

void AddDropDown(CMenuBar* bar, CMenu* popup, const WideText& text)
{
    MenuBarImpl* impl = bar->Impl();
    if (!impl->widget)
        return;
    auto* button = new QToolButton(impl->widget);
    button->setText(platform::ToQString(text));
    button->setPopupMode(QToolButton::InstantPopup);
    button->setToolButtonStyle(Qt::ToolButtonTextOnly);
    button->setAutoRaise(true);
    auto* qm = new QMenu(button);
    const uint64_t serial = impl->ownerSerial;
    QObject::connect(qm, &QMenu::aboutToShow, qm, [qm, popup, serial] {
        // At large fonts the style draws an item's text in a box narrower
        // than the width the menu asked for (by up to a line height) and
        // elides it; a line height more keeps every text whole. The menu
        // lays its items out when they are added, so it is filled once to
        // measure and once more at the wider width.
        qm->setMinimumWidth(0);
        Fill(qm, *popup, serial);
        qm->setMinimumWidth(qm->sizeHint().width() + qm->fontMetrics().height());
        Fill(qm, *popup, serial);
    });
    button->setMenu(qm);
    // Drop-down buttons come before the tool buttons.
    int index = static_cast<int>(impl->dropDowns.size());
    impl->layout->insertWidget(index, button);
    impl->dropDowns.emplace_back(popup, QPointer<QToolButton>(button));
    button->show();
}

QImage IconImageFrom(const CPixelImage& picture)
{
    QImage img = picture.Impl()->image.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < img.height(); ++y) {
        auto* row = reinterpret_cast<uint32_t*>(img.scanLine(y));
        for (int x = 0; x < img.width(); ++x)
            if ((row[x] & 0x00FFFFFFu) == 0x00FFFFFFu)
                row[x] = 0; // white shows the bar through
    }
    return img;
}

// An icon never grows past its pixmap, so the picture is enlarged here, by
// whole pixels like every drawn window.
QIcon IconAtScale(const QImage& picture, int scale)
{
    if (picture.isNull())
        return QIcon();
    return QIcon(
        QPixmap::fromImage(picture.scaled(picture.size() * scale, Qt::IgnoreAspectRatio, Qt::FastTransformation)));
}

void ApplyScale(MenuBarImpl* impl)
{
    const int s = platform::Scale();
    QFont f = platform::ControlFont();
    for (auto& [menu, button] : impl->dropDowns)
        if (button)
            button->setFont(f);
    for (ToolButton& t : impl->tools) {
        if (!t.button)
            continue;
        t.button->setIconSize(QSize(kIconSide * s, kIconSide * s));
        t.button->setIcon(IconAtScale(t.picture, s));
    }
    if (impl->layout)
        impl->layout->setSpacing(2 * s);
}

} // namespace

// Called by the frame when it lays out its children.
void PlaceMenuBar(CMenuBar* bar, int x, int y, int w, int h)
{
    if (!bar || !bar->Impl()->widget)
        return;
    ApplyScale(bar->Impl());
    bar->Impl()->widget->setGeometry(x, y, w, h);
}

CMenuBar::CMenuBar() : m_impl(std::make_unique<MenuBarImpl>()) {}

CMenuBar::~CMenuBar()
{
    if (WindowImpl* w = WindowImpl::FromSerial(m_impl->ownerSerial)) {
        if (w->menuBar == this) {
            w->menuBar = nullptr;
            w->menuBarHeight = 0;
            w->ApplyGeometry();
        }
    }
    if (m_impl->widget)
        m_impl->widget->deleteLater();
}

bool CMenuBar::Create(CDialog& owner, int id)
{
    WindowImpl* w = owner.Impl();
    if (m_impl->widget || !w->frame || !w->topLevel || w->menuBar)
        return false;
    m_impl->ownerSerial = w->serial;
    m_impl->id = id;
    m_impl->widget = new QWidget(w->frame);
    m_impl->widget->setProperty(platform::kMenuBarProperty, true);
    m_impl->widget->setAutoFillBackground(true);
    QPalette pal = m_impl->widget->palette();
    pal.setColor(QPalette::Window, platform::ToQColor(COLOR_BUTTON_FACE));
    m_impl->widget->setPalette(pal);
    m_impl->layout = new QHBoxLayout(m_impl->widget);
    m_impl->layout->setContentsMargins(0, 0, 0, 0);
    m_impl->layout->addStretch(1);
    m_impl->menu.Impl()->bar = this;
    m_impl->menu.Impl()->onPopupAdded = &AddDropDown;
    w->menuBar = this;
    w->menuBarHeight = MENU_BAR_HEIGHT;
    w->ApplyGeometry();
    m_impl->widget->show();
    return true;
}

bool CMenuBar::IsCreated() const { return m_impl->widget != nullptr; }

CMenu& CMenuBar::GetMenu() { return m_impl->menu; }

bool CMenuBar::AddToolButton(int id, const CPixelImage& picture, const WideText& tip)
{
    if (!m_impl->widget)
        return false;
    auto* button = new QToolButton(m_impl->widget);
    button->setAutoRaise(true);
    if (!tip.empty())
        button->setToolTip(platform::ToQString(tip));
    const uint64_t serial = m_impl->ownerSerial;
    QObject::connect(button, &QToolButton::clicked, button, [serial, id] {
        if (WindowImpl* w = WindowImpl::FromSerial(serial))
            w->self->PostCommand(id, 0);
    });
    m_impl->layout->addWidget(button);
    m_impl->tools.push_back(
        ToolButton{id, true, QPointer<QToolButton>(button), picture.IsEmpty() ? QImage() : IconImageFrom(picture)});
    ApplyScale(m_impl.get());
    button->show();
    return true;
}

void CMenuBar::AddToolSeparator()
{
    if (m_impl->layout)
        m_impl->layout->addSpacing(6 * platform::Scale());
}

int CMenuBar::GetToolButtonCount() const { return static_cast<int>(m_impl->tools.size()); }

bool CMenuBar::Trigger(int id)
{
    CWindow* owner = m_impl->Owner();
    if (!owner)
        return false;
    bool found = false;
    for (const ToolButton& t : m_impl->tools)
        if (t.id == id && t.enabled)
            found = true;
    if (!found && m_impl->menu.HasItem(id) && m_impl->menu.IsItemEnabled(id))
        found = true;
    if (!found)
        return false;
    platform::RouteCommand(owner, id, 0);
    return true;
}

bool CMenuBar::AddShortcut(const WideText& keys, int command, int shownBeside)
{
    const QKeySequence sequence = QKeySequence::fromString(platform::ToQString(keys), QKeySequence::PortableText);
    if (sequence.count() != 1)
        return false;
    const QKeyCombination combination = sequence[0];
    const int vk = platform::VirtualKeyFromQt(combination.key());
    if (vk == KEY_NONE)
        return false;
    const Qt::KeyboardModifiers m = combination.keyboardModifiers();
    unsigned flags = 0;
    if (m & Qt::ControlModifier)
        flags |= PEN_FLAG_CTRL;
    if (m & Qt::ShiftModifier)
        flags |= PEN_FLAG_SHIFT;
    m_impl->shortcuts.push_back(Shortcut{vk, flags, (m & Qt::AltModifier) != 0, command});
    if (shownBeside != 0)
        m_impl->menu.SetItemShortcutText(shownBeside,
                                         platform::FromQString(sequence.toString(QKeySequence::NativeText)));
    return true;
}

bool CMenuBar::DispatchShortcut(const Message& msg)
{
    if (msg.type != MSG_KEY_DOWN || msg.repeat)
        return false;
    CWindow* owner = m_impl->Owner();
    if (!owner)
        return false;
    const unsigned flags = msg.flags & (PEN_FLAG_CTRL | PEN_FLAG_SHIFT);
    for (const Shortcut& s : m_impl->shortcuts) {
        if (s.key != msg.key || s.flags != flags || s.alt != IsKeyDown(KEY_MENU))
            continue;
        if (m_impl->menu.HasItem(s.command) && !m_impl->menu.IsItemEnabled(s.command))
            return true; // the key is the shortcut's, its entry is off
        owner->PostCommand(s.command, 0);
        return true;
    }
    return false;
}

namespace {

QToolButton* DropDownOf(const MenuBarImpl& impl, int popupId)
{
    for (const MenuItem& item : impl.menu.Impl()->items)
        if (item.popup && item.id == popupId)
            for (const auto& [menu, button] : impl.dropDowns)
                if (menu == item.popup.get())
                    return button.data();
    return nullptr;
}

} // namespace

bool CMenuBar::SetDropDownToolTip(int popupId, const WideText& tip)
{
    QToolButton* button = DropDownOf(*m_impl, popupId);
    if (!button)
        return false;
    button->setToolTip(platform::ToQString(tip));
    return true;
}

WideText CMenuBar::GetDropDownToolTip(int popupId) const
{
    QToolButton* button = DropDownOf(*m_impl, popupId);
    return button ? platform::FromQString(button->toolTip()) : WideText{};
}
