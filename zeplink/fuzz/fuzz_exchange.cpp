// Any frames from the host into zsql and zficpc: the preparation letters and
// every block after them come from the input.

#include "zeplink/extraction.h"
#include "zeplink/transfer.h"

#include "hostlink/frames.h"
#include "hostlink/folders.h"

#include <cstdint>
#include <numeric>
#include <string>
#include <sys/socket.h>
#include <unistd.h>
#include <vector>

namespace {

std::string scratch()
{
    static const std::string folder = "/tmp/fuzz-zeplink-" + std::to_string(::getpid());
    return folder;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size)
{
    if (size < 4 || size > 60000)
        return 0;
    const bool extraction = data[0] % 2 == 0;
    int sv[2];
    if (::socketpair(AF_UNIX, SOCK_STREAM, 0, sv) != 0)
        return 0;
    int big = 1 << 20;
    ::setsockopt(sv[1], SOL_SOCKET, SO_SNDBUF, &big, sizeof big);
    ::setsockopt(sv[0], SOL_SOCKET, SO_RCVBUF, &big, sizeof big);
    hostlink::Connection lib(sv[0]), host(sv[1]);

    zeplink::Session s;
    std::iota(s.link.tabhote.begin(), s.link.tabhote.end(), 0);
    std::iota(s.link.tabpc.begin(), s.link.tabpc.end(), 0);
    s.defaultWorkFolder = scratch() + "/work";
    s.hasRequestedName = true;
    s.requestedName = scratch() + "/out.txt";

    // Preparation: the input's letters and the requested name; then frames of
    // [2-byte length][body] taken from the rest of the input.
    std::size_t letters = extraction ? 3 : 2;
    std::vector<uint8_t> prep(data + 1, data + 1 + letters);
    prep.insert(prep.end(), s.requestedName.begin(), s.requestedName.end());
    hostlink::envtrame(host, prep.data(), int(prep.size()), 0);
    std::size_t at = 1 + letters;
    while (at + 2 <= size) {
        std::size_t n = std::min<std::size_t>(hostlink::getBE16(data + at), size - at - 2);
        std::vector<uint8_t> body(data + at + 2, data + at + 2 + n);
        hostlink::envtrame(host, body.data(), int(n), 0);
        at += 2 + n;
    }
    ::shutdown(sv[1], SHUT_WR);

    if (extraction)
        zeplink::zsql(s, lib);
    else
        zeplink::zficpc(s, lib);
    lib.close();
    host.close();
    hostlink::suprep(scratch());
    return 0;
}
