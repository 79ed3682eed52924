// Feeds arbitrary byte streams to the frame receiver with any capacity.
#include "hostlink/connection.h"
#include "hostlink/frames.h"

#include <sys/socket.h>
#include <thread>
#include <unistd.h>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 3)
        return 0;
    int capacity = ((data[0] << 8) | data[1]) % (hostlink::kMessageCapacity + 1);
    uint8_t scrambled = data[2] & 1;
    data += 3;
    size -= 3;

    int fds[2];
    if (::socketpair(AF_UNIX, SOCK_STREAM, 0, fds) != 0)
        return 0;
    std::thread writer([&] {
        std::size_t off = 0;
        while (off < size) {
            ssize_t n = ::send(fds[0], data + off, size - off, MSG_NOSIGNAL);
            if (n <= 0)
                break;
            off += std::size_t(n);
        }
        ::shutdown(fds[0], SHUT_WR);
    });
    // The exact capacity, so a write past it is caught.
    std::vector<uint8_t> buf(std::size_t(capacity) + (capacity == 0 ? 1 : 0));
    hostlink::Connection reader(fds[1]);
    while (hostlink::rcvtrame(reader, buf.data(), capacity, scrambled) > 0) {
    }
    reader.close();
    writer.join();
    ::close(fds[0]);
    return 0;
}
