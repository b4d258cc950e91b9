#pragma once

#include <string>
#include <string_view>

namespace fenmor {

// The file name a download is saved under, from the name the page suggests:
// path separators and control characters dropped, no leading dots or spaces,
// at most max_download_name bytes (cut between characters, the extension
// kept); "download" when nothing is left.
inline constexpr std::size_t max_download_name = 200;
std::string safe_download_name(std::string_view suggested);

// The `n`th name to try when `name` is taken: "report (1).pdf" for n = 1.
std::string numbered_download_name(std::string_view name, int n);

}  // namespace fenmor
