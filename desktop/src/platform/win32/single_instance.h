#pragma once

#include <windows.h>

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "platform.h"

namespace fenmor::win32 {

// What a second copy hands to the first: its arguments (program path first)
// and its working directory.
struct HandOver {
    std::vector<std::string> args;
    std::string cwd;
    bool operator==(const HandOver&) const = default;
};

std::string encode_hand_over(const HandOver& hand_over);
// Nothing for a message that is not a hand-over.
std::optional<HandOver> decode_hand_over(std::string_view message);

// One copy per user and log-on session: the first copy holds a named mutex and
// listens on a named pipe; a later copy finds the mutex taken and writes its
// hand-over into the pipe. Both names carry the user's SID and the session.
class SingleInstance {
public:
    // `name` tells programs apart ("io.fenmor.desktop").
    explicit SingleInstance(std::wstring name);
    ~SingleInstance();
    SingleInstance(const SingleInstance&) = delete;
    SingleInstance& operator=(const SingleInstance&) = delete;

    // Takes the mutex. The first copy gets `primary` and starts listening:
    // `on_hand_over` then runs on the listener thread for each later copy.
    // A later copy gets `handed_over` and should call hand_over. An error
    // means this copy is the first but cannot listen for later ones.
    Result<InstanceRole> claim(std::function<void(HandOver)> on_hand_over);

    // Sends the hand-over to the running copy and waits until it has read it.
    Result<void> hand_over(const HandOver& hand_over) const;

    // Ends the listener; claim's handler is not called after this returns.
    void stop();

    [[nodiscard]] const std::wstring& pipe_name() const { return pipe_name_; }

private:
    void listen();

    std::wstring mutex_name_;
    std::wstring pipe_name_;
    HANDLE mutex_ = nullptr;
    HANDLE pipe_ = INVALID_HANDLE_VALUE;
    HANDLE stop_event_ = nullptr;
    std::function<void(HandOver)> on_hand_over_;
    std::thread listener_;
};

}  // namespace fenmor::win32
