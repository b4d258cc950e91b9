#pragma once

#include <string>
#include <string_view>

#include "asset_table.h"
#include "result.h"

namespace fenmor {

// Exact lookup; nullptr when the path is not in the table.
const Asset* find_asset(const AssetTable& table, std::string_view path);

// What the private scheme answers for a requested path: the path itself, then
// path + ".html", path + "/index.html", and finally the entry document, so
// every client-side route loads the single-page client. Never nullptr while
// the table holds "/index.html".
const Asset* resolve_asset(const AssetTable& table, std::string_view request_path);

// Content type by file extension, "application/octet-stream" when unknown.
std::string_view content_type_for(std::string_view path);

// Whether the tables of this build hold Brotli data. Builds without a Brotli
// decoder for their target (the Windows cross-build) store the files as they are.
#ifdef FENMOR_STORED_ASSETS
inline constexpr bool assets_compressed = false;
#else
inline constexpr bool assets_compressed = true;
#endif

// The file's original bytes.
Result<std::string> decompress_asset(const Asset& asset);

}  // namespace fenmor
