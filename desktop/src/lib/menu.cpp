/*
 * Builds the application menu as plain data and maps the ids of chosen items to the payload the
 * page receives. Navigation items share the "nav:" id prefix, which menu_action strips to get the
 * route. So a row added to the table gets both a View item and a working action.
 */
#include "menu.h"

#include <array>
#include <utility>

namespace fenmor {

namespace {

// The screens reachable from View, in order; item n gets CmdOrCtrl+n.
constexpr std::array<std::pair<std::string_view, std::string_view>, 9> navigation = {{
    {"Dashboard", "/"},
    {"Accounts", "/accounts"},
    {"Transactions", "/transactions"},
    {"Recurring", "/recurring"},
    {"Budgets", "/budgets"},
    {"Savings", "/savings"},
    {"Debts", "/debts"},
    {"Rules", "/rules"},
    {"Reports", "/reports"},
}};

constexpr std::string_view nav_prefix = "nav:";

MenuItem item(std::string label, std::string id, std::string accelerator = {}) {
    return {MenuItem::Kind::normal, std::move(label), std::move(id), std::move(accelerator), StandardItem::none};
}
MenuItem separator() { return {MenuItem::Kind::separator, {}, {}, {}, StandardItem::none}; }
// Standard items carry no id or accelerator; only their StandardItem value tells them apart.
MenuItem standard(std::string label, StandardItem which) {
    return {MenuItem::Kind::standard, std::move(label), {}, {}, which};
}

}  // namespace

std::vector<Submenu> application_menu() {
    Submenu view{"View", {}};
    for (std::size_t i = 0; i < navigation.size(); ++i) {
        const auto& [label, route] = navigation[i];
        // Index i gets CmdOrCtrl+(i+1), so Dashboard is CmdOrCtrl+1 and Reports is CmdOrCtrl+9.
        // The id is "nav:" plus the route, such as "nav:/accounts".
        view.items.push_back(item(std::string(label), std::string(nav_prefix) + std::string(route),
                                  "CmdOrCtrl+" + std::to_string(i + 1)));
    }
    view.items.push_back(separator());
    view.items.push_back(item("Toggle Theme", "toggle-theme", "CmdOrCtrl+Shift+T"));
    view.items.push_back(item("Reload", "reload", "CmdOrCtrl+R"));

    // This id uses the same prefix, so menu_action turns it into a navigation to
    // "/settings/household".
    Submenu household{"Household", {item("Household Settings…", "nav:/settings/household", "CmdOrCtrl+,")}};
    Submenu edit{"Edit",
                 {standard("Undo", StandardItem::undo), standard("Redo", StandardItem::redo), separator(),
                  standard("Cu&t", StandardItem::cut), standard("&Copy", StandardItem::copy),
                  standard("&Paste", StandardItem::paste), standard("Select &All", StandardItem::select_all)}};
    Submenu window{"Window",
                   {standard("&Minimize", StandardItem::minimize), standard("Ma&ximize", StandardItem::maximize),
                    separator(), standard("Close", StandardItem::close_window)}};
    // menu_action handles neither of these ids, so choosing either gives the page no payload.
    Submenu help{"Help", {item("Fenmor Help", "help"), item("Report a Problem…", "report")}};
    Submenu file{"File", {standard("Close", StandardItem::close_window), separator(),
                          standard("&Exit", StandardItem::quit)}};
    // The submenus appear in this order, File first, whatever order they were built in.
    return {file, edit, view, household, window, help};
}

std::optional<Json> menu_action(std::string_view id) {
    if (id.substr(0, nav_prefix.size()) == nav_prefix) {
        // "nav:/" yields {"action":"navigate","to":"/"}.
        return Json{{"action", "navigate"}, {"to", std::string(id.substr(nav_prefix.size()))}};
    }
    // The id itself becomes the action: "reload" gives {"action":"reload"}.
    if (id == "toggle-theme" || id == "reload") return Json{{"action", std::string(id)}};
    return std::nullopt;
}

}  // namespace fenmor
