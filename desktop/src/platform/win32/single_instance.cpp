/*
 * Keeps one copy of the program per user and session on Windows: a named mutex decides which copy
 * is first, and the first copy listens on a named pipe for the command lines later copies send.
 * claim creates the mutex and starts a listener thread. listen accepts one client at a time, reads
 * until the client closes, decodes the JSON and calls the hook on that thread. stop signals an
 * event that cancels the pending operation and joins the thread, and hand_over is the later copy's
 * side, writing one encoded message.
 */
#include "single_instance.h"

#include <sddl.h>

#include <nlohmann/json.hpp>

#include "text.h"

namespace fenmor::win32 {

namespace {

// A hand-over is a command line and a folder; anything longer is not one.
constexpr std::size_t max_message = 64 * 1024;
// How long a later copy keeps trying while the first one is still starting up
// or serving another copy.
constexpr DWORD connect_patience_ms = 10000;

// Closes the handle on scope exit, treating both null and INVALID_HANDLE_VALUE as nothing to
// close, since the APIs used here return either.
struct Handle {
    HANDLE h = nullptr;
    ~Handle() {
        if (h != nullptr && h != INVALID_HANDLE_VALUE) CloseHandle(h);
    }
};

std::wstring user_sid() {
    Handle token;
    // Any failure to read the token falls back to a fixed text, so copies in one session still
    // share their names.
    if (!OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &token.h)) return L"unknown-user";
    DWORD size = 0;
    // This first call only fetches the needed size and is expected to fail.
    GetTokenInformation(token.h, TokenUser, nullptr, 0, &size);
    std::vector<unsigned char> buffer(size);
    if (size == 0 || !GetTokenInformation(token.h, TokenUser, buffer.data(), size, &size)) return L"unknown-user";
    wchar_t* text = nullptr;
    if (!ConvertSidToStringSidW(reinterpret_cast<TOKEN_USER*>(buffer.data())->User.Sid, &text)) {
        return L"unknown-user";
    }
    std::wstring sid(text);
    LocalFree(text);
    return sid;
}

std::wstring session_id() {
    DWORD session = 0;
    // If the lookup fails, session stays 0.
    ProcessIdToSessionId(GetCurrentProcessId(), &session);
    return std::to_wstring(session);
}

// Waits for an overlapped operation on `file` or for `stop`. False when
// stopped (the operation is cancelled) or when it failed; `code` says which.
bool finish(HANDLE file, OVERLAPPED& overlapped, HANDLE stop, DWORD& transferred, DWORD& code) {
    // The stop event comes first, so when both are set WaitForMultipleObjects reports the stop.
    HANDLE events[2] = {stop, overlapped.hEvent};
    if (WaitForMultipleObjects(2, events, FALSE, INFINITE) != WAIT_OBJECT_0 + 1) {
        CancelIoEx(file, &overlapped);
        // Waits for the cancelled operation to end, so the system no longer uses the OVERLAPPED or
        // the buffer once this returns.
        GetOverlappedResult(file, &overlapped, &transferred, TRUE);
        code = ERROR_OPERATION_ABORTED;
        return false;
    }
    if (GetOverlappedResult(file, &overlapped, &transferred, FALSE)) return true;
    code = GetLastError();
    return false;
}

}  // namespace

