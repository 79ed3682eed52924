// zepscript: the terminal without windows, driven by commands on standard input
// or on the command line (-e), each answered by its data lines and a status line.

#include "zep/script/command.h"
#include "zep/script/input.h"
#include "zep/script/options.h"
#include "zep/script/scriptsession.h"

#include "common/version.h"

#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <iostream>

namespace {

using namespace zep::script;

// Answers on standard output. Those of lines that came together leave together:
// they are written when the program is about to wait (for input or for the host).
class Output {
public:
    void add(const std::string& text) { pending_ += text; }
    // False once nobody reads the output.
    bool flush()
    {
        std::size_t done = 0;
        while (done < pending_.size() && !broken_) {
            ssize_t n = ::write(STDOUT_FILENO, pending_.data() + done, pending_.size() - done);
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0)
                broken_ = true;
            else
                done += std::size_t(n);
        }
        pending_.clear();
        return !broken_;
    }
    bool broken() const { return broken_; }

private:
    std::string pending_;
    bool broken_ = false;
};

// One answer: its data lines, then "ok" or "error" and the reason. A line break
// inside a text would start a line of its own: control characters become blanks.
std::string answerText(const Reply& r)
{
    auto line = [](std::string s) {
        std::replace_if(s.begin(), s.end(), [](char c) { return uint8_t(c) < 0x20; }, ' ');
        return s + "\n";
    };
    std::string out;
    for (const std::string& d : r.data)
        out += line("data: " + d);
    out += r.outcome == Outcome::Ok ? std::string("ok\n") : line("error " + r.error);
    return out;
}

// The password of the environment is taken, then wiped where the process keeps
// it, so that it is not read later from /proc/<pid>/environ.
std::string takeEnvironmentPassword(bool& present)
{
    char* value = std::getenv("ZEP_PASSWORD");
    present = value != nullptr;
    if (!value)
        return {};
    std::string pw = value;
    explicit_bzero(value, std::strlen(value));
    ::unsetenv("ZEP_PASSWORD");
    return pw;
}

bool isWait(Verb v) { return v == Verb::WaitScreen || v == Verb::WaitText || v == Verb::WaitField; }

} // namespace

int main(int argc, char** argv)
{
    // A reader that went away is seen as a failed write, not as a signal.
    std::signal(SIGPIPE, SIG_IGN);
    bool envPassword = false;
    std::string password = takeEnvironmentPassword(envPassword);
    ParsedOptions parsed = parseOptions(std::vector<std::string>(argv + 1, argv + argc),
                                        envPassword ? password.c_str() : nullptr);
    explicit_bzero(password.data(), password.size());
    if (!parsed.options) {
        std::cerr << "zepscript : " << parsed.error << "\n" << usageText();
        return int(Outcome::Usage);
    }
    Options& options = *parsed.options;
    if (options.help) {
        std::cout << usageText();
        return 0;
    }
    if (options.version) {
        std::cout << "zepscript " << zep::version() << "\n";
        return 0;
    }

    ScriptSession script(std::move(options.login), options.timeout);
    Output out;
    Outcome worst = Outcome::Ok;
    // One line of the script; false when the run ends there.
    auto runLine = [&](const std::string& line) {
        Parsed p = parseCommand(line);
        if (!p.command && p.error.empty())
            return true; // blank line or comment
        if (p.command && isWait(p.command->verb) && !out.flush())
            return false;
        Reply reply = p.command ? script.run(*p.command) : Reply::failed(p.error, Outcome::Usage);
        worst = std::max(worst, reply.outcome);
        out.add(answerText(reply));
        if (p.command && p.command->verb == Verb::Quit)
            return false;
        return !out.broken() && (reply.outcome == Outcome::Ok || !options.stopOnError);
    };

    if (!options.commands.empty()) {
        for (const std::string& line : options.commands)
            if (!runLine(line) || !out.flush())
                break;
    } else {
        LineReader input(STDIN_FILENO, script.handover());
        while (auto line = input.next([&] { out.flush(); }))
            if (!runLine(*line))
                break;
    }
    out.flush();
    script.close();
    return int(worst);
}
