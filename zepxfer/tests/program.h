#pragma once
// The built zepxfer run as a process from a program folder of its own: a copy of the
// program, its scripts and libzeplink.so.

#include "fixture.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

#include <vector>

extern char** environ;

namespace xfertest {

struct Outcome {
    int status = -1;     // exit status, or -1 when it did not end normally
    std::string out;     // standard output
    std::string err;     // standard error
};

class XferProgram : public XferScratch {
protected:
    void SetUp() override
    {
        XferScratch::SetUp();
        prog_ = dir_ / "prog";
        fs::create_directories(prog_);
        const fs::path bin = ZEP_BIN_DIR;
        for (const char* f : {"zepxfer", "zexcel1.sh", "zexcel2.sh"})
            fs::copy_file(bin / f, prog_ / f);
        // The real library when it is built; the start-up search only needs the name.
        if (fs::exists(bin / "libzeplink.so"))
            fs::copy_file(bin / "libzeplink.so", prog_ / "libzeplink.so");
        else
            std::ofstream(prog_ / "libzeplink.so") << "";
    }

    // Runs the program without any display.
    Outcome run(const std::vector<std::string>& args)
    {
        std::string exe = (prog_ / "zepxfer").string();
        std::vector<std::string> argv{exe};
        argv.insert(argv.end(), args.begin(), args.end());
        std::vector<char*> cargv;
        for (std::string& a : argv)
            cargv.push_back(a.data());
        cargv.push_back(nullptr);

        std::vector<std::string> env;
        for (char** e = environ; *e; ++e) {
            std::string v = *e;
            if (v.rfind("DISPLAY=", 0) == 0 || v.rfind("WAYLAND_DISPLAY=", 0) == 0
                || v.rfind("QT_QPA_PLATFORM=", 0) == 0)
                continue;
            env.push_back(v);
        }
        env.push_back("QT_QPA_PLATFORM=xcb");   // a window would need an X server here
        std::vector<char*> cenv;
        for (std::string& e : env)
            cenv.push_back(e.data());
        cenv.push_back(nullptr);

        std::string outPath = path("stdout.txt"), errPath = path("stderr.txt");
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 1, outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        posix_spawn_file_actions_addopen(&actions, 2, errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
        pid_t pid = -1;
        Outcome o;
        if (posix_spawn(&pid, exe.c_str(), &actions, nullptr, cargv.data(), cenv.data()) == 0) {
            int st = 0;
            while (waitpid(pid, &st, 0) < 0 && errno == EINTR) {
            }
            o.status = WIFEXITED(st) ? WEXITSTATUS(st) : -1;
        }
        posix_spawn_file_actions_destroy(&actions);
        o.out = read(outPath);
        o.err = read(errPath);
        return o;
    }

    fs::path prog_;
};

} // namespace xfertest
