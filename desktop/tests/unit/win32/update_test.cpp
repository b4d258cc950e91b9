/*
 * Tests the updater and the download. replace_and_restart runs on a copy of the second-copy helper
 * in a scratch folder, using the update-target helper's bytes as the package. The target's marker
 * file then shows that it started with the given arguments and the previous process id.
 * OneShotServer answers one HTTP request on a loopback port from its own thread. Through it,
 * http_get is checked for status, body, request line, User-Agent, size ceiling and connection
 * failures.
 */
#include <windows.h>
#include <winsock2.h>

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "scheme_registration.h"
#include "text.h"
#include "update_download.h"
#include "update_installer.h"
#include "win32_test_support.h"

namespace fenmor::win32 {
namespace {

std::string read_file(const std::wstring& path) {
    std::ifstream in(std::filesystem::path(path), std::ios::binary);
    // A missing file reads as empty, which the polling loop below treats as not written yet.
    if (!in) return {};
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

bool exists(const std::wstring& path) {
    // Any attribute result counts, so a folder also exists.
    return GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

std::wstring beside_tests(const wchar_t* name) {
    std::wstring path = current_program();
    return path.substr(0, path.find_last_of(L"\\/") + 1) + name;
}

// A folder of its own for one test, removed with its files.
struct ScratchFolder {
    std::wstring path;
    ScratchFolder() {
        wchar_t temp[MAX_PATH] = {};
        GetTempPathW(MAX_PATH, temp);
        static int counter = 0;
        // The name combines the process id and a counter, so each ScratchFolder in a run gets a
        // folder of its own.
        path = std::wstring(temp) + unique_name(L"fenmor-update") + L"-" + std::to_wstring(++counter);
        CreateDirectoryW(path.c_str(), nullptr);
    }
    ~ScratchFolder() {
        // Only these four names are deleted. RemoveDirectoryW fails on a folder that is not empty,
        // so any other file left behind keeps the folder.
        for (const wchar_t* name : {L"program.exe", L"program.exe.old", L"program.exe.new", L"started.txt"}) {
            DeleteFileW((path + L"\\" + name).c_str());
        }
        RemoveDirectoryW(path.c_str());
    }
    // For example, folder / L"started.txt" gives the folder's path plus \started.txt.
    std::wstring operator/(const wchar_t* name) const { return path + L"\\" + name; }
};

TEST(Win32Update, ReplacesTheProgramAndStartsTheNewOneWithTheSameArguments) {
    ScratchFolder folder;
    const std::wstring program = folder / L"program.exe";
    const std::string old_bytes = read_file(beside_tests(L"fenmor_second_copy.exe"));
    const std::string package = read_file(beside_tests(L"fenmor_update_target.exe"));
    ASSERT_FALSE(old_bytes.empty());
    ASSERT_FALSE(package.empty());
    // FALSE lets the copy overwrite an existing file.
    ASSERT_TRUE(CopyFileW(beside_tests(L"fenmor_second_copy.exe").c_str(), program.c_str(), FALSE));

    const std::wstring marker = folder / L"started.txt";
    // The marker path becomes the target's first argument. "two words" is quoted, so it must stay
    // one argument in the restarted program.
    auto r = replace_and_restart(program, package, L"\"" + marker + L"\" \"two words\" fenmor://plaid/complete");
    ASSERT_TRUE(r) << r.error();
    EXPECT_EQ(read_file(program), package);
    // The old one is kept aside until the new program's next start.
    EXPECT_EQ(read_file(folder / L"program.exe.old"), old_bytes);

    // Generous: only a program that never starts takes this long.
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    // The target writes its marker after it starts, so the loop polls until the last argument
    // appears or the deadline passes. A partly written file lacks that argument.
    while (read_file(marker).find("complete") == std::string::npos && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    // The previous process id is this test's, since replace_and_restart ran here. The target
    // prints each argument from index 2 on its own line, without quotes.
    EXPECT_EQ(read_file(marker), "previous=" + std::to_string(GetCurrentProcessId()) +
                                     "\ntwo words\nfenmor://plaid/complete\n");
    // Only the new copy was told: this process's environment is as before.
    EXPECT_EQ(GetEnvironmentVariableW(L"FENMOR_UPDATE_PREVIOUS_PID", nullptr, 0), 0u);

    // This must delete the .old copy and keep the program.
    remove_left_aside(program);
    EXPECT_FALSE(exists(folder / L"program.exe.old"));
    EXPECT_TRUE(exists(program));
}

TEST(Win32Update, TheArgumentsAfterTheProgramNameAreKeptAsWritten) {
    // The quoted program path, spaces included, is dropped; the rest is kept as written, quotes
    // too.
    EXPECT_EQ(arguments_after_program(LR"("C:\Program Files\Fenmor\fenmor.exe" fenmor://x "a b")"), LR"(fenmor://x "a b")");
    // An unquoted program name ends at the first space, and the run of spaces after it is dropped.
    EXPECT_EQ(arguments_after_program(LR"(C:\fenmor.exe   --flag)"), L"--flag");
    // Nothing after the program gives an empty string.
    EXPECT_EQ(arguments_after_program(LR"("C:\fenmor.exe")"), L"");
}

TEST(Win32Update, APackageThatDoesNotStartLeavesTheOldProgramInPlace) {
    ScratchFolder folder;
    const std::wstring program = folder / L"program.exe";
    ASSERT_TRUE(CopyFileW(beside_tests(L"fenmor_second_copy.exe").c_str(), program.c_str(), FALSE));
    const std::string old_bytes = read_file(program);

    // Text bytes cannot start as a program, so the new version fails to start.
    auto r = replace_and_restart(program, "this is not a program", L"");
    ASSERT_FALSE(r);
    // rfind from position 0 tests for a prefix.
    EXPECT_EQ(r.error().rfind("the new version did not start: ", 0), 0u) << r.error();
    // After the failure, the old bytes are back in place and neither .old nor .new remains.
    EXPECT_EQ(read_file(program), old_bytes);
    EXPECT_FALSE(exists(folder / L"program.exe.old"));
    EXPECT_FALSE(exists(folder / L"program.exe.new"));
}

// One HTTP answer per connection, from a thread, on a port of its own.
class OneShotServer {
public:
    // The address has port 0, so bind takes a free port chosen by the system, which getsockname
    // then reads back.
    explicit OneShotServer(std::string response) : response_(std::move(response)) {
        WSADATA data;
        WSAStartup(MAKEWORD(2, 2), &data);
        listener_ = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address);
        int size = sizeof address;
        getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &size);
        port_ = ntohs(address.sin_port);
        listen(listener_, 1);
        thread_ = std::thread([this] {
            SOCKET client = accept(listener_, nullptr, nullptr);
            if (client == INVALID_SOCKET) return;
            std::string request;
            char buffer[4096];
            // Reads until the blank line that ends the headers, or until the client stops sending.
            while (request.find("\r\n\r\n") == std::string::npos) {
                int n = recv(client, buffer, sizeof buffer, 0);
                if (n <= 0) break;
                request.append(buffer, n);
            }
            // request_ is set before the answer is sent, so the test can read it once http_get has
            // returned.
            request_ = request;
            send(client, response_.data(), static_cast<int>(response_.size()), 0);
            // Shutting down before closing lets the client see the end of the answer.
            shutdown(client, SD_BOTH);
            closesocket(client);
        });
    }
    ~OneShotServer() {
        // Closing the listener makes a pending accept return INVALID_SOCKET, so the thread ends
        // and join returns even if no client connected.
        closesocket(listener_);
        thread_.join();
        WSACleanup();
    }
    [[nodiscard]] std::string url(const std::string& path) const {
        return "http://127.0.0.1:" + std::to_string(port_) + path;
    }
    std::string request_;

private:
    std::string response_;
    SOCKET listener_;
    int port_ = 0;
    std::thread thread_;
};

std::string answer(const std::string& status, const std::string& body) {
    // Content-Length is the body's byte count, for example 19 for {"version":"0.3.0"}.
    return "HTTP/1.1 " + status + "\r\nContent-Length: " + std::to_string(body.size()) +
           "\r\nConnection: close\r\n\r\n" + body;
}

TEST(Win32Update, DownloadsIntoMemoryWithinItsCeiling) {
    {
        OneShotServer server(answer("200 OK", R"({"version":"0.3.0"})"));
        auto r = http_get(server.url("/latest.json"), 1024, "Fenmor/0.2.0 (windows-x86_64)");
        ASSERT_TRUE(r) << r.error();
        EXPECT_EQ(r->status, 200);
        EXPECT_EQ(r->body, R"({"version":"0.3.0"})");
        EXPECT_EQ(server.request_.rfind("GET /latest.json HTTP/1.1\r\n", 0), 0u) << server.request_;
        EXPECT_NE(server.request_.find("User-Agent: Fenmor/0.2.0 (windows-x86_64)\r\n"), std::string::npos);
    }
    {
        // A 204 answer has no body and no Content-Length.
        OneShotServer server("HTTP/1.1 204 No Content\r\nConnection: close\r\n\r\n");
        auto r = http_get(server.url("/latest.json"), 1024, "Fenmor");
        ASSERT_TRUE(r) << r.error();
        EXPECT_EQ(r->status, 204);
        EXPECT_EQ(r->body, "");
    }
    {
        // A 5000-byte body against a 4096-byte ceiling must fail with a message naming the URL and
        // the limit.
        OneShotServer server(answer("200 OK", std::string(5000, 'x')));
        auto r = http_get(server.url("/package"), 4096, "Fenmor");
        ASSERT_FALSE(r);
        EXPECT_EQ(r.error(), "the answer from " + server.url("/package") + " is longer than 4096 bytes");
    }
    {
        int port = 0;
        {
            OneShotServer closed("");
            port = std::stoi(closed.url("").substr(17));
            // Connects once so the server thread ends; then the port is closed.
            (void)http_get(closed.url("/"), 16, "Fenmor");
        }
        // The server on that port is gone, so connecting must fail.
        auto r = http_get("http://127.0.0.1:" + std::to_string(port) + "/latest.json", 1024, "Fenmor");
        ASSERT_FALSE(r);
        EXPECT_EQ(r.error().rfind("cannot fetch http://127.0.0.1:", 0), 0u) << r.error();
    }
    auto refused = http_get("ftp://example.invalid/x", 16, "Fenmor");
    ASSERT_FALSE(refused);
    // WinHTTP itself knows no other scheme.
    EXPECT_EQ(refused.error().rfind("cannot fetch ftp://example.invalid/x: ", 0), 0u) << refused.error();
}

}  // namespace
}  // namespace fenmor::win32
