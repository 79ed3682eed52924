#pragma once
// A small FTP client on POSIX sockets: the control connection with its replies,
// login, raw command lines, binary uploads over passive data connections.
// Every wait has a time-out; an error reply leaves the control connection usable.

#include "ftpreply.h"

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace setup {

enum class FtpError {
    None,
    InvalidHost,           // the name does not resolve
    ConnectionFailed,      // no connection, or no greeting from the server
    AuthenticationNeeded,  // no profile or no password to give
    AuthenticationFailed,  // the server refused the profile or the password
    Refused,               // a 4xx/5xx reply where success was needed
    TimedOut,
    Lost,                  // the server closed the control connection
    BadReply,              // not an FTP reply: the connection is dropped
    BadCommand,            // a line end inside a command
    DataConnection,        // passive mode refused, or its connection failed
    LocalFile,
    Interrupted,           // the tick asked to stop
    NotConnected,
};

// User-visible texts of the connection failures.
inline constexpr const char* kTextInvalidHost = "Hôte invalide ...";
inline constexpr const char* kTextConnectionFailed = "Echec connexion ...";
inline constexpr const char* kTextAuthenticationNeeded = "Profil ou mot de passe invalide ...";
inline constexpr const char* kTextAuthenticationFailed = "Echec Authentification ...";

// What the installation needs from an FTP session.
class FtpCommands {
public:
    virtual ~FtpCommands() = default;
    // Sends line and CR LF and reads the reply. False only when no reply could be read.
    virtual bool command(std::string_view line, FtpReply& reply) = 0;
    // The same, and a 4xx/5xx reply is an error.
    virtual bool checked(std::string_view line) = 0;
    // TYPE I.
    virtual bool binary() = 0;
    // Uploads the local file in binary mode under the remote name.
    virtual bool store(const std::string& localPath, const std::string& remoteName) = 0;
    // The last error, in French (UTF-8).
    virtual const std::string& errorText() const = 0;
};

class FtpClient : public FtpCommands {
public:
    // Called about every 100 ms while the client waits and after each block of an
    // upload (bytes sent and file size; both 0 outside uploads). false stops the
    // operation in hand and drops the connection.
    using Tick = std::function<bool(std::uint64_t done, std::uint64_t total)>;

    // timeoutMs bounds the waits for a connection, a greeting or the sending of data;
    // replyTimeoutMs the wait for the reply to a command, which on a host may run a
    // long program before it answers.
    explicit FtpClient(int timeoutMs = 30000, int replyTimeoutMs = 30000);
    ~FtpClient() override;
    FtpClient(const FtpClient&) = delete;
    FtpClient& operator=(const FtpClient&) = delete;

    void setTick(Tick tick) { tick_ = std::move(tick); }

    // Connects and reads the greeting.
    bool connect(const std::string& host, int port);
    // USER, and PASS when the server asks for it.
    bool login(const std::string& user, const std::string& password);
    bool command(std::string_view line, FtpReply& reply) override;
    bool checked(std::string_view line) override;
    bool binary() override;
    // TYPE I again first, since a raw command may have changed the type.
    bool store(const std::string& localPath, const std::string& remoteName) override;
    // QUIT, its reply awaited briefly, and the connection closed.
    void quit();
    bool connected() const { return control_ >= 0; }

    FtpError error() const { return error_; }
    const std::string& errorText() const override { return errorText_; }

private:
    enum class Wait { Ready, TimedOut, Interrupted, Failed };

    Wait waitFor(int fd, short events, int timeoutMs, std::uint64_t done = 0, std::uint64_t total = 0);
    bool connectTo(int& fd, const void* addr, unsigned addrLen, Wait& why);
    bool sendAll(int fd, std::string_view data, std::uint64_t done = 0, std::uint64_t total = 0);
    bool sendLine(std::string_view line);
    bool readReply(FtpReply& reply, int timeoutMs);
    // Takes the replies already received without waiting; false when the stream broke.
    bool takeReceived(FtpReply* appendTo);
    bool openData(int& fd);
    bool sendFile(int fileFd, int dataFd, std::uint64_t size);
    bool fail(FtpError e, std::string text);
    bool refused(const FtpReply& reply);
    bool unexpected(const FtpReply& reply);
    bool waitFailed(Wait w, const char* timeoutText);
    void drop();

    int timeoutMs_;
    int replyTimeoutMs_;
    int control_ = -1;
    bool epsvRefused_ = false;
    ReplyReader reader_;
    Tick tick_;
    FtpError error_ = FtpError::None;
    std::string errorText_;
};

} // namespace setup
