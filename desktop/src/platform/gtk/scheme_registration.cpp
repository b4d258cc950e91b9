#include "scheme_registration.h"

#include <gio/gdesktopappinfo.h>

#include "app_config.h"
#include "glib_ptr.h"
#include "links.h"

namespace fenmor::gtk {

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
    GErrorPtr error;
    if (!g_file_set_contents(path.c_str(), entry.c_str(), static_cast<gssize>(entry.size()), error.out())) {
        return make_error(error.message());
    }
    GObjectPtr<GDesktopAppInfo> info(g_desktop_app_info_new_from_filename(path.c_str()));
    if (!info) return make_error("cannot read " + path);
    std::string type = "x-scheme-handler/" + std::string(scheme);
    GErrorPtr set_error;
    if (!g_app_info_set_as_default_for_type(G_APP_INFO(info.get()), type.c_str(), set_error.out())) {
        return make_error(set_error.message());
    }
    return {};
}

}  // namespace fenmor::gtk
