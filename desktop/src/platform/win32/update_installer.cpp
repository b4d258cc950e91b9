/*
 * Swaps the running program file for a downloaded build, starts it, and gives the new build its
 * start-up helpers. replace_and_restart writes "<exe>.new", renames the running file to
 * "<exe>.old", moves the new file into place and launches it, passing the old process id in an
 * environment variable. Once the running file has been renamed, a failure moves it back. The new
 * process calls wait_for_previous_copy, which reads and clears that variable; remove_left_aside
 * deletes both side files.
 */
#include "update_installer.h"

#include <algorithm>
#include <cwchar>

#include "text.h"

namespace fenmor::win32 {

namespace {

constexpr const wchar_t* previous_pid_variable = L"FENMOR_UPDATE_PREVIOUS_PID";

std::string last_error() {
    return error_text(GetLastError());
}

// Writes in chunks of at most 1 GiB because WriteFile takes a DWORD length. A write of zero bytes
// counts as failure so the loop cannot spin, and a file left partly written is deleted.
Result<void> write_file(const std::wstring& path, const std::string& bytes) {
    HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return make_error(last_error());
    std::size_t done = 0;
    bool ok = true;
    while (ok && done < bytes.size()) {
        DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(bytes.size() - done, 1u << 30));
        DWORD written = 0;
        ok = WriteFile(file, bytes.data() + done, chunk, &written, nullptr) && written > 0;
        done += written;
    }
    if (ok) ok = FlushFileBuffers(file);
    // The error text is taken before CloseHandle and DeleteFileW, which can change the last error.
    std::string why = ok ? "" : last_error();
    CloseHandle(file);
    if (!ok) {
        DeleteFileW(path.c_str());
        return make_error(why);
    }
    return {};
}

}  // namespace

Result<void> replace_and_restart(const std::wstring& exe, const std::string& package, const std::wstring& arguments) {
    const std::wstring fresh = exe + L".new";
    const std::wstring aside = exe + L".old";
    if (auto written = write_file(fresh, package); !written) {
        return make_error("cannot write the update beside the program: " + written.error());
    }
    // Any "<exe>.old" from an earlier update is deleted first; a failure here is ignored, since
    // the rename below replaces an existing file anyway.
    DeleteFileW(aside.c_str());
    if (!MoveFileExW(exe.c_str(), aside.c_str(), MOVEFILE_REPLACE_EXISTING)) {
        std::string why = last_error();
        DeleteFileW(fresh.c_str());
        return make_error("cannot move the running program aside: " + why);
    }
    // Undoes the swap: deletes whatever is at `exe`, renames "<exe>.old" back and deletes
    // "<exe>.new". When the restore itself fails, it appends that failure to the error.
    auto put_back = [&](const std::string& why) -> Result<void> {
        std::string message = why;
        DeleteFileW(exe.c_str());
        if (!MoveFileExW(aside.c_str(), exe.c_str(), MOVEFILE_REPLACE_EXISTING)) {
            message += " (and the previous program could not be put back: " + last_error() + ")";
        }
        DeleteFileW(fresh.c_str());
        return make_error(message);
    };
    if (!MoveFileExW(fresh.c_str(), exe.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
        return put_back("cannot put the update in place of the program: " + last_error());
    }

    // The new copy inherits this variable, and only the new copy.
    SetEnvironmentVariableW(previous_pid_variable, std::to_wstring(GetCurrentProcessId()).c_str());
    // The program path is quoted so a path with spaces stays one argument; the caller's arguments
    // follow unchanged.
    std::wstring command_line = L"\"" + exe + L"\"";
    if (!arguments.empty()) command_line += L" " + arguments;
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process{};
    BOOL started = CreateProcessW(exe.c_str(), command_line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                                  &startup, &process);
    std::string why = started ? "" : last_error();
    SetEnvironmentVariableW(previous_pid_variable, nullptr);
    if (!started) return put_back("the new version did not start: " + why);
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    return {};
}

void wait_for_previous_copy() {
    wchar_t text[32] = {};
    DWORD n = GetEnvironmentVariableW(previous_pid_variable, text, 32);
    SetEnvironmentVariableW(previous_pid_variable, nullptr);
    // A missing variable gives 0, and a value too long for the 32-character buffer gives its
    // required size, so the function returns in both cases without waiting.
    if (n == 0 || n >= 32) return;
    DWORD pid = static_cast<DWORD>(std::wcstoul(text, nullptr, 10));
    HANDLE previous = OpenProcess(SYNCHRONIZE, FALSE, pid);
    if (previous == nullptr) return;  // already gone
    WaitForSingleObject(previous, 60000);
    CloseHandle(previous);
}

void remove_left_aside(const std::wstring& exe) {
    DeleteFileW((exe + L".old").c_str());
    DeleteFileW((exe + L".new").c_str());
}

std::wstring arguments_after_program(const wchar_t* command_line) {
    // The program's name ends at the closing quote, or at the first blank
    // when it is not quoted (the rule CommandLineToArgvW applies to it).
    const wchar_t* p = command_line;
    // Example: for the line "C:\a b\x.exe"  -v file, with the path in quotes, the quoted name and
    // its closing quote are skipped, then the blanks, and "-v file" is returned as written.
    if (*p == L'"') {
        ++p;
        while (*p != L'\0' && *p != L'"') ++p;
        if (*p == L'"') ++p;
    } else {
        while (*p != L'\0' && *p != L' ' && *p != L'\t') ++p;
    }
    while (*p == L' ' || *p == L'\t') ++p;
    return p;
}

}  // namespace fenmor::win32
