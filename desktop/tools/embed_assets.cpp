// Generates the embedded asset table from a build-output folder: every file is
// compressed with Brotli into one blob, and a C++ source with the perfect-hash
// lookup arrays is written beside it. The blob is pulled into the object file
// with .incbin, so no byte array passes through the compiler. The .incbin names
// the blob by its file name only: the folder reaches the assembler as -Wa,-I,
// which keeps host paths (and Windows backslashes) out of the source.
//
// usage: embed_assets [--stored] <input dir> <output .cpp> <output blob> <symbol> [accessor]
//   --stored  keep the files as they are instead of compressing them

#include <brotli/encode.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "asset_table.h"

namespace fs = std::filesystem;

namespace {

struct Entry {
    std::string path;
    std::size_t offset = 0;
    std::size_t size = 0;
};

std::string read_file(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::string compress(const std::string& input) {
    std::size_t out_size = BrotliEncoderMaxCompressedSize(input.size());
    if (out_size == 0) out_size = input.size() + 1024;
    std::string out(out_size, '\0');
    if (!BrotliEncoderCompress(BROTLI_MAX_QUALITY, BROTLI_DEFAULT_WINDOW, BROTLI_MODE_GENERIC, input.size(),
                               reinterpret_cast<const std::uint8_t*>(input.data()), &out_size,
                               reinterpret_cast<std::uint8_t*>(out.data()))) {
        throw std::runtime_error("brotli compression failed");
    }
    out.resize(out_size);
    return out;
}

std::string cpp_string(const std::string& s) {
    std::string out = "\"";
    for (char c : s) {
        if (c == '"' || c == '\\') {
            out += '\\';
            out += c;
        } else if (static_cast<unsigned char>(c) < 0x20 || static_cast<unsigned char>(c) >= 0x7f) {
            char buf[8];
            std::snprintf(buf, sizeof buf, "\\%03o", static_cast<unsigned char>(c));
            out += buf;
        } else {
            out += c;
        }
    }
    return out + "\"";
}

// Hash and displace: buckets are placed largest first, each with the first
// seed that sends all its paths to free, distinct slots.
bool build_perfect_hash(const std::vector<Entry>& entries, std::vector<std::uint32_t>& seeds,
                        std::vector<std::int32_t>& slots) {
    const std::size_t n = entries.size();
    const std::size_t bucket_count = std::max<std::size_t>(1, n / 2);
    const std::size_t slot_count = n + n / 4 + 1;
    std::vector<std::vector<std::size_t>> buckets(bucket_count);
    for (std::size_t i = 0; i < n; ++i) {
        buckets[fenmor::asset_hash(entries[i].path, 0) % bucket_count].push_back(i);
    }
    std::vector<std::size_t> order(bucket_count);
    for (std::size_t b = 0; b < bucket_count; ++b) order[b] = b;
    std::stable_sort(order.begin(), order.end(),
                     [&](std::size_t a, std::size_t b) { return buckets[a].size() > buckets[b].size(); });
    seeds.assign(bucket_count, 0);
    slots.assign(slot_count, -1);
    for (std::size_t b : order) {
        if (buckets[b].empty()) continue;
        bool placed = false;
        for (std::uint32_t seed = 1; seed < 10'000'000 && !placed; ++seed) {
            std::vector<std::size_t> taken;
            bool ok = true;
            for (std::size_t i : buckets[b]) {
                std::size_t s = fenmor::asset_hash(entries[i].path, seed) % slot_count;
                if (slots[s] != -1 || std::find(taken.begin(), taken.end(), s) != taken.end()) {
                    ok = false;
                    break;
                }
                taken.push_back(s);
            }
            if (!ok) continue;
            for (std::size_t k = 0; k < taken.size(); ++k) {
                slots[taken[k]] = static_cast<std::int32_t>(buckets[b][k]);
            }
            seeds[b] = seed;
            placed = true;
        }
        if (!placed) return false;
    }
    return true;
}

template <typename T>
std::string join(const std::vector<T>& values) {
    std::ostringstream out;
    for (std::size_t i = 0; i < values.size(); ++i) out << (i ? ", " : "") << values[i];
    return out.str();
}

}  // namespace

// The blob as a read-only symbol: ELF for Linux, COFF for Windows, picked by
// the compiler of the table so the generator can run on another system.
static std::string blob_asm(const std::string& symbol, const std::string& blob_name) {
    const std::string body =
        ".global " + symbol + "\\n.balign 16\\n" + symbol + ":\\n.incbin \\\"" + blob_name + "\\\"\\n";
    return "#if defined(_WIN32)\n"
           "asm(\".section .rdata,\\\"dr\\\"\\n" +
           body +
           ".text\\n\");\n"
           "#else\n"
           "asm(\".section .rodata\\n" +
           body +
           ".previous\\n\");\n"
           "#endif\n";
}

int main(int argc, char** argv) {
    bool stored = false;
    if (argc > 1 && std::string_view(argv[1]) == "--stored") {
        stored = true;
        --argc;
        ++argv;
    }
    if (argc != 5 && argc != 6) {
        std::cerr << "usage: embed_assets [--stored] <input dir> <output .cpp> <output blob> <symbol> [accessor]\n";
        return 2;
    }
    const std::string accessor = argc == 6 ? argv[5] : "embedded_assets";
    const fs::path input = argv[1];
    const fs::path out_cpp = argv[2];
    const fs::path out_blob = argv[3];
    const std::string symbol = argv[4];
    try {
        if (!fs::is_directory(input)) throw std::runtime_error(input.string() + " is not a folder");
        std::vector<Entry> entries;
        for (const auto& item : fs::recursive_directory_iterator(input)) {
            if (!item.is_regular_file()) continue;
            entries.push_back({"/" + fs::relative(item.path(), input).generic_string()});
        }
        std::sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) { return a.path < b.path; });
        if (entries.empty()) throw std::runtime_error(input.string() + " has no files");

