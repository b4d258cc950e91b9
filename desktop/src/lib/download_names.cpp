/*
 * Turns a page's suggested name into one that can be saved as a file, and builds the numbered
 * names tried when a name is taken. Both use extension_start, so a truncated or numbered name
 * keeps its extension.
 */
#include "download_names.h"

namespace fenmor {

namespace {

// Where the extension starts ("." included), or the end when there is none.
std::size_t extension_start(std::string_view name) {
    std::size_t dot = name.rfind('.');
    // A dot at index 0 starts a hidden name, not an extension: ".profile" has no extension.
    return dot == std::string_view::npos || dot == 0 ? name.size() : dot;
}

bool is_continuation(char c) {
    return (static_cast<unsigned char>(c) & 0xC0) == 0x80;
}

}  // namespace

std::string safe_download_name(std::string_view suggested) {
    std::string name;
    for (char c : suggested) {
        auto byte = static_cast<unsigned char>(c);
        if (c == '/' || c == '\\' || byte < 0x20 || byte == 0x7f) continue;
        if (name.empty() && (c == '.' || c == ' ')) continue;
        name += c;
    }
    while (!name.empty() && name.back() == ' ') name.pop_back();
    if (name.empty()) return "download";
    if (name.size() <= max_download_name) return name;
    std::size_t ext = extension_start(name);
    // An extension is kept only when it is shorter than half the limit. For example, a 250-byte
    // name ending in ".pdf" keeps 196 bytes plus ".pdf", 200 bytes in all.
    std::string extension = name.size() - ext < max_download_name / 2 ? name.substr(ext) : std::string();
    std::size_t keep = max_download_name - extension.size();
    while (keep > 0 && is_continuation(name[keep])) --keep;
    return name.substr(0, keep) + extension;
}

std::string numbered_download_name(std::string_view name, int n) {
    std::size_t ext = extension_start(name);
    return std::string(name.substr(0, ext)) + " (" + std::to_string(n) + ")" + std::string(name.substr(ext));
}

}  // namespace fenmor
