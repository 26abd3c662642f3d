// The settings key on QSettings: the per-user registry key on Windows, an INI file under the
// user's config folder elsewhere (~/.config/Tarnwick/Wfold 1.0.conf for the key path
// "Software\Tarnwick\Wfold 1.0").
//
// Texts cross this boundary as Windows-1252 bytes and are stored as ordinary strings. In the INI
// file an unquoted value with a comma reads back as a list; such a value is still a text, and
// ReadString gives it as written. A value that holds anything else than a text (a number or a
// byte array stored by another tool, a multi-string on the registry) makes ReadString throw.
// A file name (ReadFileName, WriteFileName) is stored as its Unicode text, every character kept.
//
// The key is the user's own: QSettings' fall-backs to the organisation-wide and system-wide
// stores are off. A file that Qt cannot parse on reading is no failure of writing: it is written
// afresh, and only a value that does not reach the store makes WriteString throw.
#pragma once

#include "persistence/settings_store.h"

namespace wfold {

// Keys over QSettings(organisation, application), both taken from the key path
// "Software\<organisation>\<application>".
RegistryKeyFactory QSettingsKeyFactory();

}  // namespace wfold
