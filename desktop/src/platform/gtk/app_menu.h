#pragma once

#include <gtk/gtk.h>

#include <functional>
#include <string>
#include <vector>

#include "menu.h"
#include "result.h"

namespace fenmor::gtk {

// Where chosen menu items go: `item` gets the id of an item of the menu
// model, `standard` a standard item.
struct MenuHandlers {
    std::function<void(const std::string& id)> item;
    std::function<void(StandardItem item)> standard;
};

// Installs `menu` as the application's menu bar with its shortcuts: every
// window has it, and its shortcuts work while a window hides the bar.
// `handlers` must outlive the application.
Result<void> install_app_menu(GtkApplication* app, const std::vector<Submenu>& menu, MenuHandlers* handlers);

}  // namespace fenmor::gtk
