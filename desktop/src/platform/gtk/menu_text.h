#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace fenmor::gtk {

// A menu model shortcut in GTK's accelerator syntax: "CmdOrCtrl+Shift+T" ->
// "<Primary><Shift>t", "Ctrl+," -> "<Primary>comma"; nothing when it does
// not parse.
std::optional<std::string> gtk_accelerator(std::string_view accelerator);

// A menu model label with GTK's mnemonic mark: "&" becomes "_", a literal
// "_" is doubled.
std::string gtk_label(std::string_view label);

}  // namespace fenmor::gtk