std::string encode_hand_over(const HandOver& hand_over) {
    nlohmann::json message = {{"args", hand_over.args}, {"cwd", hand_over.cwd}};
    // Invalid UTF-8 in an argument or folder is replaced rather than throwing, so encoding does
    // not fail on such text.
    return message.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

std::optional<HandOver> decode_hand_over(std::string_view message) {
    try {
        // A parse error, a missing key or a wrong type lands in the catch and yields nullopt.
        auto json = nlohmann::json::parse(message);
        HandOver out;
        out.args = json.at("args").get<std::vector<std::string>>();
        out.cwd = json.at("cwd").get<std::string>();
        return out;
    } catch (const nlohmann::json::exception&) {
        return std::nullopt;
    }
}

SingleInstance::SingleInstance(std::wstring name) {
    // Example: name 'app' in session 1 gives 'app.<sid>.1', so other users and other sessions get
    // their own mutex and pipe.
    const std::wstring unique = name + L"." + user_sid() + L"." + session_id();
    mutex_name_ = L"Local\\" + unique;
    pipe_name_ = L"\\\\.\\pipe\\" + unique;
}

SingleInstance::~SingleInstance() {
    stop();
    if (mutex_ != nullptr) CloseHandle(mutex_);
}

Result<InstanceRole> SingleInstance::claim(std::function<void(HandOver)> on_hand_over) {
    if (mutex_ == nullptr) {
        // The mutex is never acquired; its existence alone marks the first copy, and the handle is
        // kept until this object is destroyed.
        HANDLE mutex = CreateMutexW(nullptr, FALSE, mutex_name_.c_str());
        if (mutex == nullptr)
            return make_error("cannot create the single-instance mutex: " + error_text(GetLastError()));
        // CreateMutexW also succeeds on an existing name and only sets this error, which means
        // another copy already holds it.
        if (GetLastError() == ERROR_ALREADY_EXISTS) {
            CloseHandle(mutex);
            return InstanceRole::handed_over;
        }
        mutex_ = mutex;
    }
    // A repeated claim while the listener runs keeps the first hook and starts nothing.
    if (listener_.joinable()) return InstanceRole::primary;
    // The first instance only: nobody else can hold this pipe name while it lives.
    pipe_ =
        CreateNamedPipeW(pipe_name_.c_str(), PIPE_ACCESS_INBOUND | FILE_FLAG_OVERLAPPED | FILE_FLAG_FIRST_PIPE_INSTANCE,
                         PIPE_TYPE_BYTE | PIPE_READMODE_BYTE | PIPE_WAIT | PIPE_REJECT_REMOTE_CLIENTS, 1, 0,
                         static_cast<DWORD>(max_message), 0, nullptr);
    if (pipe_ == INVALID_HANDLE_VALUE) {
        return make_error("cannot listen for other copies of the program: " + error_text(GetLastError()));
    }
    // Manual reset, so once set it stays signalled for every later wait in the listener.
    stop_event_ = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    if (stop_event_ == nullptr) {
        CloseHandle(pipe_);
        pipe_ = INVALID_HANDLE_VALUE;
        return make_error("cannot listen for other copies of the program: " + error_text(GetLastError()));
    }
    on_hand_over_ = std::move(on_hand_over);
    // The thread reads pipe_, stop_event_ and on_hand_over_, all set before it starts.
    listener_ = std::thread([this] { listen(); });
    return InstanceRole::primary;
}

void SingleInstance::listen() {
    Handle io_event;
    io_event.h = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    if (io_event.h == nullptr) return;
    for (;;) {
        // One event serves every operation; each starts with it cleared.
        ResetEvent(io_event.h);
        OVERLAPPED overlapped{};
        overlapped.hEvent = io_event.h;
        DWORD transferred = 0;
        DWORD code = 0;
        // A client that connected before this call yields ERROR_PIPE_CONNECTED, which counts as
        // connected.
        if (!ConnectNamedPipe(pipe_, &overlapped)) {
            code = GetLastError();
            if (code == ERROR_IO_PENDING) {
                if (!finish(pipe_, overlapped, stop_event_, transferred, code)) {
                    // A stop ends the listener; any other failure drops this client and waits for
                    // the next one.
                    if (code == ERROR_OPERATION_ABORTED) return;
                    DisconnectNamedPipe(pipe_);
                    continue;
                }
            } else if (code == ERROR_NO_DATA) {
                // A client came and went before we got to it.
                DisconnectNamedPipe(pipe_);
                continue;
            } else if (code != ERROR_PIPE_CONNECTED) {
                // Any other connect error ends the listener.
                return;
            }
        }

        std::string message;
        bool complete = false;
        char buffer[4096];
        for (;;) {
            ResetEvent(io_event.h);
            OVERLAPPED read{};
            read.hEvent = io_event.h;
            transferred = 0;
            // Reads in 4 KiB pieces; the message ends when the writer closes its handle, which
            // shows up as ERROR_BROKEN_PIPE.
            BOOL ok = ReadFile(pipe_, buffer, sizeof buffer, nullptr, &read);
            code = ok ? ERROR_SUCCESS : GetLastError();
            if (ok || code == ERROR_IO_PENDING) {
                if (finish(pipe_, read, stop_event_, transferred, code)) {
                    message.append(buffer, transferred);
                    // A message past max_message is abandoned with complete still false, so it is
                    // never decoded.
                    if (message.size() > max_message) break;
                    continue;
                }
            }
            if (code == ERROR_OPERATION_ABORTED) {
                DisconnectNamedPipe(pipe_);
                return;
            }
            // The other copy closed its end: the message is whole.
            complete = code == ERROR_BROKEN_PIPE;
            break;
        }
        DisconnectNamedPipe(pipe_);
        // Incomplete or oversized messages are discarded, and the loop waits for the next copy.
        if (!complete) continue;
        // The hook runs on the listener thread; a message that does not decode is dropped.
        if (auto hand_over = decode_hand_over(message)) on_hand_over_(std::move(*hand_over));
    }
}

void SingleInstance::stop() {
    if (listener_.joinable()) {
        // Wakes finish in the listener, which cancels its pending operation and returns.
        SetEvent(stop_event_);
        listener_.join();
    }
    // The pipe is closed only after the join, so the listener never uses a closed handle.
    if (pipe_ != INVALID_HANDLE_VALUE) {
        CloseHandle(pipe_);
        pipe_ = INVALID_HANDLE_VALUE;
    }
    if (stop_event_ != nullptr) {
        CloseHandle(stop_event_);
        stop_event_ = nullptr;
    }
}

Result<void> SingleInstance::hand_over(const HandOver& hand_over) const {
    const std::string message = encode_hand_over(hand_over);
    if (message.size() > max_message) return make_error("the command line is too long to hand over");
    Handle pipe;
    // Example: with a start at tick 5000, the first failure at or after 15000 gives up.
    const ULONGLONG deadline = GetTickCount64() + connect_patience_ms;
    for (;;) {
        // Opened without overlap, so the write below blocks until it is done.
        pipe.h = CreateFileW(pipe_name_.c_str(), GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
        if (pipe.h != INVALID_HANDLE_VALUE) break;
        DWORD code = GetLastError();
        if (GetTickCount64() >= deadline) {
            return make_error("cannot reach the running copy of the program: " + error_text(code));
        }
        // A busy pipe is waited on for up to a second, a missing pipe is retried every 50 ms, and
        // any other error fails at once.
        if (code == ERROR_PIPE_BUSY) {
            // Another copy is handing over; the pipe frees up when it is done.
            WaitNamedPipeW(pipe_name_.c_str(), 1000);
        } else if (code == ERROR_FILE_NOT_FOUND) {
            // The first copy holds the mutex but has not opened its pipe yet.
            Sleep(50);
        } else {
            return make_error("cannot reach the running copy of the program: " + error_text(code));
        }
    }
    DWORD written = 0;
    // A short write also counts as a failure.
    if (!WriteFile(pipe.h, message.data(), static_cast<DWORD>(message.size()), &written, nullptr) ||
        written != message.size()) {
        return make_error("cannot hand over to the running copy of the program: " + error_text(GetLastError()));
    }
    // Returns once the first copy has read everything.
    FlushFileBuffers(pipe.h);
    return {};
}

}  // namespace fenmor::win32
