/*
 * Builds the GTK application menu bar from the menu model and wires its actions. A single
 * string-parameter action, "app.menu", carries every model item's id to handlers.item. Each
 * standard item has its own action, tagged with its StandardItem as object data, which reaches
 * handlers.standard. Separators split each submenu into sections, and each item's shortcut is set
 * both as a menu attribute and as an application accelerator.
 */
#include "app_menu.h"

#include <algorithm>
#include <iterator>

#include "glib_ptr.h"
#include "menu_text.h"

namespace fenmor::gtk {

namespace {

struct StandardAction {
    StandardItem item;
    const char* name;
    const char* accel;
};

// Action names and default shortcuts of the standard items; maximize has no shortcut. An item
// missing here makes install_app_menu fail.
constexpr StandardAction standard_actions[] = {
    {StandardItem::close_window, "std-close-window", "<Primary>w"},
    {StandardItem::quit, "std-quit", "<Primary>q"},
    {StandardItem::undo, "std-undo", "<Primary>z"},
    {StandardItem::redo, "std-redo", "<Primary><Shift>z"},
    {StandardItem::cut, "std-cut", "<Primary>x"},
    {StandardItem::copy, "std-copy", "<Primary>c"},
    {StandardItem::paste, "std-paste", "<Primary>v"},
    {StandardItem::select_all, "std-select-all", "<Primary>a"},
    {StandardItem::minimize, "std-minimize", "<Primary>m"},
    {StandardItem::maximize, "std-maximize", nullptr},
};

void on_menu_action(GSimpleAction*, GVariant* parameter, gpointer handlers_ptr) {
    const auto& handlers = *static_cast<const MenuHandlers*>(handlers_ptr);
    // Does nothing when no item handler is set or the activation carries no target.
    if (handlers.item && parameter != nullptr) handlers.item(g_variant_get_string(parameter, nullptr));
}

void on_standard_action(GSimpleAction* action, GVariant*, gpointer handlers_ptr) {
    const auto& handlers = *static_cast<const MenuHandlers*>(handlers_ptr);
    // Recovers the StandardItem from the integer install_app_menu stored on the action.
    auto item = static_cast<StandardItem>(GPOINTER_TO_INT(g_object_get_data(G_OBJECT(action), "fenmor-item")));
    if (handlers.standard) handlers.standard(item);
}

}  // namespace

Result<void> install_app_menu(GtkApplication* app, const std::vector<Submenu>& menu, MenuHandlers* handlers) {
    GActionMap* actions = G_ACTION_MAP(app);
    // Every item with an id activates "app.menu" with the id as target.
    GObjectPtr<GSimpleAction> chosen(g_simple_action_new("menu", G_VARIANT_TYPE_STRING));
    // handlers goes in as raw user data with no destroy notify, which is why it must outlive the
    // application.
    g_signal_connect(chosen.get(), "activate", G_CALLBACK(on_menu_action), handlers);
    g_action_map_add_action(actions, G_ACTION(chosen.get()));
    for (const auto& standard : standard_actions) {
        GObjectPtr<GSimpleAction> action(g_simple_action_new(standard.name, nullptr));
        g_object_set_data(G_OBJECT(action.get()), "fenmor-item", GINT_TO_POINTER(static_cast<int>(standard.item)));
        g_signal_connect(action.get(), "activate", G_CALLBACK(on_standard_action), handlers);
        g_action_map_add_action(actions, G_ACTION(action.get()));
    }

    GObjectPtr<GMenu> bar(g_menu_new());
    for (const Submenu& submenu : menu) {
        GObjectPtr<GMenu> items(g_menu_new());
        GObjectPtr<GMenu> section(g_menu_new());
        // Appends the current section even when it is empty, then starts a new one, so consecutive
        // or trailing separators leave empty sections.
        auto close_section = [&] {
            g_menu_append_section(items.get(), nullptr, G_MENU_MODEL(section.get()));
            section.reset(g_menu_new());
        };
        for (const MenuItem& entry : submenu.items) {
            if (entry.kind == MenuItem::Kind::separator) {
                close_section();
                continue;
            }
            std::string detailed;
            std::string accel;
            if (entry.kind == MenuItem::Kind::standard) {
                const auto* found = std::find_if(std::begin(standard_actions), std::end(standard_actions),
                                                 [&](const StandardAction& a) { return a.item == entry.standard; });
                // Failing here stops the install with the actions already added, but before any
                // menu bar is set.
                if (found == std::end(standard_actions)) return make_error("no standard menu item " + entry.label);
                detailed = std::string("app.") + found->name;
                if (found->accel != nullptr) accel = found->accel;
            } else {
                // The item's id becomes the string target of "app.menu", so all model items share
                // one action.
                GCharPtr name(g_action_print_detailed_name("app.menu", g_variant_new_string(entry.id.c_str())));
                detailed = name.get();
                if (!entry.accelerator.empty()) {
                    auto parsed = gtk_accelerator(entry.accelerator);
                    // An accelerator gtk_accelerator cannot convert also stops the whole install.
                    if (!parsed) return make_error("invalid menu shortcut " + entry.accelerator);
                    accel = *parsed;
                }
            }
            GObjectPtr<GMenuItem> item(g_menu_item_new(gtk_label(entry.label).c_str(), detailed.c_str()));
            if (!accel.empty()) {
                // The attribute shows the shortcut in the menu. The accelerator registered below
                // makes it work while a window hides the bar.
                g_menu_item_set_attribute(item.get(), "accel", "s", accel.c_str());
                const char* accels[] = {accel.c_str(), nullptr};
                // Accelerators are keyed by detailed name, so each id of "app.menu" gets its own
                // shortcut.
                gtk_application_set_accels_for_action(app, detailed.c_str(), accels);
            }
            g_menu_append_item(section.get(), item.get());
        }
        // Closes the last section, so items after the final separator are kept.
        close_section();
        g_menu_append_submenu(bar.get(), gtk_label(submenu.label).c_str(), G_MENU_MODEL(items.get()));
    }
    // Set only after every submenu is built, so any error above leaves no menu bar.
    gtk_application_set_menubar(app, G_MENU_MODEL(bar.get()));
    return {};
}

}  // namespace fenmor::gtk
