// Server bytes cut into replies in pieces of every size, and the passive-mode ports.
#include "utilities/setup/core/ftpreply.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    std::string_view bytes(reinterpret_cast<const char*>(data) + 1, size - 1);
    std::size_t piece = data[0] % 16 + 1;
    setup::ReplyReader reader;
    setup::FtpReply reply;
    for (std::size_t at = 0; at < bytes.size(); at += piece) {
        reader.feed(bytes.substr(at, piece));
        for (;;) {
            auto next = reader.next(reply);
            if (next == setup::ReplyReader::Next::Invalid)
                return 0;
            if (next == setup::ReplyReader::Next::More)
                break;
            if (reply.code < 100 || reply.code > 599 || reply.lines.empty())
                std::abort();
            int p = setup::pasvPort(reply.text());
            int e = setup::epsvPort(reply.text());
            if (p < 0 || p > 65535 || e < 0 || e > 65535)
                std::abort();
        }
    }
    return 0;
}
