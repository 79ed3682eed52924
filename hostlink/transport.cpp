#include "transport.h"

#include <atomic>
#include <cerrno>
#include <chrono>
#include <climits>
#include <mutex>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/uio.h>
#include <unordered_map>

namespace hostlink {

namespace {

// A socket number is reused once closed. A caller of the library may close a
// socket itself: every new socket of ours forgets what its number had
// (detachTransport), and the entry keeps the socket's inode so that attaching
// drops the entries whose socket is gone.
struct Entry {
    std::shared_ptr<Transport> transport;
    dev_t dev = 0;
    ino_t ino = 0;
};

struct Registry {
    std::mutex lock;
    std::unordered_map<int, Entry> entries;
    std::atomic<int> count{0};
};

// Never destroyed: a thread may still look a socket up while the process ends.
Registry& registry()
{
    static Registry* r = new Registry;
    return *r;
}

bool identify(int sock, dev_t& dev, ino_t& ino)
{
    struct stat st {};
    if (::fstat(sock, &st) != 0 || !S_ISSOCK(st.st_mode))
        return false;
    dev = st.st_dev;
    ino = st.st_ino;
    return true;
}

bool sameSocket(int sock, const Entry& e)
{
    dev_t dev;
    ino_t ino;
    return identify(sock, dev, ino) && dev == e.dev && ino == e.ino;
}

// Drops entries whose socket is gone; the caller holds the lock.
void sweep(Registry& r)
{
    for (auto it = r.entries.begin(); it != r.entries.end();) {
        if (sameSocket(it->first, it->second)) {
            ++it;
        } else {
            it->second.transport->close();
            it = r.entries.erase(it);
        }
    }
    r.count = int(r.entries.size());
}

// Sends the head and the body in one call where the socket takes them, so a
// frame leaves as one segment.
bool sendPlain(int sock, const uint8_t* head, std::size_t headLen, const uint8_t* body, std::size_t bodyLen)
{
    iovec parts[2] = {{const_cast<uint8_t*>(head), headLen}, {const_cast<uint8_t*>(body), bodyLen}};
    iovec* part = parts;
    int count = bodyLen > 0 ? 2 : 1;
    std::size_t left = headLen + bodyLen;
    while (left > 0) {
        msghdr msg{};
        msg.msg_iov = part;
        msg.msg_iovlen = std::size_t(count);
        ssize_t sent = ::sendmsg(sock, &msg, MSG_NOSIGNAL);
        if (sent < 0 && errno == EINTR)
            continue;
        if (sent <= 0)
            return false;
        left -= std::size_t(sent);
        std::size_t done = std::size_t(sent);
        while (count > 0 && done >= part->iov_len) {
            done -= part->iov_len;
            ++part;
            --count;
        }
        if (count > 0) {
            part->iov_base = static_cast<uint8_t*>(part->iov_base) + done;
            part->iov_len -= done;
        }
    }
    return true;
}

} // namespace

void attachTransport(int sock, std::shared_ptr<Transport> transport)
{
    Entry e{std::move(transport)};
    if (!identify(sock, e.dev, e.ino))
        return;
    Registry& r = registry();
    std::lock_guard g(r.lock);
    sweep(r);
    auto it = r.entries.find(sock);
    if (it != r.entries.end())
        it->second.transport->close();
    r.entries[sock] = std::move(e);
    r.count = int(r.entries.size());
}

void detachTransport(int sock)
{
    Registry& r = registry();
    if (r.count.load() == 0)
        return;
    std::shared_ptr<Transport> gone;
    {
        std::lock_guard g(r.lock);
        auto it = r.entries.find(sock);
        if (it == r.entries.end())
            return;
        gone = std::move(it->second.transport);
        r.entries.erase(it);
        r.count = int(r.entries.size());
    }
    gone->close();
}

std::shared_ptr<Transport> transportOf(int sock)
{
    Registry& r = registry();
    if (r.count.load() == 0)
        return nullptr;
    std::lock_guard g(r.lock);
    auto it = r.entries.find(sock);
    return it == r.entries.end() ? nullptr : it->second.transport;
}

bool sendBytes(int sock, const uint8_t* head, std::size_t headLen, const uint8_t* body, std::size_t bodyLen)
{
    if (auto t = transportOf(sock))
        return t->send(head, headLen, body, bodyLen);
    return sendPlain(sock, head, headLen, body, bodyLen);
}

int receiveBytes(int sock, uint8_t* data, std::size_t n)
{
    if (auto t = transportOf(sock))
        return t->receive(data, n);
    for (;;) {
        ssize_t r = ::recv(sock, data, n, 0);
        if (r < 0 && errno == EINTR)
            continue;
        return r < 0 ? -1 : int(r);
    }
}

Wait waitForInput(int sock, int otherFd, int timeoutMs)
{
    using Clock = std::chrono::steady_clock;
    const auto t = transportOf(sock);
    const auto until = Clock::now() + std::chrono::milliseconds(timeoutMs < 0 ? 0 : timeoutMs);
    for (;;) {
        if (t && t->pending())
            return Wait::Input;
        int left = -1;
        if (timeoutMs >= 0) {
            auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(until - Clock::now()).count();
            left = ms > 0 ? int(std::min<long long>(ms, INT_MAX)) : 0;
        }
        pollfd fds[2] = {{sock, POLLIN, 0}, {otherFd, POLLIN, 0}};
        int n = ::poll(fds, otherFd >= 0 ? 2 : 1, left);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return Wait::Failed;
        if (n == 0)
            return Wait::Timeout;
        // Through TLS, bytes on the socket may be a record that carries no data
        // (a session ticket): only what the TLS layer makes of them counts.
        if (fds[0].revents != 0 && (!t || t->pending()))
            return Wait::Input;
        if (otherFd >= 0 && fds[1].revents != 0)
            return Wait::Other;
    }
}

} // namespace hostlink
