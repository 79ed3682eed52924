#include "zep/core/terminal/trace.h"

#include <algorithm>
#include <charconv>
#include <ctime>
#include <fcntl.h>
#include <unistd.h>

#include "hostlink/protocol.h"

namespace zep::core {
namespace {
constexpr int kBytesPerLine = 16;
constexpr uint8_t kHostBlank = 0x40;
constexpr uint8_t kLastShown = 0xF9;
constexpr std::string_view kFromHost = "Serveur=>Client ";
constexpr char kHex[] = "0123456789ABCDEF";

int hexValue(char c)
{
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

std::string hexByte(uint8_t b) { return {kHex[b >> 4], kHex[b & 0x0F]}; }

std::vector<std::string_view> words(std::string_view line)
{
    std::vector<std::string_view> out;
    std::size_t i = 0;
    while (i < line.size()) {
        while (i < line.size() && (line[i] == ' ' || line[i] == '\r' || line[i] == '\t'))
            ++i;
        std::size_t j = i;
        while (j < line.size() && line[j] != ' ' && line[j] != '\r' && line[j] != '\t')
            ++j;
        if (j > i)
            out.push_back(line.substr(i, j - i));
        i = j;
    }
    return out;
}
} // namespace

int createTraceFile(const std::string& path)
{
    ::unlink(path.c_str());
    return ::open(path.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
}

std::string traceTime()
{
    std::time_t now = std::time(nullptr);
    std::tm tm{};
    localtime_r(&now, &tm);
    char buf[16];
    std::strftime(buf, sizeof buf, "%H:%M:%S", &tm);
    return buf;
}

std::string traceDump(std::span<const uint8_t> bytes, std::span<const uint8_t, 256> tabhote)
{
    std::string out;
    out.reserve(bytes.size() / kBytesPerLine * 72 + 72);
    for (std::size_t start = 0; start < bytes.size(); start += kBytesPerLine) {
        std::size_t count = std::min<std::size_t>(kBytesPerLine, bytes.size() - start);
        for (std::size_t k = 0; k < count; ++k) {
            uint8_t b = bytes[start + k];
            out += ' ';
            out += kHex[b >> 4];
            out += kHex[b & 0x0F];
        }
        out.append(3 * (kBytesPerLine - count), ' ');
        out += " = ";
        for (std::size_t k = 0; k < count; ++k) {
            uint8_t b = bytes[start + k];
            if (b < kHostBlank || b > kLastShown)
                b = kHostBlank;
            out += char(tabhote[b]);
        }
        out += "\r\n";
    }
    return out;
}

std::string traceFromHost(uint8_t type, std::span<const uint8_t> body, std::span<const uint8_t, 256> tabhote,
                          const std::string& time)
{
    std::string out = "\r\n";
    out += kFromHost;
    out += time;
    out += ' ';
    out += hexByte(type);
    if (type != hostlink::kTypeScreen)
        return out + "\r\n";
    return out + " " + std::to_string(body.size()) + "\r\n" + traceDump(body, tabhote);
}

std::string traceKeepAlive(const std::string& time)
{
    return "\r\nKeep Alive Client=>Serveur " + time + " " + hexByte(hostlink::kKeepAlive) + "\r\n";
}

std::string traceFileName(const std::string& host, const std::string& port, const std::string& device)
{
    std::string name = host + "_" + port + "_" + device + ".txt";
    for (char& c : name)
        if (c == '/' || c == '\\' || static_cast<unsigned char>(c) < 0x20)
            c = '_';
    return name;
}

bool TraceFile::open(const std::string& path)
{
    int fd = createTraceFile(path);
    file_.reset(fd >= 0 ? ::fdopen(fd, "w+b") : nullptr);
    if (!file_ && fd >= 0)
        ::close(fd);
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

std::vector<std::vector<uint8_t>> hostMessagesFromTrace(std::string_view text)
{
    std::vector<std::vector<uint8_t>> messages;
    std::size_t pos = 0;
    while ((pos = text.find(kFromHost, pos)) != std::string_view::npos) {
        std::size_t eol = text.find('\n', pos);
        std::string_view header = text.substr(pos, eol == std::string_view::npos ? text.size() - pos : eol - pos);
        pos = eol == std::string_view::npos ? text.size() : eol + 1;
        // "Serveur=>Client <time> 00 <length>"
        auto w = words(header.substr(kFromHost.size()));
        if (w.size() != 3 || w[1] != "00")
            continue;
        std::size_t length = 0;
        auto [p, ec] = std::from_chars(w[2].data(), w[2].data() + w[2].size(), length);
        if (ec != std::errc() || p != w[2].data() + w[2].size() || length > std::size_t(hostlink::kMessageCapacity))
            continue;
        std::vector<uint8_t> msg;
        msg.reserve(length);
        while (msg.size() < length && pos < text.size()) {
            std::size_t end = text.find('\n', pos);
            std::string_view line = text.substr(pos, end == std::string_view::npos ? text.size() - pos : end - pos);
            pos = end == std::string_view::npos ? text.size() : end + 1;
            std::size_t want = std::min<std::size_t>(kBytesPerLine, length - msg.size());
            // Each byte is " XX" at a fixed place; the text after " = " is not read.
            if (line.size() < 3 * want)
                break;
            bool ok = true;
            for (std::size_t k = 0; k < want && ok; ++k) {
                int hi = hexValue(line[3 * k + 1]), lo = hexValue(line[3 * k + 2]);
                ok = line[3 * k] == ' ' && hi >= 0 && lo >= 0;
                if (ok)
                    msg.push_back(uint8_t(hi << 4 | lo));
            }
            if (!ok)
                break;
        }
        if (msg.size() == length)
            messages.push_back(std::move(msg));
    }
    return messages;
}

} // namespace zep::core
