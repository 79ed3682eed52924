#include "docbridge/office/officeprocess.h"

#include "docbridge/office/unosession.h"

#include <com/sun/star/lang/DisposedException.hpp>

#include <chrono>
#include <csignal>
#include <thread>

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
