#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "credential_store.h"
#include "platform.h"
#include "single_instance.h"

namespace fenmor::win32 {

// The part of the Windows backend that needs no web view: single instance
// with hand-over, arguments, scheme registration, URL opener, credentials.
// The WebView2 window layer derives from it and adds the windows, the menu,
// image decoding, threads and the event loop.
class Win32Desktop : public Platform {
public:
    using SecondInstanceHandler = std::function<void(const std::vector<std::string>& args, const std::string& cwd)>;

    // `instance_name` names the single-instance mutex and pipe.
    explicit Win32Desktop(std::wstring instance_name);
    ~Win32Desktop() override;

    InstanceRole claim_single_instance() override;
    [[nodiscard]] std::vector<std::string> arguments() const override;
    void configure_deep_links(std::vector<std::string> schemes) override;
    Result<void> register_scheme(std::string_view scheme) override;
    Result<void> open_url(const std::string& url) override;
    // Windows grants desktop notifications to desktop programs.
    bool notification_permission_granted() override { return true; }
    CredentialStore& credentials() override { return credentials_; }
    // The update facility: WinHTTP, a thread of its own, replace-and-restart.
    // The clock and the end of the event loop belong to the window layer.
    void run_in_background(std::function<void()> work) override;
    Result<HttpAnswer> http_get(const std::string& url, std::size_t max_bytes, const std::string& user_agent) override;
    Result<void> install_update(const std::string& package) override;

protected:
    // Called on the UI thread once the second-instance hook is known (from
    // run). Hand-overs that arrived before are delivered first, in order;
    // later ones arrive through post_to_ui.
    void deliver_hand_overs(SecondInstanceHandler handler);
    // Stops listening for other copies. A derived class calls it in its
    // destructor, before post_to_ui stops working.
    void stop_hand_overs() { instance_.stop(); }

private:
    void received(HandOver hand_over);

    std::vector<std::string> args_;
    std::vector<std::string> schemes_;
    SingleInstance instance_;
    CredentialManagerStore credentials_;
    SecondInstanceHandler second_instance_;
    std::vector<HandOver> waiting_;  // UI thread only
};

}  // namespace fenmor::win32
