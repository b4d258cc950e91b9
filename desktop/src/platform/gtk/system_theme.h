#pragma once

#include "platform.h"

namespace fenmor::gtk {

// The desktop's light or dark setting: GTK_THEME, the GTK settings (the
// application's dark preference, a theme name ending in "-dark"), then
// GNOME's colour scheme; light when none says dark.
Theme system_theme();

}  // namespace fenmor::gtk
