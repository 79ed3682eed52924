#include "scriptprocess.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <thread>

extern char** environ;

namespace zepscripttest {

namespace {

bool parseLine(const std::string& l, Answer& a, bool& complete)
{
    complete = true;
    if (l.rfind("data: ", 0) == 0) {
        a.data.push_back(l.substr(6));
        complete = false;
        return true;
    }
    if (l == "ok") {
        a.ok = true;
        return true;
    }
    if (l.rfind("error ", 0) == 0) {
        a.error = l.substr(6);
        return true;
    }
    return false;
}

} // namespace

ScriptProcess::ScriptProcess(const std::string& program, const std::vector<std::string>& args,
                             const std::vector<std::string>& env, int passwordFd, const std::string& password)
{
    int in[2], out[2], err[2], pw[2] = {-1, -1};
    if (::pipe2(in, O_CLOEXEC) || ::pipe2(out, O_CLOEXEC) || ::pipe2(err, O_CLOEXEC))
        return;
    if (passwordFd >= 0) {
        if (::pipe2(pw, O_CLOEXEC))
            return;
        std::string text = password + "\n";
        (void)!::write(pw[1], text.data(), text.size());
        ::close(pw[1]);
    }
    posix_spawn_file_actions_t fa;
    posix_spawn_file_actions_init(&fa);
    posix_spawn_file_actions_adddup2(&fa, in[0], 0);
    posix_spawn_file_actions_adddup2(&fa, out[1], 1);
    posix_spawn_file_actions_adddup2(&fa, err[1], 2);
    if (passwordFd >= 0)
        posix_spawn_file_actions_adddup2(&fa, pw[0], passwordFd);

    std::vector<std::string> envText;
    for (char** e = environ; *e; ++e)
        if (std::strncmp(*e, "ZEP_PASSWORD=", 13) != 0)
            envText.emplace_back(*e);
    envText.insert(envText.end(), env.begin(), env.end());
    std::vector<char*> envp;
    for (std::string& e : envText)
        envp.push_back(e.data());
    envp.push_back(nullptr);
    std::vector<std::string> argText{program};
    argText.insert(argText.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (std::string& a : argText)
        argv.push_back(a.data());
    argv.push_back(nullptr);

    if (posix_spawn(&pid_, program.c_str(), &fa, nullptr, argv.data(), envp.data()) != 0)
        pid_ = -1;
    posix_spawn_file_actions_destroy(&fa);
    ::close(in[0]);
    ::close(out[1]);
    ::close(err[1]);
    if (pw[0] >= 0)
        ::close(pw[0]);
    in_ = in[1];
    outFd_ = out[0];
    errFd_ = err[0];
}

ScriptProcess::~ScriptProcess()
{
    if (pid_ > 0 && status_ == -2) {
        ::kill(pid_, SIGKILL);
        ::waitpid(pid_, nullptr, 0);
    }
    for (int fd : {in_, outFd_, errFd_})
        if (fd >= 0)
            ::close(fd);
}

void ScriptProcess::send(const std::string& line) { sendRaw(line + "\n"); }

void ScriptProcess::sendRaw(const std::string& text)
{
    std::size_t done = 0;
    while (done < text.size()) {
        ssize_t n = ::write(in_, text.data() + done, text.size() - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return;
        done += std::size_t(n);
    }
}

std::optional<std::string> ScriptProcess::line(std::chrono::steady_clock::time_point deadline)
{
    for (;;) {
        if (auto nl = pending_.find('\n'); nl != std::string::npos) {
            std::string l = pending_.substr(0, nl);
            pending_.erase(0, nl + 1);
            return l;
        }
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0)
            return std::nullopt;
        pollfd p{outFd_, POLLIN, 0};
        if (::poll(&p, 1, int(left.count())) <= 0)
            continue;
        char buf[65536];
        ssize_t n = ::read(outFd_, buf, sizeof buf);
        if (n <= 0)
            return std::nullopt;
        pending_.append(buf, std::size_t(n));
        out_.append(buf, std::size_t(n));
    }
}

std::optional<Answer> ScriptProcess::read(std::chrono::milliseconds timeout)
{
    auto deadline = std::chrono::steady_clock::now() + timeout;
    Answer a;
    for (;;) {
        auto l = line(deadline);
        if (!l)
            return std::nullopt;
        bool complete = false;
        if (!parseLine(*l, a, complete))
            return std::nullopt;
        if (complete)
            return a;
    }
}

std::optional<Answer> ScriptProcess::run(const std::string& line, std::chrono::milliseconds timeout)
{
    send(line);
    return read(timeout);
}

int ScriptProcess::finish(std::chrono::milliseconds timeout)
{
    if (in_ >= 0) {
        ::close(in_);
        in_ = -1;
    }
    auto deadline = std::chrono::steady_clock::now() + timeout;
    while (status_ == -2) {
        while (line(std::chrono::steady_clock::now()))
            ; // keep the pipe drained
        int st = 0;
        pid_t r = ::waitpid(pid_, &st, WNOHANG);
        if (r == pid_) {
            status_ = WIFEXITED(st) ? WEXITSTATUS(st) : -1;
            break;
        }
        if (std::chrono::steady_clock::now() > deadline) {
            ::kill(pid_, SIGKILL);
            ::waitpid(pid_, nullptr, 0);
            status_ = -1;
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    // What is left in the pipe.
    char buf[65536];
    ssize_t n;
    while ((n = ::read(outFd_, buf, sizeof buf)) > 0) {
        pending_.append(buf, std::size_t(n));
        out_.append(buf, std::size_t(n));
    }
    return status_;
}

std::string ScriptProcess::errors()
{
    int flags = ::fcntl(errFd_, F_GETFL);
    ::fcntl(errFd_, F_SETFL, flags | O_NONBLOCK);
    char buf[4096];
    ssize_t n;
    while ((n = ::read(errFd_, buf, sizeof buf)) > 0)
        err_.append(buf, std::size_t(n));
    return err_;
}

long ScriptProcess::residentKb() const
{
    std::ifstream status("/proc/" + std::to_string(pid_) + "/status");
    std::string key;
    while (status >> key) {
        if (key == "VmRSS:") {
            long kb = 0;
            status >> kb;
            return kb;
        }
        status.ignore(1 << 20, '\n');
    }
    return -1;
}

std::vector<Answer> answersOf(const std::string& output)
{
    std::vector<Answer> all;
    Answer a;
    std::size_t start = 0;
    while (start < output.size()) {
        std::size_t nl = output.find('\n', start);
        if (nl == std::string::npos)
            break;
        bool complete = false;
        if (parseLine(output.substr(start, nl - start), a, complete) && complete) {
            all.push_back(a);
            a = {};
        }
        start = nl + 1;
    }
    return all;
}

} // namespace zepscripttest
