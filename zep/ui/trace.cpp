#include "trace.h"

#include <cstdio>
#include <ctime>

namespace zep::ui {

namespace {
constexpr std::size_t kDumpLine = 16;
constexpr uint8_t kHostBlank = 0x40;
constexpr uint8_t kLastShown = 0xF9;
constexpr uint8_t kKeepAliveByte = 2;
} // namespace

std::string dumpLines(const uint8_t* data, std::size_t n, const uint8_t* tabhote)
{
    static const char hex[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(n * 5 + 8);
    for (std::size_t start = 0; start < n; start += kDumpLine) {
        std::size_t count = std::min(kDumpLine, n - start);
        for (std::size_t i = 0; i < count; ++i) {
            uint8_t b = data[start + i];
            out += ' ';
            out += hex[b >> 4];
            out += hex[b & 0x0F];
        }
        out.append(3 * (kDumpLine - count), ' ');
        out += " = ";
        for (std::size_t i = 0; i < count; ++i) {
            uint8_t b = data[start + i];
            if (b < kHostBlank || b > kLastShown)
                b = kHostBlank;
            out += char(tabhote[b]);
        }
        out += "\r\n";
    }
    return out;
}

std::string clockText()
{
    std::time_t now = std::time(nullptr);
    std::tm tm{};
    localtime_r(&now, &tm);
    char buf[16];
    std::snprintf(buf, sizeof buf, "%02d:%02d:%02d", tm.tm_hour, tm.tm_min, tm.tm_sec);
    return buf;
}

bool TraceFile::open(const std::string& path)
{
    std::remove(path.c_str());
    file_.reset(std::fopen(path.c_str(), "w+b"));
    return file_ != nullptr;
}

void TraceFile::close() { file_.reset(); }

void TraceFile::append(std::string_view text)
{
    if (!file_)
        return;
    std::fwrite(text.data(), 1, text.size(), file_.get());
    std::fflush(file_.get());
}

void TraceFile::serverType(uint8_t type, const std::string& time)
{
    char hex[4];
    std::snprintf(hex, sizeof hex, "%02X", type);
    append("\r\nServeur=>Client " + time + " " + hex + "\r\n");
}

void TraceFile::frameDump(const uint8_t* data, std::size_t n, const uint8_t* tabhote)
{
    if (!file_)
        return;
    if (std::ftell(file_.get()) >= 2)
        std::fseek(file_.get(), -2, SEEK_CUR);
    append(" " + std::to_string(n) + "\r\n" + dumpLines(data, n, tabhote));
}

void TraceFile::keepAlive(const std::string& time)
{
    char hex[4];
    std::snprintf(hex, sizeof hex, "%02X", kKeepAliveByte);
    append("\r\nKeep Alive Client=>Serveur " + time + " " + hex + "\r\n");
}

} // namespace zep::ui
