#include "ftpclient.h"

#include "common/safefile.h"
#include "common/text.h"

#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <vector>

namespace setup {

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kSliceMs = 100;
constexpr std::size_t kBlock = 65536;
constexpr int kQuitWaitMs = 2000;

constexpr const char* kTextReplyTimeout = "Délai dépassé : le serveur FTP ne répond pas";
constexpr const char* kTextSendTimeout = "Délai dépassé : le serveur FTP ne reçoit plus les données";
constexpr const char* kTextDataTimeout =
    "Délai dépassé : la connexion de données avec le serveur FTP n'a pas abouti";
constexpr const char* kTextDataFailed = "Echec de la connexion de données avec le serveur FTP";
constexpr const char* kTextDataLost = "Connexion de données interrompue par le serveur FTP";
constexpr const char* kTextLost = "Connexion perdue avec le serveur FTP";
constexpr const char* kTextBadReply = "Réponse invalide du serveur FTP";
constexpr const char* kTextBadCommand = "Commande FTP invalide : fin de ligne dans le texte";
constexpr const char* kTextInterrupted = "Opération FTP interrompue";
constexpr const char* kTextNotConnected = "Pas de connexion au serveur FTP";

bool hasLineEnd(std::string_view s) { return s.find_first_of("\r\n") != std::string_view::npos; }

std::string replyText(const FtpReply& r) { return displayText(r.text()); }

} // namespace

FtpClient::FtpClient(int timeoutMs, int replyTimeoutMs)
    : timeoutMs_(timeoutMs)
    , replyTimeoutMs_(replyTimeoutMs)
{
}

FtpClient::~FtpClient() { drop(); }

void FtpClient::drop()
{
    if (control_ >= 0)
        ::close(control_);
    control_ = -1;
    reader_.clear();
}

bool FtpClient::fail(FtpError e, std::string text)
{
    error_ = e;
    errorText_ = std::move(text);
    return false;
}

bool FtpClient::refused(const FtpReply& reply) { return fail(FtpError::Refused, replyText(reply)); }

bool FtpClient::unexpected(const FtpReply& reply)
{
    // Out of step with the server: the connection cannot be trusted any more.
    drop();
    return fail(FtpError::BadReply, "Réponse inattendue du serveur FTP :\n" + replyText(reply));
}

bool FtpClient::waitFailed(Wait w, const char* timeoutText)
{
    if (w == Wait::TimedOut)
        return fail(FtpError::TimedOut, timeoutText);
    if (w == Wait::Interrupted)
        return fail(FtpError::Interrupted, kTextInterrupted);
    return fail(FtpError::Lost, kTextLost);
}

FtpClient::Wait FtpClient::waitFor(int fd, short events, int timeoutMs, std::uint64_t done, std::uint64_t total)
{
    const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
    for (;;) {
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
        if (left <= 0)
            return Wait::TimedOut;
        pollfd p{fd, events, 0};
        int n = ::poll(&p, 1, int(std::min<long long>(left, kSliceMs)));
        if (n > 0)
            return Wait::Ready; // errors and hang-ups show in the next call on fd
        if (n < 0 && errno != EINTR)
            return Wait::Failed;
        if (tick_ && !tick_(done, total))
            return Wait::Interrupted;
    }
}

