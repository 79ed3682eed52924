// zeprestart: puts the new copy of zep that zep downloaded from its host in place
// of zep, removes the update marker and starts zep again with the same profile.
// zep starts it and ends. Without the marker it does nothing.

#include "swap.h"

#include "common/paths.h"
#include "common/shell.h"

#include <QApplication>
#include <QMessageBox>

#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <thread>

using namespace std::chrono_literals;
using namespace zep::restart;

namespace {

using Clock = std::chrono::steady_clock;

// zep is ending when it starts us.
constexpr auto kStartDelay = 100ms;
// A program that is still ending gets this long before the user is asked to close it.
constexpr auto kGrace = 2s;
constexpr auto kQuietRetry = 100ms;
// Without a display nobody can answer a box: the text goes to standard error once
// a second, and the update is given up after this many seconds (ZEP_RESTART_TIMEOUT).
constexpr int kDefaultTimeout = 120;

bool hasDisplay()
{
    auto set = [](const char* name) {
        const char* v = std::getenv(name);
        return v && *v;
    };
    const char* platform = std::getenv("QT_QPA_PLATFORM");
    const std::string p = platform ? platform : "";
    if (p.rfind("offscreen", 0) == 0 || p.rfind("minimal", 0) == 0)
        return false;
    return set("DISPLAY") || set("WAYLAND_DISPLAY");
}

std::chrono::seconds timeout()
{
    const char* v = std::getenv("ZEP_RESTART_TIMEOUT");
    int s = v ? std::atoi(v) : 0;
    return std::chrono::seconds(s > 0 ? s : kDefaultTimeout);
}

// Puts the replacement in place, asking the user to close the program for as long
// as it is in use. False when the time without a display ran out.
bool waitAndReplace(int& argc, char** argv, const SwapPaths& paths)
{
    const auto begin = Clock::now();
    const auto limit = timeout();
    bool display = hasDisplay();
    std::unique_ptr<QApplication> app;
    for (;;) {
        std::string why;
        if (programRunning(paths.program))
            why = paths.program + " est en cours d'exécution";
        else if (replaceProgram(paths, why))
            return true;
        const auto waited = Clock::now() - begin;
        if (waited < kGrace) {
            std::this_thread::sleep_for(kQuietRetry);
            continue;
        }
        const std::string text = "Impossible de supprimer\n" + paths.program + "\nFermer ce programme";
        if (display && !app) {
            // A display that does not answer would abort Qt: offscreen comes last in
            // the list of platforms, and then the text goes to standard error.
            const char* platform = std::getenv("QT_QPA_PLATFORM");
            if (!platform || !*platform) {
                const char* wayland = std::getenv("WAYLAND_DISPLAY");
                ::setenv("QT_QPA_PLATFORM", wayland && *wayland ? "wayland;xcb;offscreen" : "xcb;offscreen", 1);
            }
            app = std::make_unique<QApplication>(argc, argv);
            display = QGuiApplication::platformName() != QStringLiteral("offscreen");
        }
        if (display) {
            QMessageBox box(QMessageBox::NoIcon, QStringLiteral("Erreur"), QString::fromLocal8Bit(text),
                            QMessageBox::Ok);
            box.setTextFormat(Qt::PlainText);
            box.exec();
            continue;
        }
        std::fprintf(stderr, "%s\n(%s)\n", text.c_str(), why.c_str());
        if (waited >= limit)
            return false;
        std::this_thread::sleep_for(1s);
    }
}

int startProgram(const SwapPaths& paths, const std::string& profile)
{
    if (zep::startDetached(restartCommand(paths, profile)))
        return 0;
    std::fprintf(stderr, "zeprestart : impossible de lancer %s\n", paths.program.c_str());
    return 1;
}

} // namespace

int main(int argc, char** argv)
{
    const SwapPaths paths = swapPaths(zep::programFolder());
    struct stat st;
    if (::lstat(paths.marker.c_str(), &st) != 0)
        return 0;
    std::this_thread::sleep_for(kStartDelay);
    const std::string profile = profileArgument(argc, argv);

    if (!isRegularFile(paths.replacement)) {
        // An update that brought no new program: nothing to swap, and the marker
        // would keep zep from starting.
        std::fprintf(stderr, "zeprestart : pas de nouveau programme %s, %s reste tel quel\n",
                     paths.replacement.c_str(), paths.program.c_str());
        ::unlink(paths.marker.c_str());
        return startProgram(paths, profile);
    }
    if (!waitAndReplace(argc, argv, paths)) {
        abandonUpdate(paths);
        std::fprintf(stderr, "zeprestart : mise à jour abandonnée, %s reste tel quel\n",
                     paths.program.c_str());
        return 1;
    }
    ::unlink(paths.marker.c_str());
    return startProgram(paths, profile);
}
