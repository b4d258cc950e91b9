/*
 * Returns at the first source that says dark, so later sources are consulted only when earlier
 * ones say nothing dark, and no source can force light.
 */
#include "system_theme.h"

#include <gtk/gtk.h>

#include "glib_ptr.h"

namespace fenmor::gtk {

Theme system_theme() {
    const char* env = g_getenv("GTK_THEME");
    // Only a ':dark' variant suffix counts here, e.g. 'Adwaita:dark'.
    if (env != nullptr && g_str_has_suffix(env, ":dark")) return Theme::dark;
    GtkSettings* settings = gtk_settings_get_default();
    if (settings != nullptr) {
        gboolean prefer_dark = FALSE;
        gchar* name = nullptr;
        g_object_get(settings, "gtk-application-prefer-dark-theme", &prefer_dark, "gtk-theme-name", &name, nullptr);
        GCharPtr owned(name);
        if (prefer_dark) return Theme::dark;
        if (name != nullptr) {
            // The theme name is lowered first, so 'Foo-Dark' matches as 'foo-dark' does.
            GCharPtr lower(g_ascii_strdown(name, -1));
            if (g_str_has_suffix(lower.get(), "-dark") || g_str_has_suffix(lower.get(), ":dark")) return Theme::dark;
        }
    }
    GSettingsSchemaSource* source = g_settings_schema_source_get_default();
    GPtr<GSettingsSchema, g_settings_schema_unref> schema(
        source ? g_settings_schema_source_lookup(source, "org.gnome.desktop.interface", TRUE) : nullptr);
    // The schema and key are checked before g_settings_new, which aborts on a schema that is not
    // installed.
    if (schema != nullptr && g_settings_schema_has_key(schema.get(), "color-scheme")) {
        GObjectPtr<GSettings> gs(g_settings_new("org.gnome.desktop.interface"));
        GCharPtr value(g_settings_get_string(gs.get(), "color-scheme"));
        // Only 'prefer-dark' counts; any other value falls through to light.
        if (g_strcmp0(value.get(), "prefer-dark") == 0) return Theme::dark;
    }
    return Theme::light;
}

}  // namespace fenmor::gtk
