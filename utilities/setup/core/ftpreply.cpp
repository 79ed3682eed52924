#include "ftpreply.h"

#include "common/text.h"

namespace setup {

namespace {

constexpr std::size_t kMaxReplyBytes = 65536;

bool isDigit(char c) { return c >= '0' && c <= '9'; }

// "ddd" with a first digit 1-5, followed by the end of the line, a blank or '-'.
bool startsWithCode(std::string_view line)
{
    return line.size() >= 3 && line[0] >= '1' && line[0] <= '5' && isDigit(line[1]) && isDigit(line[2]);
}

// Reads a decimal number of at most max; false when there is none or it is larger.
bool number(std::string_view text, std::size_t& pos, int max, int& value)
{
    std::size_t begin = pos;
    long v = 0;
    while (pos < text.size() && isDigit(text[pos])) {
        v = v * 10 + (text[pos] - '0');
        if (v > max)
            return false;
        ++pos;
    }
    value = int(v);
    return pos > begin;
}

} // namespace

std::string FtpReply::text() const
{
    std::string t;
    for (const std::string& l : lines) {
        if (!t.empty())
            t += '\n';
        t += l;
    }
    return t;
}

std::string displayText(std::string_view bytes)
{
    for (std::size_t i = 0; i < bytes.size();) {
        auto b = static_cast<unsigned char>(bytes[i]);
        std::size_t extra = b < 0x80                ? 0
                            : b >= 0xC2 && b <= 0xDF ? 1
                            : (b & 0xF0) == 0xE0     ? 2
                            : b >= 0xF0 && b <= 0xF4 ? 3
                                                     : bytes.size();
        if (extra >= bytes.size() - i)
            return zep::cp1252ToUtf8(bytes);
        for (std::size_t k = 1; k <= extra; ++k)
            if ((static_cast<unsigned char>(bytes[i + k]) & 0xC0) != 0x80)
                return zep::cp1252ToUtf8(bytes);
        i += extra + 1;
    }
    return std::string(bytes);
}

void ReplyReader::feed(std::string_view bytes)
{
    if (start_ > 0 && start_ == buffer_.size()) {
        buffer_.clear();
        start_ = 0;
    }
    buffer_.append(bytes);
}

void ReplyReader::clear()
{
    buffer_.clear();
    start_ = 0;
}

ReplyReader::Next ReplyReader::next(FtpReply& out)
{
    std::size_t pos = start_;
    FtpReply reply;
    bool multi = false;
    for (;;) {
        std::size_t nl = buffer_.find('\n', pos);
        std::size_t end = nl == std::string::npos ? buffer_.size() : nl;
        if (end - pos > kMaxLine || end - start_ > kMaxReplyBytes)
            return Next::Invalid;
        if (nl == std::string::npos)
            return Next::More;
        std::string_view line(buffer_.data() + pos, nl - pos);
        if (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        pos = nl + 1;

        if (reply.lines.empty()) {
            if (!startsWithCode(line))
                return Next::Invalid;
            if (line.size() > 3 && line[3] != ' ' && line[3] != '-')
                return Next::Invalid;
            reply.code = (line[0] - '0') * 100 + (line[1] - '0') * 10 + (line[2] - '0');
            multi = line.size() > 3 && line[3] == '-';
            reply.lines.emplace_back(line);
            if (!multi)
                break;
            continue;
        }
        if (reply.lines.size() >= kMaxLines)
            return Next::Invalid;
        reply.lines.emplace_back(line);
        if (line.compare(0, 3, reply.lines.front(), 0, 3) == 0 && (line.size() == 3 || line[3] == ' '))
            break;
    }
    start_ = pos;
    if (start_ == buffer_.size()) {
        buffer_.clear();
        start_ = 0;
    } else if (start_ > kMaxReplyBytes) {
        buffer_.erase(0, start_);
        start_ = 0;
    }
    out = std::move(reply);
    return Next::Reply;
}

int pasvPort(std::string_view text)
{
    // The six numbers follow the code; most servers put them in parentheses.
    std::size_t pos = text.size() > 3 ? 3 : text.size();
    while (pos < text.size()) {
        while (pos < text.size() && !isDigit(text[pos]))
            ++pos;
        std::size_t p = pos;
        int v[6];
        int n = 0;
        while (n < 6 && number(text, p, 255, v[n])) {
            ++n;
            if (n < 6) {
                if (p >= text.size() || text[p] != ',')
                    break;
                ++p;
            }
        }
        if (n == 6) {
            int port = v[4] * 256 + v[5];
            return port;
        }
        // Not a full group here: go on after this number.
        while (pos < text.size() && isDigit(text[pos]))
            ++pos;
    }
    return 0;
}

int epsvPort(std::string_view text)
{
    std::size_t open = text.find('(');
    if (open == std::string_view::npos || open + 4 >= text.size())
        return 0;
    char d = text[open + 1];
    if (d < 33 || d > 126 || isDigit(d))
        return 0;
    std::size_t p = open + 2;
    if (text[p] != d || text[p + 1] != d)
        return 0;
    p += 2;
    int port = 0;
    if (!number(text, p, 65535, port) || p >= text.size() || text[p] != d)
        return 0;
    return port;
}

} // namespace setup
