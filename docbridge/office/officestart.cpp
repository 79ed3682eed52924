#include "docbridge/office/officestart.h"

#include "common/shell.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <string>
#include <vector>

extern char** environ;

namespace zep::office {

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

bool officePipeAnswers(const Settings& settings)
{
    // The name UNO gives a pipe's socket: /tmp/OSL_PIPE_<uid>_<name>.
    std::string path = "/tmp/OSL_PIPE_" + std::to_string(::getuid()) + "_" + settings.pipeName;
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    if (path.size() >= sizeof addr.sun_path)
        return false;
    std::memcpy(addr.sun_path, path.c_str(), path.size() + 1);
    int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return false;
    bool answers = ::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0;
    ::close(fd);
    return answers;
}

} // namespace zep::office