bool FtpClient::connectTo(int& fd, const void* addr, unsigned addrLen, Wait& why)
{
    const auto* sa = static_cast<const sockaddr*>(addr);
    why = Wait::Failed;
    fd = ::socket(sa->sa_family, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return false;
    if (::connect(fd, sa, addrLen) == 0)
        return true;
    if (errno == EINPROGRESS) {
        why = waitFor(fd, POLLOUT, timeoutMs_);
        if (why == Wait::Ready) {
            int err = 0;
            socklen_t len = sizeof err;
            if (::getsockopt(fd, SOL_SOCKET, SO_ERROR, &err, &len) == 0 && err == 0)
                return true;
            why = Wait::Failed;
        }
    }
    ::close(fd);
    fd = -1;
    return false;
}

bool FtpClient::connect(const std::string& host, int port)
{
    drop();
    epsvRefused_ = false;
    error_ = FtpError::None;
    errorText_.clear();
    std::string name(zep::trim(host));
    if (name.empty())
        return fail(FtpError::InvalidHost, kTextInvalidHost);
    if (port < 1 || port > 65535)
        return fail(FtpError::ConnectionFailed, kTextConnectionFailed);

    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* list = nullptr;
    if (::getaddrinfo(name.c_str(), std::to_string(port).c_str(), &hints, &list) != 0 || !list)
        return fail(FtpError::InvalidHost, kTextInvalidHost);
    int fd = -1;
    Wait why = Wait::Failed;
    for (addrinfo* a = list; a && fd < 0 && why != Wait::Interrupted; a = a->ai_next)
        connectTo(fd, a->ai_addr, a->ai_addrlen, why);
    ::freeaddrinfo(list);
    if (fd < 0)
        return why == Wait::Interrupted ? fail(FtpError::Interrupted, kTextInterrupted)
                                        : fail(FtpError::ConnectionFailed, kTextConnectionFailed);
    control_ = fd;

    // 120 means "wait": the 220 follows.
    FtpReply greeting;
    do {
        if (!readReply(greeting, timeoutMs_))
            return error_ == FtpError::Interrupted ? false : fail(FtpError::ConnectionFailed, kTextConnectionFailed);
    } while (greeting.code / 100 == 1);
    if (greeting.code / 100 != 2) {
        drop();
        return fail(FtpError::ConnectionFailed, kTextConnectionFailed);
    }
    return true;
}

bool FtpClient::login(const std::string& user, const std::string& password)
{
    if (user.empty() || password.empty() || hasLineEnd(user) || hasLineEnd(password))
        return fail(FtpError::AuthenticationNeeded, kTextAuthenticationNeeded);
    FtpReply r;
    if (!command("USER " + user, r))
        return false;
    if (r.code == 331 && !command("PASS " + password, r))
        return false;
    if (r.code / 100 != 2)
        return fail(FtpError::AuthenticationFailed, kTextAuthenticationFailed);
    return true;
}

bool FtpClient::sendAll(int fd, std::string_view data, std::uint64_t done, std::uint64_t total)
{
    const char* lostText = fd == control_ ? kTextLost : kTextDataLost;
    while (!data.empty()) {
        ssize_t n = ::send(fd, data.data(), data.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
        if (n > 0) {
            data.remove_prefix(std::size_t(n));
            continue;
        }
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            Wait w = waitFor(fd, POLLOUT, timeoutMs_, done, total);
            if (w == Wait::Ready)
                continue;
            if (w == Wait::Failed)
                return fail(FtpError::Lost, lostText);
            return waitFailed(w, kTextSendTimeout);
        }
        return fail(FtpError::Lost, lostText);
    }
    return true;
}

bool FtpClient::sendLine(std::string_view line)
{
    std::string out(line);
    out += "\r\n";
    if (sendAll(control_, out))
        return true;
    drop();
    return false;
}

bool FtpClient::readReply(FtpReply& reply, int timeoutMs)
{
    char buf[4096];
    for (;;) {
        switch (reader_.next(reply)) {
        case ReplyReader::Next::Reply:
            return true;
        case ReplyReader::Next::Invalid:
            drop();
            return fail(FtpError::BadReply, kTextBadReply);
        case ReplyReader::Next::More:
            break;
        }
        Wait w = waitFor(control_, POLLIN, timeoutMs);
        if (w != Wait::Ready) {
            drop();
            return waitFailed(w, kTextReplyTimeout);
        }
        ssize_t n = ::recv(control_, buf, sizeof buf, MSG_DONTWAIT);
        if (n > 0)
            reader_.feed(std::string_view(buf, std::size_t(n)));
        else if (n == 0 || (errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR)) {
            drop();
            return fail(FtpError::Lost, kTextLost);
        }
    }
}

bool FtpClient::takeReceived(FtpReply* appendTo)
{
    char buf[4096];
    for (;;) {
        ssize_t n = ::recv(control_, buf, sizeof buf, MSG_DONTWAIT);
        if (n > 0) {
            reader_.feed(std::string_view(buf, std::size_t(n)));
            if (reader_.pending() > ReplyReader::kMaxLine * 8)
                break;
            continue;
        }
        if (n < 0 && errno == EINTR)
            continue;
        if (n == 0 || (errno != EAGAIN && errno != EWOULDBLOCK)) {
            drop();
            return fail(FtpError::Lost, kTextLost);
        }
        break;
    }
    FtpReply extra;
    for (;;) {
        switch (reader_.next(extra)) {
        case ReplyReader::Next::Reply:
            if (appendTo)
                appendTo->lines.insert(appendTo->lines.end(), extra.lines.begin(), extra.lines.end());
            continue;
        case ReplyReader::Next::Invalid:
            drop();
            return fail(FtpError::BadReply, kTextBadReply);
        case ReplyReader::Next::More:
            return true;
        }
    }
}

bool FtpClient::command(std::string_view line, FtpReply& reply)
{
    if (!connected())
        return fail(FtpError::NotConnected, kTextNotConnected);
    if (hasLineEnd(line))
        return fail(FtpError::BadCommand, kTextBadCommand);
    // Replies already here belong to the previous exchange (a server that split an
    // error into two replies): they must not be taken for the answer to this line.
    if (!takeReceived(nullptr) || !sendLine(line) || !readReply(reply, replyTimeoutMs_))
        return false;
    if (reply.failed()) {
        // The second part of a split error reply, when it came with the first.
        FtpError e = error_;
        std::string t = errorText_;
        if (!takeReceived(&reply)) {
            error_ = e;
            errorText_ = t;
        }
    }
    return true;
}

bool FtpClient::checked(std::string_view line)
{
    FtpReply r;
    if (!command(line, r))
        return false;
    return r.failed() ? refused(r) : true;
}

bool FtpClient::binary() { return checked("TYPE I"); }

bool FtpClient::openData(int& fd)
{
    FtpReply r;
    int port = 0;
    if (!epsvRefused_) {
        if (!command("EPSV", r))
            return false;
        if (r.code == 229)
            port = epsvPort(r.text());
        epsvRefused_ = port == 0;
    }
    if (port == 0) {
        if (!command("PASV", r))
            return false;
        if (r.code == 227)
            port = pasvPort(r.text());
        if (port == 0)
            return fail(FtpError::DataConnection, "Le serveur FTP refuse le mode passif :\n" + replyText(r));
    }
    // The data connection goes to the control peer whatever address the reply names,
    // so a server cannot send the upload to a third machine.
    sockaddr_storage peer{};
    socklen_t len = sizeof peer;
    if (::getpeername(control_, reinterpret_cast<sockaddr*>(&peer), &len) != 0) {
        drop();
        return fail(FtpError::Lost, kTextLost);
    }
    if (peer.ss_family == AF_INET6)
        reinterpret_cast<sockaddr_in6*>(&peer)->sin6_port = htons(uint16_t(port));
    else
        reinterpret_cast<sockaddr_in*>(&peer)->sin_port = htons(uint16_t(port));
    Wait why;
    if (connectTo(fd, &peer, len, why))
        return true;
    if (why == Wait::Interrupted) {
        drop();
        return fail(FtpError::Interrupted, kTextInterrupted);
    }
    return fail(FtpError::DataConnection, why == Wait::TimedOut ? kTextDataTimeout : kTextDataFailed);
}

bool FtpClient::sendFile(int fileFd, int dataFd, std::uint64_t size)
{
    std::vector<char> block(kBlock);
    std::uint64_t done = 0;
    if (tick_ && !tick_(0, size))
        return fail(FtpError::Interrupted, kTextInterrupted);
    for (;;) {
        ssize_t n = ::read(fileFd, block.data(), block.size());
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return fail(FtpError::LocalFile, "Erreur de lecture du fichier à envoyer");
        if (n == 0)
            return true;
        if (!sendAll(dataFd, std::string_view(block.data(), std::size_t(n)), done, size))
            return false;
        done += std::uint64_t(n);
        if (tick_ && !tick_(done, size))
            return fail(FtpError::Interrupted, kTextInterrupted);
    }
}

bool FtpClient::store(const std::string& localPath, const std::string& remoteName)
{
    if (!connected())
        return fail(FtpError::NotConnected, kTextNotConnected);
    if (remoteName.empty() || hasLineEnd(remoteName))
        return fail(FtpError::BadCommand, kTextBadCommand);
    zep::Fd file(::open(localPath.c_str(), O_RDONLY | O_CLOEXEC));
    struct stat st;
    if (!file || ::fstat(file.get(), &st) != 0 || !S_ISREG(st.st_mode))
        return fail(FtpError::LocalFile, "Impossible de lire le fichier " + localPath);
    if (!binary())
        return false;
    int dataFd = -1;
    const bool opened = openData(dataFd);
    zep::Fd data(dataFd);
    if (!opened)
        return false;
    FtpReply r;
    if (!command("STOR " + remoteName, r))
        return false;
    if (r.failed())
        return refused(r);
    if (r.code / 100 != 1)
        return unexpected(r);
    if (!sendFile(file.get(), data.get(), std::uint64_t(st.st_size))) {
        // The server's view of the transfer is unknown: start again from a new connection.
        drop();
        return false;
    }
    ::shutdown(data.get(), SHUT_WR);
    data.reset();
    if (!readReply(r, replyTimeoutMs_))
        return false;
    if (r.failed())
        return refused(r);
    if (r.code / 100 != 2)
        return unexpected(r);
    return true;
}

void FtpClient::quit()
{
    if (!connected())
        return;
    FtpError e = error_;
    std::string t = errorText_;
    FtpReply r;
    if (sendLine("QUIT"))
        readReply(r, std::min(replyTimeoutMs_, kQuitWaitMs));
    drop();
    error_ = e;
    errorText_ = t;
}

} // namespace setup
