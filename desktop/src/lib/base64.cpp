/*
 * Decodes standard padded Base64 four characters at a time: the four 6-bit values are packed into
 * 24 bits, and up to three bytes are emitted per group, with the final group trimmed by its
 * padding. Empty input decodes to an empty string.
 */
#include "base64.h"

namespace fenmor {

namespace {

int sextet(char c) {
    if (c >= 'A' && c <= 'Z') return c - 'A';
    if (c >= 'a' && c <= 'z') return c - 'a' + 26;
    if (c >= '0' && c <= '9') return c - '0' + 52;
    if (c == '+') return 62;
    if (c == '/') return 63;
    return -1;
}

}  // namespace

std::optional<std::string> base64_decode(std::string_view text) {
    if (text.size() % 4 != 0) return std::nullopt;
    std::size_t padding = 0;
    // Only the last two characters are counted as padding, and '=' is accepted only at those
    // counted places in the final group. "TW=A" counts one pad but has it in the wrong position,
    // so sextet rejects it.
    if (!text.empty() && text.back() == '=') ++padding;
    if (text.size() >= 2 && text[text.size() - 2] == '=') ++padding;
    std::string out;
    out.reserve(text.size() / 4 * 3);
    for (std::size_t i = 0; i < text.size(); i += 4) {
        bool last = i + 4 == text.size();
        unsigned value = 0;
        for (std::size_t j = 0; j < 4; ++j) {
            char c = text[i + j];
            int s = 0;
            if (c == '=' && last && j >= 4 - padding) {
                s = 0;
            } else if ((s = sextet(c)) < 0) {
                return std::nullopt;
            }
            value = value << 6 | static_cast<unsigned>(s);
        }
        out.push_back(static_cast<char>(value >> 16));
        // With "TQ==" (padding 2) only the first byte of the group is kept; with "TWE=" (padding
        // 1) the first two are kept.
        if (!last || padding < 2) out.push_back(static_cast<char>(value >> 8 & 0xFF));
        if (!last || padding < 1) out.push_back(static_cast<char>(value & 0xFF));
    }
    return out;
}

}  // namespace fenmor
