// The C exports of libzeplink.so over one process-wide session state.

#include "zeplink.h"

#include "extraction.h"
#include "session.h"
#include "transfer.h"

#include "common/text.h"
#include "hostlink/folders.h"
#include "hostlink/login.h"

#include <cstring>
#include <map>
#include <mutex>
#include <string>
#include <sys/stat.h>

#define ZEPLINK_EXPORT __attribute__((visibility("default")))

namespace {

constexpr unsigned char kFlagClosed = 255;

// Unloading removes the current work folder. Without zreptmp, work goes into the
// user's private folder, never beside the library (a system folder once installed).
struct Library {
    zeplink::Session session;

    ~Library()
    {
        if (!session.work.empty() && zeplink::exists(session.work.path))
            zeplink::removeWorkFolder(session.work);
    }
};

Library library;

zeplink::Session& state() { return library.session; }

// The connections the library opened, by the number its callers hold. A caller
// closes the number itself (zferme does not): an entry whose socket is no longer
// the one opened is given up without a close, so that a number used again never
// reaches another connection's TLS state. A number the library did not open is
// used as a plain socket and left open; one the library closed stays closed.
class Handles {
public:
    // Keeps conn under its number; returns the number.
    int adopt(hostlink::Connection conn)
    {
        std::lock_guard g(lock_);
        for (auto it = entries_.begin(); it != entries_.end();) {
            if (!it->second.stillOpen()) {
                it->second.conn.release();
                it = entries_.erase(it);
            } else {
                ++it;
            }
        }
        const int handle = conn.fd();
        Entry& e = entries_[handle];
        e.conn = std::move(conn);
        e.identity = identity(handle);
        return handle;
    }

    // Runs body with the connection behind handle.
    template <class Body>
    auto with(int handle, Body body)
    {
        hostlink::Connection* conn = nullptr;
        bool closedHere = false;
        {
            std::lock_guard g(lock_);
            auto it = entries_.find(handle);
            if (it != entries_.end() && it->second.stillOpen()) {
                conn = &it->second.conn;
            } else if (it != entries_.end() && !it->second.conn.isOpen()) {
                // The library closed it: whatever holds the number now is not the host.
                closedHere = true;
            } else if (it != entries_.end()) {
                it->second.conn.release();
                entries_.erase(it);
            }
        }
        if (conn)
            return body(*conn);
        hostlink::Connection plain(closedHere ? -1 : handle);
        struct Borrowed {
            hostlink::Connection& c;
            ~Borrowed() { c.release(); }
        } borrowed{plain};
        return body(plain);
    }

private:
    using Identity = std::pair<dev_t, ino_t>;
    static Identity identity(int fd)
    {
        struct stat st {};
        if (fd < 0 || ::fstat(fd, &st) != 0 || !S_ISSOCK(st.st_mode))
            return {0, 0};
        return {st.st_dev, st.st_ino};
    }
    struct Entry {
        hostlink::Connection conn;
        Identity identity{0, 0};
        // The number still stands for the socket opened under it.
        bool stillOpen() const { return conn.isOpen() && identity.second != 0 && Handles::identity(conn.fd()) == identity; }
    };

    std::mutex lock_;
    std::map<int, Entry> entries_;
};

Handles handles;

int copyOut(char* result, int capacity, const std::string& text)
{
    if (result && capacity > 0) {
        std::size_t n = std::min<std::size_t>(text.size(), std::size_t(capacity - 1));
        std::memcpy(result, text.data(), n);
        result[n] = 0;
    }
    return int(text.size());
}

} // namespace

extern "C" {

ZEPLINK_EXPORT int zinicom(const char* host, const char* port, const char* user, const char* password,
                           unsigned char* flag, char* errtext)
{
    zeplink::Session& s = state();
    s.operation = 0;
    s.hasRequestedName = false;
    s.lastDone = false;
    hostlink::LinkState link;
    int handle = hostlink::libraryOpen(link, host, port, user, password, flag, errtext, s.tlsKeys);
    s.link = link;
    return handle < 0 ? handle : handles.adopt(std::move(link.conn));
}

ZEPLINK_EXPORT int zenvoi(int sock, const char* text)
{
    return handles.with(sock, [&](hostlink::Connection& c) { return state().sendText(c, text); });
}

ZEPLINK_EXPORT int zrecoi(int sock, char* text)
{
    return handles.with(sock, [&](hostlink::Connection& c) { return state().receiveText(c, text); });
}

ZEPLINK_EXPORT void zquoi(int sock, int code)
{
    handles.with(sock, [&](hostlink::Connection& c) { state().announce(c, code); });
}

ZEPLINK_EXPORT void zferme(int, unsigned char* flag)
{
    if (flag)
        *flag = kFlagClosed;
}

ZEPLINK_EXPORT void zebcdic(const unsigned char* tabhote, const unsigned char* tabpc)
{
    zeplink::Session& s = state();
    if (tabhote)
        std::memcpy(s.link.tabhote.data(), tabhote, s.link.tabhote.size());
    if (tabpc)
        std::memcpy(s.link.tabpc.data(), tabpc, s.link.tabpc.size());
}

// Names cross the boundary in windows-1252; the file system speaks UTF-8.
ZEPLINK_EXPORT void zreptmp(const char* base)
{
    state().work = zeplink::chooseWorkFolder(base ? zep::cp1252ToUtf8(base) : std::string());
}

ZEPLINK_EXPORT int zreptmp2(char* result, int capacity, const char* base)
{
    zreptmp(base);
    return copyOut(result, capacity, zep::utf8ToCp1252(state().work.path));
}

ZEPLINK_EXPORT int zexcelvbs(char* result, int capacity, const char* folder, const char* name)
{
    zeplink::Session& s = state();
    s.scriptPath = (folder && name && *name)
        ? hostlink::cherchefic(zep::cp1252ToUtf8(folder), zep::cp1252ToUtf8(name)) : std::string();
    return copyOut(result, capacity, zep::utf8ToCp1252(s.scriptPath));
}

ZEPLINK_EXPORT void zsql(int sock)
{
    state().lastDone = handles.with(sock, [](hostlink::Connection& c) { return zeplink::zsql(state(), c); });
}

ZEPLINK_EXPORT void zficpc(int sock)
{
    state().lastDone = handles.with(sock, [](hostlink::Connection& c) { return zeplink::zficpc(state(), c); });
}

ZEPLINK_EXPORT void zficas(int sock, const char* pcfile, char letter)
{
    state().lastDone =
        handles.with(sock, [&](hostlink::Connection& c) { return zeplink::zficas(state(), c, pcfile, letter); });
}

ZEPLINK_EXPORT void zusql(int sock, const char* pcfile)
{
    state().lastDone = handles.with(sock, [&](hostlink::Connection& c) { return zeplink::zusql(state(), c, pcfile); });
}

ZEPLINK_EXPORT int zetat(void) { return state().lastDone ? 0 : -1; }

ZEPLINK_EXPORT void ztls(const char* tls, const char* empreinte)
{
    hostlink::TlsKeys& k = state().tlsKeys;
    k.tls = tls ? std::optional<std::string>(tls) : std::nullopt;
    k.empreinte = empreinte ? std::optional<std::string>(empreinte) : std::nullopt;
}

} // extern "C"
