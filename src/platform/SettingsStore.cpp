/*
 * Keeps text values in one shared QSettings object, opened on first use at a path built from the
 * folder last set. Each read or write enters a group for the section, handles one key and leaves
 * the group again, so calls do not nest groups. Writes are flushed at once and bracketed by the
 * optional guard. Changing the folder closes the object, and the next call opens the new file.
 */
#include "platform/SettingsStore.h"

#include "platform/PlatformInternal.h"

#include <QSettings>
#include <QStandardPaths>
#include <QStringList>
#include <QVariant>

#include <memory>

namespace {

QString g_folder; // empty: the desktop's configuration folder
CSettingsStore::WriteGuard g_guard = nullptr;

// The guard's hold over one write.
class Guarded {
public:
    Guarded()
    {
        if (g_guard)
            g_guard(true);
    }
    ~Guarded()
    {
        if (g_guard)
            g_guard(false);
    }
    // Not copyable, so that each Guard(true) is matched by exactly one Guard(false).
    Guarded(const Guarded&) = delete;
    Guarded& operator=(const Guarded&) = delete;
};

// folder/Grafivo/Grafivo.conf, organisation and application "Grafivo".
QString StorePath()
{
    QString folder = g_folder;
    if (folder.isEmpty())
        folder = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
    return folder + QStringLiteral("/Grafivo/Grafivo.conf");
}

std::unique_ptr<QSettings>& Store()
{
    static std::unique_ptr<QSettings> store;
    if (!store)
        store = std::make_unique<QSettings>(StorePath(), QSettings::IniFormat);
    return store;
}

// Section and key as the INI file spells them; "/" would open a sub-group.
QString Part(const WideText& text)
{
    QString s = platform::ToQString(text);
    // The names "a/b", "a\b" and "a_b" therefore all address the same entry.
    s.replace(QLatin1Char('/'), QLatin1Char('_'));
    s.replace(QLatin1Char('\\'), QLatin1Char('_'));
    return s;
}

} // namespace

namespace CSettingsStore {

WideText ReadText(const WideText& section, const WideText& key, const WideText& defaultValue)
{
    QSettings& s = *Store();
    s.beginGroup(Part(section));
    const QVariant v = s.value(Part(key));
    s.endGroup();
    if (!v.isValid())
        return defaultValue;
    if (v.typeId() == QMetaType::QStringList)
        return platform::FromQString(v.toStringList().join(QLatin1Char(',')));
    if (!v.canConvert<QString>())
        return defaultValue;
    return platform::FromQString(v.toString());
}

WideText ReadText(std::string_view section, std::string_view key, std::string_view defaultValue)
{
    return ReadText(WidenText(section), WidenText(key), WidenText(defaultValue));
}

bool WriteText(const WideText& section, const WideText& key, const WideText& value)
{
    // Lives until the function returns, so it also covers sync(), the step that writes the file.
    const Guarded guarded;
    QSettings& s = *Store();
    s.beginGroup(Part(section));
    s.setValue(Part(key), platform::ToQString(value));
    s.endGroup();
    s.sync();
    return s.status() == QSettings::NoError && s.isWritable();
}

bool WriteText(std::string_view section, std::string_view key, std::string_view value)
{
    return WriteText(WidenText(section), WidenText(key), WidenText(value));
}

void SetFolder(const std::string& folderUtf8)
{
    {
        // The old store is flushed and closed before g_folder changes; closing may write too, so
        // reset() stays inside the guard.
        const Guarded guarded;
        Store()->sync();
        Store().reset();
    }
    g_folder = QString::fromStdString(folderUtf8);
}

void SetWriteGuard(WriteGuard guard) { g_guard = guard; }

std::string FilePath() { return Store()->fileName().toStdString(); }

} // namespace CSettingsStore
