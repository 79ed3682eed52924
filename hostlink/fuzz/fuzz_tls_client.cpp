// Feeds arbitrary bytes to the client side of a TLS handshake, as a host that
// is not proven yet may send them: the handshake must fail cleanly, with a text.
#include "hostlink/tls.h"
#include "hostlink/connection.h"

#include <sys/socket.h>
#include <thread>
#include <unistd.h>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1)
        return 0;
    const std::string host = data[0] & 1 ? "127.0.0.1" : "demo.example";
    data += 1;
    size -= 1;

    int fds[2];
    if (::socketpair(AF_UNIX, SOCK_STREAM, 0, fds) != 0)
        return 0;
    std::thread hostSide([&] {
        std::size_t off = 0;
        while (off < size) {
            ssize_t n = ::send(fds[0], data + off, size - off, MSG_NOSIGNAL);
            if (n <= 0)
                break;
            off += std::size_t(n);
        }
        ::shutdown(fds[0], SHUT_WR);
        uint8_t sink[4096];
        while (::recv(fds[0], sink, sizeof sink, 0) > 0) {
        }
    });
    hostlink::TlsChoice choice;
    choice.on = choice.pinned = true; // a pin: no certificate store to load at each run
    std::string error;
    hostlink::Connection client(fds[1]);
    if (!hostlink::startTls(client, host, "4000", choice, error) && error.empty())
        __builtin_trap(); // a refusal always says why
    client.shutdown();
    hostSide.join();
    ::close(fds[0]);
    client.close();
    return 0;
}
