#include "demohost/trace.h"

#include <cerrno>
#include <chrono>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace demohost {

namespace {
std::string stamp()
{
    using namespace std::chrono;
    auto now = system_clock::now();
    std::time_t t = system_clock::to_time_t(now);
    std::tm tm{};
    localtime_r(&t, &tm);
    char buf[32];
    auto ms = duration_cast<milliseconds>(now.time_since_epoch()).count() % 1000;
    std::snprintf(buf, sizeof buf, "%02d:%02d:%02d.%03d", tm.tm_hour, tm.tm_min, tm.tm_sec, int(ms));
    return buf;
}
constexpr std::size_t kDumpLimit = 4096; // longer frames are dumped in part
} // namespace

Trace::Trace(const std::string& path, bool quiet) : quiet_(quiet)
{
    if (path.empty())
        return;
    // Added to, never through a link, and only when it is a file of ours.
    int fd = ::open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
    struct stat st;
    if (fd < 0 || ::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_uid != ::geteuid()
        || ::fchmod(fd, 0600) != 0) {
        error_ = "Fichier de trace refusé : " + path + (fd < 0 ? " (" + std::string(std::strerror(errno)) + ")"
                                                               : std::string(" (pas un fichier à soi)"));
        if (fd >= 0)
            ::close(fd);
        return;
    }
    file_.reset(::fdopen(fd, "a"));
    if (!file_)
        ::close(fd);
}

void Trace::line(const std::string& text)
{
    std::lock_guard lock(mutex_);
    std::fputs(text.c_str(), file_.get());
    std::fputc('\n', file_.get());
    std::fflush(file_.get());
}

void Trace::frame(int conn, bool inbound, const uint8_t* data, std::size_t n, bool scrambled, const char* what)
{
    if (!enabled())
        return;
    std::string s = stamp() + " #" + std::to_string(conn) + (inbound ? " client=>serveur " : " serveur=>client ")
        + std::to_string(n) + " octets" + (scrambled ? " brouillés" : "") + " (" + what + ")";
    std::size_t shown = n < kDumpLimit ? n : kDumpLimit;
    for (std::size_t i = 0; i < shown; ++i) {
        if (i % 32 == 0)
            s += "\n    ";
        char hex[4];
        std::snprintf(hex, sizeof hex, "%02X ", data[i]);
        s += hex;
    }
    if (shown < n)
        s += "\n    ...";
    line(s);
}

void Trace::note(int conn, const std::string& text)
{
    if (enabled())
        line(stamp() + " #" + std::to_string(conn) + " " + text);
}

void Trace::fault(int conn, const std::string& text)
{
    std::string s = stamp() + " #" + std::to_string(conn) + " ERREUR client: " + text;
    if (enabled())
        line(s);
    else if (!quiet_)
        std::fprintf(stderr, "demohost: %s\n", s.c_str());
}

} // namespace demohost
