#pragma once

#include <array>
#include <cstdint>
#include <string_view>

// Settings compiled into the program. There are no configuration files.
namespace fenmor::config {

inline constexpr std::string_view product_name = "Fenmor";
inline constexpr std::string_view version = "0.2.0";
inline constexpr std::string_view identifier = "io.fenmor.desktop";
inline constexpr std::array<std::string_view, 1> deep_link_schemes = {"fenmor"};

// Origin of the embedded client. The page is served from this private scheme,
// never from a network host or the disk.
inline constexpr std::string_view app_scheme = "fenmor-app";
inline constexpr std::string_view app_origin = "fenmor-app://localhost";
inline constexpr std::string_view app_entry_url = "fenmor-app://localhost/";
inline constexpr std::string_view dev_server_url = "http://localhost:4200/";
inline constexpr std::string_view dev_server_origin = "http://localhost:4200";

// This build's key in the update manifest's `platforms`: the operating system
// and the processor joined by a hyphen. The endpoint and the public key are in
// the generated update_config.h.
#if defined(_WIN32)
#define FENMOR_OS "windows"
#elif defined(__linux__)
#define FENMOR_OS "linux"
#else
#error "no update platform name for this operating system"
#endif
#if defined(__x86_64__) || defined(_M_X64)
#define FENMOR_CPU "x86_64"
#elif defined(__aarch64__) || defined(_M_ARM64)
#define FENMOR_CPU "aarch64"
#else
#error "no update platform name for this processor"
#endif
inline constexpr std::string_view update_platform = FENMOR_OS "-" FENMOR_CPU;
#undef FENMOR_OS
#undef FENMOR_CPU

// Where the Help menu's two items lead.
inline constexpr std::string_view help_url = "https://fenmor.app/";
inline constexpr std::string_view report_url = "mailto:support@fenmor.app";

// Credential-store identity of the session token.
inline constexpr std::string_view credential_service = identifier;
inline constexpr std::string_view credential_account = "session";

inline constexpr std::string_view main_label = "main";
inline constexpr std::string_view main_title = "Fenmor";
inline constexpr int main_width = 1280;
inline constexpr int main_height = 800;
inline constexpr int main_min_width = 900;
inline constexpr int main_min_height = 600;

struct Rgba {
    std::uint8_t r, g, b, a;
    bool operator==(const Rgba&) const = default;
};
inline constexpr Rgba background_light = {0xF4, 0xF5, 0xF7, 0xFF};
inline constexpr Rgba background_dark = {0x0B, 0x0D, 0x12, 0xFF};

// Stack size of the thread that builds the application context.
inline constexpr std::size_t context_thread_stack = std::size_t{8} * 1024 * 1024;

}  // namespace fenmor::config
