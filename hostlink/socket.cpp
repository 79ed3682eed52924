#include "socket.h"

#include <arpa/inet.h>
#include <cerrno>
#include <map>
#include <memory>
#include <mutex>
#include <netdb.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

namespace hostlink {

namespace {

struct SocketLayer {
    std::mutex lock;
    std::unique_ptr<std::map<int, std::string>> names;
    int starts = 0;
    int builds = 0;
};

SocketLayer& layer()
{
    static SocketLayer l;
    return l;
}

std::unique_ptr<std::map<int, std::string>> buildTable()
{
    auto t = std::make_unique<std::map<int, std::string>>();
#define ZEP_ERRNO(e) t->emplace(e, #e)
    ZEP_ERRNO(EACCES); ZEP_ERRNO(EADDRINUSE); ZEP_ERRNO(EADDRNOTAVAIL); ZEP_ERRNO(EAFNOSUPPORT);
    ZEP_ERRNO(EALREADY); ZEP_ERRNO(ECONNABORTED); ZEP_ERRNO(ECONNREFUSED); ZEP_ERRNO(ECONNRESET);
    ZEP_ERRNO(EDESTADDRREQ); ZEP_ERRNO(EFAULT); ZEP_ERRNO(EHOSTDOWN); ZEP_ERRNO(EHOSTUNREACH);
    ZEP_ERRNO(EINPROGRESS); ZEP_ERRNO(EINTR); ZEP_ERRNO(EINVAL); ZEP_ERRNO(EISCONN);
    ZEP_ERRNO(EMFILE); ZEP_ERRNO(EMSGSIZE); ZEP_ERRNO(ENETDOWN); ZEP_ERRNO(ENETRESET);
    ZEP_ERRNO(ENETUNREACH); ZEP_ERRNO(ENOBUFS); ZEP_ERRNO(ENOPROTOOPT); ZEP_ERRNO(ENOTCONN);
    ZEP_ERRNO(ENOTSOCK); ZEP_ERRNO(EOPNOTSUPP); ZEP_ERRNO(EPFNOSUPPORT); ZEP_ERRNO(EPROTONOSUPPORT);
    ZEP_ERRNO(EPROTOTYPE); ZEP_ERRNO(ESHUTDOWN); ZEP_ERRNO(ESOCKTNOSUPPORT); ZEP_ERRNO(ETIMEDOUT);
    ZEP_ERRNO(EWOULDBLOCK); ZEP_ERRNO(EPIPE); ZEP_ERRNO(EBADF); ZEP_ERRNO(ENFILE);
    ZEP_ERRNO(ENOMEM); ZEP_ERRNO(EIO);
#undef ZEP_ERRNO
    return t;
}

bool isDotted(const std::string& host)
{
    if (host.empty())
        return false;
    for (char c : host)
        if (!(c == '.' || (c >= '0' && c <= '9')))
            return false;
    return true;
}

} // namespace

void initsock()
{
    SocketLayer& l = layer();
    std::lock_guard g(l.lock);
    if (!l.names) {
        l.names = buildTable();
        ++l.builds;
    }
    ++l.starts;
}

void finsock()
{
    SocketLayer& l = layer();
    std::lock_guard g(l.lock);
    if (l.starts > 0)
        --l.starts;
    l.names.reset();
}

std::string errorName(int code)
{
    SocketLayer& l = layer();
    std::lock_guard g(l.lock);
    if (!l.names)
        return {};
    auto it = l.names->find(code);
    return it == l.names->end() ? std::string() : it->second;
}

int errorTableBuilds()
{
    SocketLayer& l = layer();
    std::lock_guard g(l.lock);
    return l.builds;
}

int ouvresock(int port, const std::string& host, SocketRecord& rec)
{
    initsock();
    rec.conn = Connection(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0));
    if (!rec.conn.isOpen())
        return kSockNoSocket;
    rec.addr = sockaddr_in{};
    rec.addr.sin_family = AF_INET;
    rec.addr.sin_port = htons(uint16_t(port));

    bool resolved = false;
    if (isDotted(host)) {
        resolved = ::inet_pton(AF_INET, host.c_str(), &rec.addr.sin_addr) == 1;
    } else {
        addrinfo hints{};
        hints.ai_family = AF_INET;
        hints.ai_socktype = SOCK_STREAM;
        addrinfo* res = nullptr;
        if (::getaddrinfo(host.c_str(), nullptr, &hints, &res) == 0 && res) {
            rec.addr.sin_addr = reinterpret_cast<sockaddr_in*>(res->ai_addr)->sin_addr;
            resolved = true;
        }
        if (res)
            ::freeaddrinfo(res);
    }
    if (!resolved) {
        rec.conn.close();
        return kSockNoHost;
    }
    int one = 1;
    if (::setsockopt(rec.conn.fd(), SOL_SOCKET, SO_REUSEADDR, &one, sizeof one) != 0) {
        rec.conn.close();
        return kSockNoReuse;
    }
    if (::setsockopt(rec.conn.fd(), SOL_SOCKET, SO_KEEPALIVE, &one, sizeof one) != 0) {
        rec.conn.close();
        return kSockNoHost;
    }
    // Small request/answer frames: do not let Nagle hold a frame for the peer's delayed ack.
    ::setsockopt(rec.conn.fd(), IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    return kSockOk;
}

bool connectSocket(const SocketRecord& rec)
{
    if (!rec.conn.isOpen()) {
        errno = EBADF;
        return false;
    }
    int r;
    do {
        r = ::connect(rec.conn.fd(), reinterpret_cast<const sockaddr*>(&rec.addr), sizeof rec.addr);
    } while (r < 0 && errno == EINTR);
    return r == 0;
}

std::string dottedAddress(const SocketRecord& rec)
{
    char text[INET_ADDRSTRLEN] = {};
    ::inet_ntop(AF_INET, &rec.addr.sin_addr, text, sizeof text);
    return text;
}

int localPort(int sock)
{
    sockaddr_in a{};
    socklen_t len = sizeof a;
    if (::getsockname(sock, reinterpret_cast<sockaddr*>(&a), &len) != 0)
        return 0;
    return ntohs(a.sin_port);
}

} // namespace hostlink
