#pragma once

#include <windows.h>

#include <string>

// A registry key of its own under HKCU for one test, deleted with everything
// below it when the test ends, so tests never touch the user's real settings.
class ScratchKey {
public:
    ScratchKey() {
        path_ = L"Software\\FenmorTest-" + std::to_wstring(GetCurrentProcessId()) + L"-" + std::to_wstring(++counter_);
        RegCreateKeyExW(HKEY_CURRENT_USER, path_.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key_, nullptr);
    }
    ~ScratchKey() {
        if (key_ != nullptr) RegCloseKey(key_);
        RegDeleteTreeW(HKEY_CURRENT_USER, path_.c_str());
    }
    ScratchKey(const ScratchKey&) = delete;
    ScratchKey& operator=(const ScratchKey&) = delete;

    [[nodiscard]] HKEY get() const { return key_; }

private:
    static inline int counter_ = 0;
    std::wstring path_;
    HKEY key_ = nullptr;
};

// A name no other run of the tests uses at the same time.
inline std::wstring unique_name(const std::wstring& base) {
    return base + L"-" + std::to_wstring(GetCurrentProcessId());
}