        std::string blob;
        for (Entry& e : entries) {
            std::string file = read_file(input / e.path.substr(1));
            std::string packed = stored ? std::move(file) : compress(file);
            e.offset = blob.size();
            e.size = packed.size();
            blob += packed;
        }

        std::vector<std::uint32_t> seeds;
        std::vector<std::int32_t> slots;
        if (!build_perfect_hash(entries, seeds, slots)) throw std::runtime_error("no perfect hash found");

        std::ofstream(out_blob, std::ios::binary) << blob;
        const std::string blob_name = out_blob.filename().string();
        if (blob_name.find_first_of("\"\\\n") != std::string::npos) {
            throw std::runtime_error("blob name must not contain quotes or backslashes");
        }

        std::ostringstream cpp;
        cpp << "// Generated by embed_assets from " << input.filename().string() << ". Do not edit.\n"
            << "#include \"asset_table.h\"\n\n"
            << blob_asm(symbol, blob_name) << "extern \"C\" const unsigned char " << symbol << "[];\n\n"
            << "namespace fenmor {\nnamespace {\n"
            << "const Asset entries[] = {\n";
        for (const Entry& e : entries) {
            cpp << "    {" << cpp_string(e.path) << ", " << symbol << " + " << e.offset << ", " << e.size << "},\n";
        }
        cpp << "};\n"
            << "const std::uint32_t seeds[] = {" << join(seeds) << "};\n"
            << "const std::int32_t slots[] = {" << join(slots) << "};\n"
            << "const AssetTable table = {entries, " << entries.size() << ", seeds, " << seeds.size() << ", slots, "
            << slots.size() << "};\n"
            << "}  // namespace\n\n"
            << "const AssetTable& " << accessor << "() { return table; }\n\n"
            << "}  // namespace fenmor\n";
        std::ofstream(out_cpp) << cpp.str();
        std::cout << "embedded " << entries.size() << " files, " << blob.size()
                  << (stored ? " bytes\n" : " bytes compressed\n");
    } catch (const std::exception& e) {
        std::cerr << "embed_assets: " << e.what() << "\n";
        return 1;
    }
    return 0;
}
