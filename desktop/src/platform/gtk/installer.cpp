/*
 * Replaces the running executable with a new build and hands over to it through a Unix socket
 * pair. install_and_restart writes the package to a temporary file in the executable's directory,
 * keeps the old file under a second hard link, renames the new file over the executable's name,
 * starts it with its socket end as descriptor 3 (named in an environment variable) and waits up to
 * sixty seconds for "started\n"; on any failure after the rename it moves the old file back. The
 * new program calls take_over_from_previous_copy, which sends that message, blocks until the old
 * process's end of the socket closes, then waits on the session bus for the single-instance name
 * to be released.
 */
#include "installer.h"

#include <fcntl.h>
#include <gio/gio.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <thread>

#include "glib_ptr.h"

extern char** environ;

namespace fenmor::gtk {

namespace {

// The new program finds its end of the hand-over socket in this variable.
constexpr const char* handoff_variable = "FENMOR_UPDATE_HANDOFF_FD";
// The first descriptor above stdin, stdout and stderr; the receiving side ignores any value of 2
// or below.
constexpr int handoff_fd = 3;
// Matched without its terminating NUL, so the exchange is exactly 8 bytes.
constexpr const char started_message[] = "started\n";
// How long the new program has to report that it has started.
constexpr int start_timeout_ms = 60000;

std::string errno_text() {
    return std::strerror(errno);
}

Result<std::string> running_executable() {
    std::string path(4096, '\0');
    ssize_t n = readlink("/proc/self/exe", path.data(), path.size());
    // readlink does not terminate the string, and a result filling the whole buffer may be cut
    // short, so it counts as failure too.
    if (n <= 0 || static_cast<std::size_t>(n) >= path.size()) return make_error("cannot find the running program's file");
    path.resize(static_cast<std::size_t>(n));
    constexpr std::string_view deleted = " (deleted)";
    // Linux appends " (deleted)" to the link once the file has been unlinked; installing next to
    // such a path would not replace what is running.
    if (path.size() > deleted.size() && path.compare(path.size() - deleted.size(), deleted.size(), deleted) == 0) {
        return make_error("the running program's file has been removed or replaced since it started");
    }
    return path;
}

// Loops over short writes and retries on EINTR; a write of zero bytes also counts as failure.
Result<void> write_all(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        ssize_t n = write(fd, bytes.data(), bytes.size());
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return make_error(errno_text());
        bytes.remove_prefix(static_cast<std::size_t>(n));
    }
    return {};
}

// The new file, complete and with the old one's mode, beside `exe`.
Result<std::string> write_beside(const std::string& exe, const std::string& package) {
    struct stat old {};
    if (stat(exe.c_str(), &old) != 0) return make_error("cannot read the running program's file: " + errno_text());
    // Staying in the executable's directory keeps the later rename on one file system, where it
    // replaces the name atomically.
    std::string dir = exe.substr(0, exe.rfind('/'));
    std::string temp = dir + "/.fenmor-update-XXXXXX";
    int fd = mkostemp(temp.data(), O_CLOEXEC);
    if (fd < 0) return make_error("cannot write the update into " + dir + ": " + errno_text());
    auto written = write_all(fd, package);
    // Each step runs only while the previous ones succeeded, close always runs, and the first
    // error is kept; 07777 copies the permission bits, including execute.
    if (written && fchmod(fd, old.st_mode & 07777) != 0) written = make_error(errno_text());
    // Flushes the contents to disk before the rename can make this file the program.
    if (written && fsync(fd) != 0) written = make_error(errno_text());
    if (close(fd) != 0 && written) written = make_error(errno_text());
    if (!written) {
        unlink(temp.c_str());
        return make_error("cannot write the update into " + dir + ": " + written.error());
    }
    return temp;
}

std::string exit_text(int status) {
    if (WIFEXITED(status)) return "it exited with status " + std::to_string(WEXITSTATUS(status));
    if (WIFSIGNALED(status)) return "it was ended by signal " + std::to_string(WTERMSIG(status));
    return "it stopped";
}

// Starts `exe` with `args` and its end of `socket` as the hand-over descriptor.
Result<pid_t> start(const std::string& exe, const std::vector<std::string>& args, int socket) {
    std::vector<std::string> env_strings;
    // Drops any inherited hand-over entry (any variable whose name starts with it) so the child
    // sees exactly one.
    for (char** e = environ; *e != nullptr; ++e) {
        if (std::strncmp(*e, handoff_variable, std::strlen(handoff_variable)) != 0) env_strings.emplace_back(*e);
    }
    env_strings.push_back(std::string(handoff_variable) + "=" + std::to_string(handoff_fd));
    std::vector<char*> envp;
    for (auto& e : env_strings) envp.push_back(e.data());
    envp.push_back(nullptr);
    // Copied because posix_spawn wants mutable char pointers.
    std::vector<std::string> arg_strings = args;
    std::vector<char*> argv;
    for (auto& a : arg_strings) argv.push_back(a.data());
    argv.push_back(nullptr);

    // The socket is close-on-exec; the dup2 action gives the child a copy at descriptor 3, while
    // every other close-on-exec descriptor stays behind.
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // dup2 onto itself clears close-on-exec.
    posix_spawn_file_actions_adddup2(&actions, socket, handoff_fd);
    pid_t pid = 0;
    int rc = posix_spawn(&pid, exe.c_str(), &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    // posix_spawn returns its error number instead of setting errno.
    if (rc != 0) return make_error(std::strerror(rc));
    return pid;
}

// Waits for the started message on `fd`; the error says why it did not come.
Result<void> await_start(int fd, pid_t pid) {
    std::string got;
    // The message may arrive in several reads; reading stops once 8 bytes or more have come.
    while (got.size() < sizeof started_message - 1) {
        pollfd p{fd, POLLIN, 0};
        int ready = poll(&p, 1, start_timeout_ms);
        if (ready < 0 && errno == EINTR) continue;
        // On timeout the child is killed and reaped so it leaves no zombie behind.
        if (ready == 0) {
            kill(pid, SIGKILL);
            waitpid(pid, nullptr, 0);
            return make_error("it gave no sign of life within " + std::to_string(start_timeout_ms / 1000) + " seconds");
        }
        char buffer[16];
        ssize_t n = read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        // End of stream means the child closed its end, usually by exiting; its status explains
        // why.
        if (n <= 0) {
            int status = 0;
            waitpid(pid, &status, 0);
            return make_error(exit_text(status));
        }
        got.append(buffer, static_cast<std::size_t>(n));
    }
    // Also catches extra bytes that came in the same read as the message.
    if (got != started_message) {
        kill(pid, SIGKILL);
        waitpid(pid, nullptr, 0);
        return make_error("it answered something else than that it started");
    }
    return {};
}

}  // namespace

Result<void> install_and_restart(const std::string& package, const std::vector<std::string>& args) {
    auto exe = running_executable();
    if (!exe) return make_error(exe.error());
    auto temp = write_beside(*exe, package);
    if (!temp) return make_error(temp.error());

    // The old file stays reachable under a second name until the new one runs.
    const std::string previous = *exe + ".previous";
    // A leftover from an earlier update would make link fail with EEXIST.
    unlink(previous.c_str());
    if (link(exe->c_str(), previous.c_str()) != 0) {
        std::string why = errno_text();
        unlink(temp->c_str());
        return make_error("cannot keep the running program aside: " + why);
    }
    // The running process keeps its open inode; only the name now points at the new file.
    if (rename(temp->c_str(), exe->c_str()) != 0) {
        std::string why = errno_text();
        unlink(temp->c_str());
        unlink(previous.c_str());
        return make_error("cannot put the update in place of " + *exe + ": " + why);
    }
    // Moving the kept file back also removes the ".previous" name.
    auto restore = [&](const std::string& why) -> Result<void> {
        std::string message = "the new version did not start: " + why;
        if (rename(previous.c_str(), exe->c_str()) != 0) {
            message += " (and the previous program could not be put back: " + errno_text() + ")";
        }
        return make_error(message);
    };

    int pair[2];
    // Close-on-exec here, so only the descriptor duplicated in start reaches the child.
    if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, pair) != 0) return restore(errno_text());
    auto child = start(*exe, args, pair[1]);
    // Our copy of the child's end must go, or await_start would never see end of stream when the
    // child dies.
    close(pair[1]);
    if (!child) {
        close(pair[0]);
        return restore(child.error());
    }
    if (auto started = await_start(pair[0], *child); !started) {
        close(pair[0]);
        return restore(started.error());
    }
    // Our end stays open until this process ends: the new program waits for that.
    unlink(previous.c_str());
    return {};
}

