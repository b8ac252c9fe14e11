// CSettingsStore: the per-user store of text values by section and key,
// in INI format under organisation and application "Grafivo"
// ($XDG_CONFIG_HOME/Grafivo/Grafivo.conf). Every value is text.
#pragma once

#include "platform/PlatformTypes.h"

namespace CSettingsStore {

// The value, or defaultValue when the section or key is missing. A stored
// list ("1,5" read as two items) comes back as its text joined by ",".
WideText ReadText(const WideText& section, const WideText& key, const WideText& defaultValue);
WideText ReadText(std::string_view section, std::string_view key, std::string_view defaultValue);
// Writes at once (the file is flushed); false when the store cannot be written.
bool WriteText(const WideText& section, const WideText& key, const WideText& value);
bool WriteText(std::string_view section, std::string_view key, std::string_view value);

// Points the store at another folder: the file becomes
// folder/Grafivo/Grafivo.conf. Tests use a temporary folder so that they
// never touch the user's settings.
void SetFolder(const std::string& folderUtf8);
// Full path of the file in use.
std::string FilePath();

// A process that may remove the settings folder from another thread (a
// tool's watchdog ending it) keeps the store's writes, which make the
// folder again when it is missing, apart from that removal: Guard(true)
// before each write, Guard(false) after. nullptr: none.
using WriteGuard = void (*)(bool begin);
void SetWriteGuard(WriteGuard guard);

} // namespace CSettingsStore
