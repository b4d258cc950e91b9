#include "downloads.h"

#include <fcntl.h>
#include <glib/gstdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <iostream>
#include <optional>

#include "download_names.h"
#include "glib_ptr.h"

namespace fenmor::gtk {

namespace {

using DownloadPolicy = std::function<bool(const std::string& url)>;

constexpr const char* policy_key = "fenmor-download-policy";
constexpr const char* path_key = "fenmor-download-path";
// How many "name (n).ext" are tried before a download is given up.
constexpr int max_numbered = 999;

std::string request_uri(WebKitURIRequest* request) {
    const char* uri = request ? webkit_uri_request_get_uri(request) : nullptr;
    return uri ? uri : "";
}

// The user's Downloads folder, made (private) when it does not exist yet.
std::optional<std::string> downloads_folder() {
    const char* configured = g_get_user_special_dir(G_USER_DIRECTORY_DOWNLOAD);
    GCharPtr fallback(g_build_filename(g_get_home_dir(), "Downloads", nullptr));
    std::string folder = configured ? configured : fallback.get();
    if (g_mkdir_with_parents(folder.c_str(), 0700) != 0) {
        std::cerr << "fenmor: cannot make the downloads folder " << folder << ": " << g_strerror(errno) << "\n";
        return std::nullopt;
    }
    return folder;
}

// Claims a free name in `folder` by creating the file, private, so nothing
// else takes it and nothing that exists is written over.
std::optional<std::string> claim_file(const std::string& folder, const std::string& name) {
    for (int n = 0; n <= max_numbered; ++n) {
        std::string candidate = n == 0 ? name : numbered_download_name(name, n);
        GCharPtr path(g_build_filename(folder.c_str(), candidate.c_str(), nullptr));
        int fd = ::open(path.get(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
        if (fd >= 0) {
            ::close(fd);
            return std::string(path.get());
        }
        if (errno != EEXIST) {
            std::cerr << "fenmor: cannot save a download as " << path.get() << ": " << g_strerror(errno) << "\n";
            return std::nullopt;
        }
    }
    std::cerr << "fenmor: no free name for the download " << name << "\n";
    return std::nullopt;
}

gboolean on_decide_destination(WebKitDownload* download, gchar* suggested, gpointer) {
    auto folder = downloads_folder();
    auto path = folder ? claim_file(*folder, safe_download_name(suggested ? suggested : "")) : std::nullopt;
    if (!path) {
        webkit_download_cancel(download);
        return TRUE;
    }
    g_object_set_data_full(G_OBJECT(download), path_key, g_strdup(path->c_str()), g_free);
    // The file in place is the one just claimed for this download.
    webkit_download_set_allow_overwrite(download, TRUE);
    webkit_download_set_destination(download, path->c_str());
    return TRUE;
}

// A failed or cancelled download leaves no file behind.
void on_failed(WebKitDownload* download, GError*, gpointer) {
    if (auto* path = static_cast<const char*>(g_object_get_data(G_OBJECT(download), path_key))) g_unlink(path);
    g_object_set_data(G_OBJECT(download), path_key, nullptr);
}

// The engine writes the bytes with the process's default mode; the saved
// file is its user's only.
void on_finished(WebKitDownload* download, gpointer) {
    if (auto* path = static_cast<const char*>(g_object_get_data(G_OBJECT(download), path_key))) {
        if (g_chmod(path, 0600) != 0) {
            std::cerr << "fenmor: cannot make " << path << " private: " << g_strerror(errno) << "\n";
        }
    }
}

void on_download_started(WebKitWebContext*, WebKitDownload* download, gpointer) {
    WebKitWebView* view = webkit_download_get_web_view(download);
    auto* policy =
        view ? static_cast<const DownloadPolicy*>(g_object_get_data(G_OBJECT(view), policy_key)) : nullptr;
    if (policy == nullptr || !*policy || !(*policy)(request_uri(webkit_download_get_request(download)))) {
        webkit_download_cancel(download);
        return;
    }
    g_signal_connect(download, "decide-destination", G_CALLBACK(on_decide_destination), nullptr);
    g_signal_connect(download, "failed", G_CALLBACK(on_failed), nullptr);
    g_signal_connect(download, "finished", G_CALLBACK(on_finished), nullptr);
}

// A top-frame page at an address the view saves becomes a download.
gboolean on_decide_policy(WebKitWebView*, WebKitPolicyDecision* decision, WebKitPolicyDecisionType type,
                          gpointer policy_ptr) {
    if (type != WEBKIT_POLICY_DECISION_TYPE_RESPONSE) return FALSE;
    auto* response = WEBKIT_RESPONSE_POLICY_DECISION(decision);
    if (!webkit_response_policy_decision_is_main_frame_main_resource(response)) return FALSE;
    const auto& policy = *static_cast<const DownloadPolicy*>(policy_ptr);
    if (!policy(request_uri(webkit_response_policy_decision_get_request(response)))) return FALSE;
    webkit_policy_decision_download(decision);
    return TRUE;
}

}  // namespace

void connect_downloads(WebKitWebContext* context) {
    g_signal_connect(context, "download-started", G_CALLBACK(on_download_started), nullptr);
}

void set_download_policy(WebKitWebView* view, std::function<bool(const std::string& url)> allow) {
    if (!allow) return;
    // Owned by the view, so it lives as long as its downloads can ask.
    auto* policy = new DownloadPolicy(std::move(allow));
    g_object_set_data_full(G_OBJECT(view), policy_key, policy, delete_as<DownloadPolicy>);
    g_signal_connect(view, "decide-policy", G_CALLBACK(on_decide_policy), policy);
}

}  // namespace fenmor::gtk
