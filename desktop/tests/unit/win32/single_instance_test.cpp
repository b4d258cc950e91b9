/*
 * Tests the single-instance mechanism. The first SingleInstance claim under a name becomes primary
 * and receives HandOver values, and later claims under that name send their arguments and working
 * folder to it. Inbox carries what the primary's callback delivers on another thread back to the
 * test thread. The last test starts the helper program as a real second process against a
 * DesktopUnderTest. That class queues UI tasks instead of running them, so the test runs each task
 * itself and then calls deliver_hand_overs.
 */
#include <windows.h>

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <deque>
#include <mutex>

#include "desktop.h"
#include "scheme_registration.h"
#include "single_instance.h"
#include "text.h"
#include "win32_test_support.h"

namespace fenmor::win32 {
namespace {

// Generous: only a broken hand-over takes this long.
constexpr auto patience = std::chrono::seconds(60);

// Collects what arrives on another thread.
template <typename T>
class Inbox {
public:
    // Notifies while holding the lock; every waiter in take rechecks the queue through its
    // predicate.
    void put(T value) {
        std::lock_guard lock(mutex_);
        items_.push_back(std::move(value));
        arrived_.notify_all();
    }
    // The next item, or nothing when none arrives in time.
    std::optional<T> take() {
        std::unique_lock lock(mutex_);
        // The predicate also covers items queued before the wait starts and spurious wakeups. A
        // false result means patience ran out with nothing queued.
        if (!arrived_.wait_for(lock, patience, [&] { return !items_.empty(); })) return std::nullopt;
        T value = std::move(items_.front());
        items_.pop_front();
        return value;
    }

private:
    std::mutex mutex_;
    std::condition_variable arrived_;
    std::deque<T> items_;
};

// Each call gives a new name, for example base-1234-1 and then base-1234-2 in process 1234, so
// tests in one run never share an instance.
std::wstring test_instance_name() {
    static int counter = 0;
    return unique_name(L"io.fenmor.desktop.test") + L"-" + std::to_wstring(++counter);
}

std::wstring second_copy_program() {
    std::wstring path = current_program();
    // Keeps everything up to and including the last separator. With no separator, npos plus one
    // wraps to 0, which gives the bare file name.
    return path.substr(0, path.find_last_of(L"\\/") + 1) + L"fenmor_second_copy.exe";
}

// Starts the second copy with `arguments` in `cwd`; its exit status.
DWORD run_second_copy(const std::wstring& instance, const std::wstring& arguments, const std::wstring& cwd) {
    // The helper reads the instance name from the environment; CreateProcessW with a null
    // environment passes this process's environment on.
    SetEnvironmentVariableW(L"FENMOR_TEST_INSTANCE", instance.c_str());
    // CreateProcessW may write into its command line, so it gets the string's mutable buffer.
    std::wstring command_line = L"\"" + second_copy_program() + L"\" " + arguments;
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process{};
    if (!CreateProcessW(nullptr, command_line.data(), nullptr, nullptr, FALSE, 0, nullptr, cwd.c_str(), &startup,
                        &process)) {
        ADD_FAILURE() << "cannot start the second copy: " << error_text(GetLastError());
        // 99 matches none of the helper's exit statuses, so any expectation on the status fails.
        return 99;
    }
    DWORD status = 99;
    // On a timeout or a failed wait, the status stays 99.
    if (WaitForSingleObject(process.hProcess, 60000) == WAIT_OBJECT_0) GetExitCodeProcess(process.hProcess, &status);
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    return status;
}

// Serves as the helper's working folder, so the test can compare the cwd it hands over.
std::wstring system_folder() {
    wchar_t path[MAX_PATH] = {};
    GetSystemDirectoryW(path, MAX_PATH);
    return path;
}

TEST(Win32SingleInstance, TheFirstClaimIsPrimaryLaterOnesHandOverUntilItEnds) {
    const std::wstring name = test_instance_name();
    auto first = std::make_unique<SingleInstance>(name);
    auto role = first->claim([](HandOver) {});
    ASSERT_TRUE(role.ok()) << role.error();
    EXPECT_EQ(*role, InstanceRole::primary);

    SingleInstance second(name);
    auto second_role = second.claim([](HandOver) {});
    ASSERT_TRUE(second_role.ok()) << second_role.error();
    EXPECT_EQ(*second_role, InstanceRole::handed_over);

    // Destroying the primary must release the name, so the next claim becomes primary again.
    first.reset();
    SingleInstance third(name);
    auto third_role = third.claim([](HandOver) {});
    ASSERT_TRUE(third_role.ok()) << third_role.error();
    EXPECT_EQ(*third_role, InstanceRole::primary);
}

TEST(Win32SingleInstance, HandOversArriveInOrderAndGarbageIsIgnored) {
    const std::wstring name = test_instance_name();
    Inbox<HandOver> inbox;
    SingleInstance first(name);
    ASSERT_EQ(*first.claim([&](HandOver h) { inbox.put(std::move(h)); }), InstanceRole::primary);

    // Something on the pipe that is not a hand-over.
    HANDLE pipe = CreateFileW(first.pipe_name().c_str(), GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(pipe, INVALID_HANDLE_VALUE) << error_text(GetLastError());
    DWORD written = 0;
    WriteFile(pipe, "not a hand-over", 15, &written, nullptr);
    CloseHandle(pipe);

    SingleInstance later(name);
    const HandOver sent[] = {
        {{"C:\\Fenmor\\fenmor.exe"}, "C:\\Users\\demo"},
        {{"C:\\Fenmor\\fenmor.exe", "fenmor://plaid/complete"}, "C:\\"},
    };
    for (const auto& h : sent) {
        auto r = later.hand_over(h);
        ASSERT_TRUE(r.ok()) << r.error();
    }
    // Each take waits up to patience; items must come out in the order they were sent.
    for (const auto& h : sent) EXPECT_EQ(inbox.take(), h);
}

TEST(Win32SingleInstance, HandOverMessagesRoundTrip) {
    const HandOver unicode{{"fenmor.exe", "fenmor://x?q=Zo\xC3\xAB \xE6\x97\xA5", "\"quoted\" \\ back"},
                           "C:\\Zo\xC3\xAB"};
    // The round trip carries UTF-8 text, quotes and backslashes through unchanged.
    EXPECT_EQ(decode_hand_over(encode_hand_over(unicode)), unicode);
    for (const char* bad :
         {"", "[]", "{}", R"({"args":"x","cwd":"C:\\"})", R"({"args":[1],"cwd":""})", "{\"args\":["}) {
        EXPECT_FALSE(decode_hand_over(bad).has_value()) << bad;
    }
}

// The rest of the backend, as far as these tests need it: post_to_ui queues
// tasks for the test to run as the UI thread would.
class DesktopUnderTest : public Win32Desktop {
public:
    using Win32Desktop::deliver_hand_overs;
    explicit DesktopUnderTest(std::wstring name) : Win32Desktop(std::move(name)) {}
    // Stops the hand-over listener first, because ui_tasks is destroyed before the base class and
    // a late post_to_ui would use it.
    ~DesktopUnderTest() override { stop_hand_overs(); }

    Result<void> install_menu(const std::vector<Submenu>&, std::function<void(const std::string&)>) override {
        return make_error("no menu here");
    }
    Result<Image> decode_png(std::string_view) override { return make_error("no decoder here"); }
    Result<void> run_on_thread(std::size_t, std::function<void()>) override { return make_error("no threads here"); }
    Result<PlatformWindow*> create_window(const WindowSpec&) override { return make_error("no windows here"); }
    PlatformWindow* window(std::string_view) override { return nullptr; }
    // Queues the task so that the test chooses when each UI task runs.
    void post_to_ui(std::function<void()> task) override { ui_tasks.put(std::move(task)); }
    void run_after(std::chrono::seconds, std::function<void()>) override {}
    void quit() override {}
    Result<int> run(const WindowSpec&, PlatformHooks) override { return make_error("no event loop here"); }

    Inbox<std::function<void()>> ui_tasks;
};

struct Received {
    std::vector<std::string> args;
    std::string cwd;
};

// A second program start with a deep link that only UTF-16 can carry: the
// first copy gets it through the seam, on its UI thread, as UTF-8.
TEST(Win32SingleInstance, ASecondProgramHandsItsDeepLinkToTheFirst) {
    const std::wstring name = test_instance_name();
    DesktopUnderTest desktop(name);
    ASSERT_EQ(desktop.claim_single_instance(), InstanceRole::primary);

    const std::wstring link = L"fenmor://plaid/complete?who=Zo\u00EB&note=\u65E5\u672C";
    // The link is quoted as one argument. The helper exits 0 only after a successful hand-over.
    ASSERT_EQ(run_second_copy(name, L"\"" + link + L"\"", system_folder()), 0u);

    // The hand-over arrived before the hook was known: it waits for it.
    auto task = desktop.ui_tasks.take();
    ASSERT_TRUE(task.has_value());
    (*task)();
    std::vector<Received> received;
    desktop.deliver_hand_overs([&](const std::vector<std::string>& args, const std::string& cwd) {
        received.push_back({args, cwd});
    });
    ASSERT_EQ(received.size(), 1u);
    ASSERT_EQ(received[0].args.size(), 2u);
    // args[0] is the helper's own program as its command line names it.
    EXPECT_NE(received[0].args[0].find("fenmor_second_copy"), std::string::npos);
    // Compared as UTF-8: the helper's UTF-16 command line is converted on the way.
    EXPECT_EQ(received[0].args[1], to_utf8(link));
    EXPECT_EQ(received[0].cwd, to_utf8(system_folder()));

    // A start without arguments, once the hook is in place.
    ASSERT_EQ(run_second_copy(name, L"", system_folder()), 0u);
    task = desktop.ui_tasks.take();
    ASSERT_TRUE(task.has_value());
    (*task)();
    ASSERT_EQ(received.size(), 2u);
    // A start with no arguments still hands over the program name.
    EXPECT_EQ(received[1].args.size(), 1u);
}

}  // namespace
}  // namespace fenmor::win32
