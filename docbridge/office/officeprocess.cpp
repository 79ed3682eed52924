#include "docbridge/office/officeprocess.h"

#include "docbridge/office/unosession.h"

#include "common/shell.h"

#include <com/sun/star/lang/DisposedException.hpp>

#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

extern char** environ;

namespace zep::office {

namespace {

constexpr auto kPollInterval = std::chrono::milliseconds(50);
constexpr auto kKillGrace = std::chrono::seconds(5);

bool waitEnded(pid_t pid, std::chrono::steady_clock::time_point deadline)
{
    while (!processEnded(pid)) {
        if (std::chrono::steady_clock::now() >= deadline)
            return false;
        std::this_thread::sleep_for(kPollInterval);
    }
    return true;
}

} // namespace

pid_t startOfficeProcess(const Settings& settings)
{
    std::vector<std::string> args = startCommand(settings);
    // Not on the PATH: the one of the LibreOffice the layer is built for.
    if (args[0].find('/') == std::string::npos && findOnPath({args[0]}).empty())
        args[0] = ZEP_OFFICE_PROGRAM_DIR "/" + args[0];
    std::vector<char*> argv;
    for (auto& a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawnattr_t attr;
    posix_spawn_file_actions_init(&actions);
    posix_spawnattr_init(&attr);
    // The office lives on after us, away from our terminal and its signals.
    posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSID);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    // It outlives us: it keeps none of our files, sockets or pipes open.
    posix_spawn_file_actions_addclosefrom_np(&actions, STDERR_FILENO + 1);
    pid_t pid = -1;
    int rc = posix_spawnp(&pid, argv[0], &actions, &attr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attr);
    if (rc != 0) {
        errno = rc;
        return -1;
    }
    return pid;
}

bool processEnded(pid_t pid, int* exitStatus)
{
    int status = 0;
    pid_t r = waitpid(pid, &status, WNOHANG);
    if (r == 0)
        return false;
    if (r == pid && exitStatus)
        *exitStatus = status;
    return true; // reaped now, or not (or no longer) our child
}

bool officeListening(const Settings& settings)
{
    try {
        return tryConnect(settings).desktop.is();
    } catch (const OfficeError&) {
        return false;
    }
}

bool stopOffice(const Settings& settings, pid_t pid, int timeoutMs)
{
    try {
        UnoSession s = tryConnect(settings);
        if (s.desktop.is())
            s.desktop->terminate();
    } catch (const css::lang::DisposedException&) {
        // The bridge went down with the office: that is the answer.
    } catch (const css::uno::Exception&) {
    } catch (const OfficeError&) {
    }
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    if (pid <= 0) {
        // Not ours to wait for: wait until the pipe is gone.
        while (officeListening(settings)) {
            if (std::chrono::steady_clock::now() >= deadline)
                return false;
            std::this_thread::sleep_for(kPollInterval);
        }
        return true;
    }
    if (waitEnded(pid, deadline))
        return true;
    // soffice is a launcher that forks soffice.bin: end the whole session group.
    ::kill(-pid, SIGTERM);
    if (waitEnded(pid, std::chrono::steady_clock::now() + kKillGrace))
        return true;
    ::kill(-pid, SIGKILL);
    return waitEnded(pid, std::chrono::steady_clock::now() + kKillGrace);
}

} // namespace zep::office
