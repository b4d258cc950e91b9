/*
 * Writes the registry keys that make Windows open a URL scheme with this program: the scheme key
 * with its 'URL:' description and empty 'URL Protocol' value, a DefaultIcon key, and a
 * shell\open\command key. Key closes its handle on scope exit, so an early return on any failed
 * step leaves no handle open, while keys already written stay.
 */
#include "scheme_registration.h"

#include <algorithm>

#include "links.h"
#include "text.h"

namespace fenmor::win32 {

namespace {

struct Key {
    HKEY handle = nullptr;
    ~Key() {
        if (handle != nullptr) RegCloseKey(handle);
    }
};

Result<void> set_string(HKEY key, const wchar_t* name, const std::wstring& value) {
    LSTATUS status = RegSetValueExW(key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()),
                                    static_cast<DWORD>((value.size() + 1) * sizeof(wchar_t)));
    if (status != ERROR_SUCCESS) return make_error(error_text(static_cast<DWORD>(status)));
    return {};
}

Result<void> create_key(HKEY parent, const std::wstring& path, Key& out) {
    // Opens the key when it already exists, so a second registration overwrites its values in
    // place; only write access is requested.
    LSTATUS status = RegCreateKeyExW(parent, path.c_str(), 0, nullptr, 0, KEY_SET_VALUE, nullptr, &out.handle, nullptr);
    if (status != ERROR_SUCCESS)
        return make_error("cannot create registry key " + to_utf8(path) + ": " +
                          error_text(static_cast<DWORD>(status)));
    return {};
}

}  // namespace

std::wstring open_command(const std::wstring& program) {
    // Example: C:\App\f.exe gives "C:\App\f.exe" "%1", and Windows puts the address in place of
    // %1.
    return L"\"" + program + L"\" \"%1\"";
}

std::wstring current_program() {
    std::wstring path(MAX_PATH, L'\0');
    for (;;) {
        DWORD length = GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
        // Zero means the call failed; the empty path then makes register_url_scheme refuse.
        if (length == 0) return {};
        // A result equal to the buffer size means the path was cut short, so the buffer doubles
        // and the call repeats.
        if (length < path.size()) {
            path.resize(length);
            return path;
        }
        path.resize(path.size() * 2);
    }
}

Result<void> register_url_scheme(std::string_view scheme, const std::wstring& program, HKEY root) {
    // A valid scheme has no backslash, so it names exactly one key.
    auto parsed = url_scheme(std::string(scheme) + ":");
    // The scheme is accepted only when url_scheme, given '<scheme>:', returns exactly the same
    // scheme.
    if (!parsed || *parsed != scheme) return make_error("not a valid URL scheme: " + std::string(scheme));
    // A quote in the path would break the quoting of the command and icon values.
    if (program.empty() || program.find(L'"') != std::wstring::npos) {
        return make_error("cannot register " + std::string(scheme) + ": no usable program path");
    }
    const std::wstring base = L"Software\\Classes\\" + to_wide(scheme);

    Key scheme_key;
    if (auto r = create_key(root, base, scheme_key); !r) return r;
    if (auto r = set_string(scheme_key.handle, nullptr, L"URL:" + to_wide(scheme)); !r) return r;
    if (auto r = set_string(scheme_key.handle, L"URL Protocol", L""); !r) return r;

    Key icon_key;
    if (auto r = create_key(root, base + L"\\DefaultIcon", icon_key); !r) return r;
    // ',0' selects the first icon resource in the program file.
    if (auto r = set_string(icon_key.handle, nullptr, L"\"" + program + L"\",0"); !r) return r;

    Key command_key;
    if (auto r = create_key(root, base + L"\\shell\\open\\command", command_key); !r) return r;
    return set_string(command_key.handle, nullptr, open_command(program));
}

}  // namespace fenmor::win32