void take_over_from_previous_copy(const char* app_id) {
    const char* fd_text = std::getenv(handoff_variable);
    if (fd_text == nullptr) return;
    // Text that is not a number gives 0, which the check below refuses.
    int fd = std::atoi(fd_text);
    // Children of this program must not take this descriptor for a hand-over of their own.
    unsetenv(handoff_variable);
    if (fd <= 2) return;
    // Keeps programs this one starts later from inheriting the socket.
    fcntl(fd, F_SETFD, FD_CLOEXEC);
    (void)write_all(fd, started_message);
    // The previous copy ends once it has heard; its end of the socket closes with it.
    char c;
    // Any bytes are ignored; only end of stream, when the previous process exits, ends the wait.
    while (true) {
        ssize_t n = read(fd, &c, 1);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
    }
    close(fd);
    // The bus may take a moment to see that the previous copy has gone and to
    // free the single instance's name.
    GErrorPtr error;
    GObjectPtr<GDBusConnection> bus(g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, error.out()));
    if (!bus) return;
    // At most 100 checks 50 ms apart, about five seconds; a failed call reads as no owner and ends
    // the wait as well.
    for (int i = 0; i < 100; ++i) {
        GPtr<GVariant, g_variant_unref> owned(g_dbus_connection_call_sync(
            bus.get(), "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus", "NameHasOwner",
            g_variant_new("(s)", app_id), G_VARIANT_TYPE("(b)"), G_DBUS_CALL_FLAGS_NONE, -1, nullptr, nullptr));
        gboolean has_owner = FALSE;
        if (owned) g_variant_get(owned.get(), "(b)", &has_owner);
        if (!has_owner) return;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
}

}  // namespace fenmor::gtk
