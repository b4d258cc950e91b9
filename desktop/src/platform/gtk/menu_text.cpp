/*
 * Translates menu-model text into GTK's notation: gtk_accelerator turns modifier words before each
 * "+" into GTK modifier tags and lets gtk_accelerator_parse validate the result, and gtk_label
 * moves the mnemonic mark from "&" to "_".
 */
#include "menu_text.h"

#include <gtk/gtk.h>

namespace fenmor::gtk {

std::optional<std::string> gtk_accelerator(std::string_view accelerator) {
    std::string out;
    std::string_view rest = accelerator;
    while (true) {
        // Searching from index 1 lets "+" itself be the key: "Ctrl++" splits into "Ctrl" and "+".
        std::size_t plus = rest.find('+', 1);
        if (plus == std::string_view::npos) break;
        std::string_view modifier = rest.substr(0, plus);
        if (modifier == "CmdOrCtrl" || modifier == "Ctrl") {
            out += "<Primary>";
        } else if (modifier == "Shift") {
            out += "<Shift>";
        } else if (modifier == "Alt") {
            out += "<Alt>";
        } else {
            return std::nullopt;
        }
        rest = rest.substr(plus + 1);
    }
    if (rest == ",") {
        out += "comma";
    } else if (rest.size() == 1) {
        // A single letter is lowercased, so "T" becomes "t".
        out += static_cast<char>(g_ascii_tolower(rest[0]));
    } else {
        out += rest;
    }
    guint key = 0;
    GdkModifierType mods{};
    gtk_accelerator_parse(out.c_str(), &key, &mods);
    // GTK leaves the key at 0 for a name it does not know, such as an unsupported key word.
    if (key == 0) return std::nullopt;
    return out;
}

std::string gtk_label(std::string_view label) {
    std::string out;
    for (char c : label) {
        if (c == '_') {
            out += "__";
        } else if (c == '&') {
            out += '_';
        } else {
            out += c;
        }
    }
    return out;
}

}  // namespace fenmor::gtk
