// The settings key on QSettings("Tarnwick", "Wfold 1.0"): the per-user registry key on Windows, an
// INI file under the user's config folder elsewhere.
#pragma once

#include "persistence/settings_store.h"

namespace wfold {

RegistryKeyFactory QSettingsKeyFactory();

}  // namespace wfold
