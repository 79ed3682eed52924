#pragma once
// zepscript run as its users run it: a child process talked to through pipes,
// one command line in, its answer out.

#include <sys/types.h>

#include <chrono>
#include <optional>
#include <string>
#include <vector>

namespace zepscripttest {

struct Answer {
    std::vector<std::string> data; // the "data: " lines, without the prefix
    bool ok = false;
    std::string error;             // after "error "
};

class ScriptProcess {
public:
    // program with args; env: NAME=value entries added to this process's
    // environment (ZEP_PASSWORD is never inherited). passwordFd >= 0 gets a pipe
    // holding password and a line end, as the descriptor of that number.
    ScriptProcess(const std::string& program, const std::vector<std::string>& args,
                  const std::vector<std::string>& env, int passwordFd = -1, const std::string& password = {});
    ~ScriptProcess();
    ScriptProcess(const ScriptProcess&) = delete;
    ScriptProcess& operator=(const ScriptProcess&) = delete;

    bool started() const { return pid_ > 0; }
    pid_t pid() const { return pid_; }

    void send(const std::string& line);
    // Bytes as they are, without a line end.
    void sendRaw(const std::string& text);
    // The next answer, or nothing when none came in time or the output ended.
    std::optional<Answer> read(std::chrono::milliseconds timeout = std::chrono::seconds(30));
    // send, then read.
    std::optional<Answer> run(const std::string& line, std::chrono::milliseconds timeout = std::chrono::seconds(30));
    // Closes standard input and waits for the exit status (-1 when it had to be killed).
    int finish(std::chrono::milliseconds timeout = std::chrono::seconds(30));
    // Everything written on standard output and standard error so far.
    const std::string& output() const { return out_; }
    std::string errors();
    // Resident memory of the process, in KiB.
    long residentKb() const;

private:
    // A whole line of standard output, waiting at most until deadline.
    std::optional<std::string> line(std::chrono::steady_clock::time_point deadline);
    pid_t pid_ = -1;
    int in_ = -1, outFd_ = -1, errFd_ = -1;
    std::string pending_; // read, not yet split into lines
    std::string out_;
    std::string err_;
    int status_ = -2;
};

// The answer lines of a whole run's output, in order.
std::vector<Answer> answersOf(const std::string& output);

} // namespace zepscripttest
