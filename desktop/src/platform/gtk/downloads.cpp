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
constexpr const char* destination_key = "fenmor-download-destination";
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

// Where a download is written until it is whole: a folder of its own, beside the file it
// becomes and open to its user only, so no one else sees the bytes on the way.
std::optional<std::string> staging_folder(const std::string& folder) {
    GCharPtr name(g_build_filename(folder.c_str(), ".fenmor-download-XXXXXX", nullptr));
    if (g_mkdtemp_full(name.get(), 0700) == nullptr) {
        std::cerr << "fenmor: cannot make a folder for a download in " << folder << ": " << g_strerror(errno) << "\n";
        return std::nullopt;
    }
    return std::string(name.get());
}

// The claimed name, and where the engine writes the bytes until they are whole.
struct Destination {
    std::string path;
    std::string staged;
};

Destination* destination_of(WebKitDownload* download) {
    return static_cast<Destination*>(g_object_get_data(G_OBJECT(download), destination_key));
}

void forget_destination(WebKitDownload* download, bool keep) {
    Destination* destination = destination_of(download);
    if (destination == nullptr) return;
    GCharPtr staging(g_path_get_dirname(destination->staged.c_str()));
    if (!keep) {
        g_unlink(destination->staged.c_str());
        g_unlink(destination->path.c_str());
    }
    g_rmdir(staging.get());
    g_object_set_data(G_OBJECT(download), destination_key, nullptr);
}

gboolean on_decide_destination(WebKitDownload* download, gchar* suggested, gpointer) {
    auto folder = downloads_folder();
    auto path = folder ? claim_file(*folder, safe_download_name(suggested ? suggested : "")) : std::nullopt;
    auto staging = path ? staging_folder(*folder) : std::nullopt;
    if (!staging) {
        if (path) g_unlink(path->c_str());
        webkit_download_cancel(download);
        return TRUE;
    }
    GCharPtr base(g_path_get_basename(path->c_str()));
    GCharPtr staged(g_build_filename(staging->c_str(), base.get(), nullptr));
    auto* destination = new Destination{*path, staged.get()};
    g_object_set_data_full(G_OBJECT(download), destination_key, destination, delete_as<Destination>);
    webkit_download_set_destination(download, destination->staged.c_str());
    return TRUE;
}

// A failed or cancelled download leaves nothing behind.
void on_failed(WebKitDownload* download, GError*, gpointer) {
    forget_destination(download, false);
}

// The whole file, made its user's only, takes the place of the name claimed for it.
void on_finished(WebKitDownload* download, gpointer) {
    Destination* destination = destination_of(download);
    if (destination == nullptr) return;
    const char* staged = destination->staged.c_str();
    if (g_chmod(staged, 0600) != 0 || g_rename(staged, destination->path.c_str()) != 0) {
        std::cerr << "fenmor: cannot save the download as " << destination->path << ": " << g_strerror(errno) << "\n";
        forget_destination(download, false);
        return;
    }
    forget_destination(download, true);
}

void on_download_started(WebKitWebContext*, WebKitDownload* download, gpointer) {
    WebKitWebView* view = webkit_download_get_web_view(download);
    auto* policy = view ? static_cast<const DownloadPolicy*>(g_object_get_data(G_OBJECT(view), policy_key)) : nullptr;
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
