#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "commands.h"

namespace fenmor {

// Items the menu toolkit provides with their own behaviour and shortcuts.
enum class StandardItem { none, close_window, quit, undo, redo, cut, copy, paste, select_all, minimize, maximize };

struct MenuItem {
    enum class Kind { normal, separator, standard };
    Kind kind = Kind::normal;
    // "&" marks the mnemonic letter.
    std::string label;
    std::string id;
    // "CmdOrCtrl+" notation; empty for none (standard items use the toolkit's).
    std::string accelerator;
    StandardItem standard = StandardItem::none;
};

struct Submenu {
    std::string label;
    std::vector<MenuItem> items;
};

// The application menu: File, Edit, View, Household, Window, Help.
std::vector<Submenu> application_menu();

// The `menu` event payload for an item id, or nothing for ids the page does
// not handle.
std::optional<Json> menu_action(std::string_view id);

}  // namespace fenmor
