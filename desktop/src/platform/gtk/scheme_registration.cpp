#include "scheme_registration.h"

#include <gio/gdesktopappinfo.h>

#include "app_config.h"
#include "glib_ptr.h"
#include "links.h"

namespace fenmor::gtk {

namespace {

// Whether the file at `path` holds exactly `text`.
bool holds(const std::string& path, const std::string& text) {
    gchar* raw = nullptr;
    gsize length = 0;
    if (!g_file_get_contents(path.c_str(), &raw, &length, nullptr)) return false;
    GCharPtr contents(raw);
    return std::string_view(contents.get(), length) == text;
}

// Whether the user's list of default applications already names `desktop_id`
// first for `type`: the list that setting a default writes to.
bool is_user_default(const std::string& type, const char* desktop_id) {
    std::string path = std::string(g_get_user_config_dir()) + "/mimeapps.list";
    GPtr<GKeyFile, g_key_file_free> list(g_key_file_new());
    if (!g_key_file_load_from_file(list.get(), path.c_str(), G_KEY_FILE_NONE, nullptr)) return false;
    GPtr<gchar*, g_strfreev> ids(
        g_key_file_get_string_list(list.get(), "Default Applications", type.c_str(), nullptr, nullptr));
    return ids && ids.get()[0] != nullptr && g_strcmp0(ids.get()[0], desktop_id) == 0;
}

}  // namespace

Result<void> register_scheme(std::string_view scheme, const std::vector<std::string>& schemes,
                             const std::string& program) {
    std::string dir = std::string(g_get_user_data_dir()) + "/applications";
    if (g_mkdir_with_parents(dir.c_str(), 0700) != 0) return make_error("cannot create " + dir);
    GCharPtr exe(g_file_read_link("/proc/self/exe", nullptr));
    std::string mime;
    for (const auto& s : schemes) mime += "x-scheme-handler/" + s + ";";
    auto quoted = desktop_entry_quote(exe ? exe.get() : program);
    if (!quoted) return make_error(quoted.error());
    std::string entry = "[Desktop Entry]\nType=Application\nName=" + std::string(config::product_name) +
                        "\nExec=" + *quoted + " %u\nTerminal=false\nNoDisplay=true\nMimeType=" + mime + "\n";
    std::string path = dir + "/" + std::string(config::identifier) + ".desktop";
    // Every start registers again, and most find both files as the last start left them:
    // rewriting them would cost two synced writes before the window can show anything.
    GErrorPtr error;
    if (!holds(path, entry) &&
        !g_file_set_contents(path.c_str(), entry.c_str(), static_cast<gssize>(entry.size()), error.out())) {
        return make_error(error.message());
    }
    std::string type = "x-scheme-handler/" + std::string(scheme);
    if (is_user_default(type, (std::string(config::identifier) + ".desktop").c_str())) return {};
    GObjectPtr<GDesktopAppInfo> info(g_desktop_app_info_new_from_filename(path.c_str()));
    if (!info) return make_error("cannot read " + path);
    GErrorPtr set_error;
    if (!g_app_info_set_as_default_for_type(G_APP_INFO(info.get()), type.c_str(), set_error.out())) {
        return make_error(set_error.message());
    }
    return {};
}

}  // namespace fenmor::gtk
