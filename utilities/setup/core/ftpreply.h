#pragma once
// FTP replies as RFC 959 frames them, read from a byte stream in any pieces, and the
// data ports that PASV and EPSV announce.

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace setup {

struct FtpReply {
    int code = 0;                     // 100..599
    std::vector<std::string> lines;   // as received, line ends removed

    // The lines joined with "\n".
    std::string text() const;
    // 4xx and 5xx.
    bool failed() const { return code >= 400; }
};

// Collects received bytes and cuts them into replies. A multi-line reply ("ddd-")
// ends at the first line that starts with the same code and a blank.
class ReplyReader {
public:
    static constexpr std::size_t kMaxLine = 8192;
    static constexpr std::size_t kMaxLines = 1000;

    enum class Next {
        Reply,     // out holds the next reply
        More,      // not complete yet: feed more bytes
        Invalid,   // not an FTP reply, or over the limits; the stream is lost
    };

    void feed(std::string_view bytes);
    Next next(FtpReply& out);
    // Bytes received and not yet part of a reply.
    std::size_t pending() const { return buffer_.size() - start_; }
    void clear();

private:
    std::string buffer_;
    std::size_t start_ = 0;
};

// Reply text for the user, in UTF-8: taken as it is when it is valid UTF-8 (as most
// servers send it today), else read as windows-1252.
std::string displayText(std::string_view bytes);

// The port of a "227 ... (h1,h2,h3,h4,p1,p2)" reply; 0 when the text holds none.
// The address is not returned: the data connection goes to the control peer.
int pasvPort(std::string_view text);
// The port of a "229 ... (|||port|)" reply; 0 when the text holds none.
int epsvPort(std::string_view text);

} // namespace setup
