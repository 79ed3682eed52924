#include "shell.h"

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <thread>

extern char** environ;

namespace zep {

std::vector<std::string> splitCommandLine(std::string_view text)
{
    std::vector<std::string> words;
    std::string cur;
    bool inWord = false;
    char quote = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        if (quote) {
            if (c == quote) {
                quote = 0;
            } else if (c == '\\' && quote == '"' && i + 1 < text.size()
                       && (text[i + 1] == '"' || text[i + 1] == '\\')) {
                cur += text[++i];
            } else {
                cur += c;
            }
        } else if (c == ' ' || c == '\t' || c == '\n') {
            if (inWord) {
                words.push_back(cur);
                cur.clear();
                inWord = false;
            }
        } else if (c == '"' || c == '\'') {
            quote = c;
            inWord = true;
        } else if (c == '\\' && i + 1 < text.size()) {
            cur += text[++i];
            inWord = true;
        } else {
            cur += c;
            inWord = true;
        }
    }
    if (inWord)
        words.push_back(cur);
    return words;
}

namespace {

pid_t spawn(const std::vector<std::string>& argv, bool detachGroup)
{
    if (argv.empty())
        return -1;
    std::vector<char*> args;
    for (const std::string& a : argv)
        args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    posix_spawnattr_t attr;
    posix_spawnattr_init(&attr);
    if (detachGroup) {
        posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETPGROUP);
        posix_spawnattr_setpgroup(&attr, 0);
    }
    pid_t pid = -1;
    int rc = posix_spawnp(&pid, args[0], nullptr, &attr, args.data(), environ);
    posix_spawnattr_destroy(&attr);
    return rc == 0 ? pid : -1;
}

int waitFor(pid_t pid)
{
    int status = 0;
    while (waitpid(pid, &status, 0) < 0) {
        if (errno != EINTR)
            return -1;
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

} // namespace

bool startDetached(const std::vector<std::string>& argv)
{
    if (argv.empty())
        return false;
    std::vector<char*> args;
    for (const std::string& a : argv)
        args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    // Double fork: the grandchild is adopted by init, so nothing is left to reap.
    // A pipe closed on exec tells whether the program really started.
    int fds[2];
    if (pipe2(fds, O_CLOEXEC) != 0)
        return false;
    pid_t child = fork();
    if (child < 0) {
        close(fds[0]);
        close(fds[1]);
        return false;
    }
    if (child == 0) {
        setsid();
        pid_t grand = fork();
        if (grand == 0) {
            execvp(args[0], args.data());
            char fail = 1;
            (void)!write(fds[1], &fail, 1);
            _exit(127);
        }
        _exit(grand < 0 ? 1 : 0);
    }
    close(fds[1]);
    int status = 0;
    while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    char fail = 0;
    ssize_t n;
    while ((n = read(fds[0], &fail, 1)) < 0 && errno == EINTR) {
    }
    close(fds[0]);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0 && n == 0;
}

int runAndWait(const std::vector<std::string>& argv)
{
    pid_t pid = spawn(argv, false);
    return pid < 0 ? -1 : waitFor(pid);
}

int runShellCommand(const std::string& text)
{
    return runAndWait({"/bin/sh", "-c", text});
}

int runShellCommandUntil(const std::string& text, const std::function<bool()>& abandon)
{
    constexpr auto kStep = std::chrono::milliseconds(20);
    pid_t pid = spawn({"/bin/sh", "-c", text}, false);
    if (pid < 0)
        return -1;
    for (;;) {
        int status = 0;
        pid_t r = waitpid(pid, &status, WNOHANG);
        if (r == pid)
            return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        if (r < 0 && errno != EINTR)
            return -1;
        if (abandon()) {
            std::thread([pid] { waitFor(pid); }).detach();
            return -1;
        }
        std::this_thread::sleep_for(kStep);
    }
}

bool openWithDesktop(const std::string& target)
{
    return startDetached({"xdg-open", target});
}

bool shellOpen(const std::string& target)
{
    if (target.empty())
        return false;
    bool address = target.find("://") != std::string::npos || target.rfind("mailto:", 0) == 0;
    struct stat st;
    if (!address && stat(target.c_str(), &st) == 0) {
        if (S_ISREG(st.st_mode) && access(target.c_str(), X_OK) == 0)
            return startDetached({target});
        return openWithDesktop(target);
    }
    if (!address && target.find('/') == std::string::npos && !findOnPath({target}).empty())
        return startDetached({target});
    return openWithDesktop(target);
}

std::string findOnPath(const std::vector<std::string>& names)
{
    const char* path = std::getenv("PATH");
    std::string_view p = path ? path : "/usr/local/bin:/usr/bin:/bin";
    for (const std::string& name : names) {
        if (name.find('/') != std::string::npos) {
            if (access(name.c_str(), X_OK) == 0)
                return name;
            continue;
        }
        std::size_t pos = 0;
        while (pos <= p.size()) {
            std::size_t end = p.find(':', pos);
            if (end == std::string_view::npos)
                end = p.size();
            std::string dir(p.substr(pos, end - pos));
            if (dir.empty())
                dir.push_back('.');
            std::string full = dir + "/" + name;
            struct stat st;
            if (stat(full.c_str(), &st) == 0 && S_ISREG(st.st_mode) && access(full.c_str(), X_OK) == 0)
                return full;
            pos = end + 1;
        }
    }
    return {};
}

} // namespace zep
