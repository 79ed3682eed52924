#include "login.h"

#include "codepage.h"

#include "common/paths.h"
#include "common/text.h"

#include <arpa/inet.h>
#include <cstring>

namespace hostlink {

namespace {

constexpr uint8_t kAlwaysScrambled = 1;

std::string connectFailureText(const std::string& host, const std::string& port)
{
    return "Impossible de se connecter \xE0 " + host + " sur le port " + port;
}

// A port text of digits only, 1..65535; -1 otherwise.
int parsePort(const char* text)
{
    if (!text || !*text)
        return -1;
    long v = 0;
    for (const char* p = text; *p; ++p) {
        if (*p < '0' || *p > '9')
            return -1;
        v = v * 10 + (*p - '0');
        if (v > 65535)
            return -1;
    }
    return v == 0 ? -1 : int(v);
}

// Receives a 1-byte clear frame; the byte, or -1 when it did not come.
int receiveByte(const Connection& conn)
{
    uint8_t b = 0xFF;
    return rcvtrame(conn, &b, 1, 0) <= 0 ? -1 : b;
}

void sendCodePage(const Connection& conn)
{
    uint8_t cp[kCodePageSize];
    putBE32(cp, announcedCodePage());
    envtrame(conn, cp, kCodePageSize, 0);
}

enum class Table { Ok, Lost, Refused };

// Only a table that maps the 256 bytes one to one is taken: with any other,
// two PC texts meet in one host text and a name the host echoes is not the one
// that was sent.
Table receiveTable(LinkState& link)
{
    std::array<uint8_t, kTableSize> table{};
    int n = rcvtrame(link.conn, table.data(), int(table.size()), 0);
    if (n <= 0)
        return Table::Lost;
    if (n != int(table.size()) || !isOneToOne(table.data()))
        return Table::Refused;
    link.tabhote = table;
    tabinverse(link.tabhote.data(), link.tabpc.data());
    return Table::Ok;
}

// One text frame: translated to the host code page and always scrambled.
void sendCredential(const LinkState& link, const std::string& text)
{
    MessageBuffer buf{};
    std::size_t n = std::min(text.size(), buf.size());
    std::memcpy(buf.data(), text.data(), n);
    traduit(unsigned(n), buf.data(), link.tabpc.data());
    envtrame(link.conn, buf.data(), int(n), kAlwaysScrambled);
}

// Receives the answer and translates it; its length, or <= 0 when lost.
int receiveAnswer(const LinkState& link, MessageBuffer& buf)
{
    buf.fill(0);
    int n = link.receive(buf.data(), kMessageCapacity);
    if (n > 0)
        traduit(unsigned(n), buf.data(), link.tabhote.data());
    return n;
}

bool answerIsOk(const MessageBuffer& buf, int n) { return n >= 2 && buf[0] == 'O' && buf[1] == 'K'; }

std::string field(const uint8_t* body, std::size_t at, std::size_t len)
{
    return std::string(trimRightBlanks(std::string(reinterpret_cast<const char*>(body + at), len)));
}

} // namespace

std::string trimRightBlanks(std::string s)
{
    while (!s.empty() && s.back() == ' ')
        s.pop_back();
    return s;
}

LoginAnswer parseLoginAnswer(const uint8_t* body, int length)
{
    LoginAnswer a;
    std::size_t n = length > 0 ? std::size_t(length) : 0;
    a.ok = n >= 2 && body[0] == 'O' && body[1] == 'K';
    if (!a.ok)
        return a;
    if (n > kAnswerDeviceAt)
        a.deviceName = field(body, kAnswerDeviceAt, std::min(kAnswerDeviceSize, n - kAnswerDeviceAt));
    if (n >= kAnswerTitleAt)
        a.idsession = field(body, kAnswerSessionAt, kAnswerSessionSize);
    if (n >= kAnswerTitleAt + kAnswerTitleSize)
        a.titleLabel = field(body, kAnswerTitleAt, kAnswerTitleSize);
    return a;
}

void takeLoginAnswer(const LoginAnswer& answer, TerminalSession& session)
{
    session.deviceName = answer.deviceName;
    session.idsession = answer.idsession;
    if (!answer.titleLabel.empty())
        session.titleLabel = answer.titleLabel;
}

std::string displayNameToSend(const std::string& text)
{
    std::string name = zep::upperCp1252(zep::trim(text));
    return name.empty() ? std::string(" ") : name;
}

int libraryOpen(LinkState& link, const char* host, const char* port, const char* user,
                const char* password, uint8_t* flag, char* errtext, const TlsKeys& tls)
{
    link.brouillage = 0;
    const std::string hostText = host ? host : "";
    const std::string portText = port ? port : "";
    auto fail = [&](const std::string& text, bool stopLayer) {
        if (errtext)
            std::memcpy(errtext, text.data(), std::min<std::size_t>(text.size(), kMessageCapacity));
        link.conn.close();
        if (stopLayer)
            finsock();
        return -1;
    };

    int portNumber = parsePort(port);
    if (portNumber < 0)
        return fail("Num\xE9ro de port invalide : \"" + portText + "\"", false);
    TlsChoice secure;
    std::string why;
    if (!chooseTls(hostText, portText, tls, secure, why))
        return fail(why, false);

    SocketRecord rec;
    ouvresock(portNumber, hostText, rec);
    if (!connectSocket(rec))
        return fail(connectFailureText(hostText, portText), true);
    link.conn = std::move(rec.conn);
    // The host proves who it is before a byte of ours leaves.
    if (secure.on && !startTls(link.conn, hostText, portText, secure, why))
        return fail(why, true);

    if (receiveByte(link.conn) != kReady)
        return fail({}, false);
    sendCodePage(link.conn);
    switch (receiveTable(link)) {
    case Table::Ok: break;
    case Table::Lost: return fail({}, false);
    case Table::Refused: return fail(kBadTableText, false);
    }
    int scramble = receiveByte(link.conn);
    if (scramble < 0)
        return fail({}, false);
    if (scramble == kScrambleOn)
        link.brouillage = 1;

    sendCredential(link, password ? password : "");
    sendCredential(link, user ? user : "");

    MessageBuffer answer;
    int n = receiveAnswer(link, answer);
    if (n <= 0)
        return fail({}, false);
    if (!answerIsOk(answer, n))
        return fail(std::string(reinterpret_cast<const char*>(answer.data()), std::size_t(n)), true);
    if (flag)
        *flag = link.brouillage;
    return link.conn.fd();
}

TerminalLoginResult terminalOpen(const TerminalLoginRequest& req, TerminalLoginUi& ui, TerminalSession& out)
{
    LinkState& link = out.link;
    link.brouillage = 0;
    auto lost = [&]() {
        link.conn.close();
        ui.setConnectEnabled(true);
        return TerminalLoginResult::Failed;
    };

    TlsChoice secure;
    std::string why;
    if (!chooseTls(req.host, req.port, req.tls, secure, why)) {
        ui.showError(why);
        return TerminalLoginResult::Failed;
    }
    int portNumber = parsePort(req.port.c_str());
    SocketRecord rec;
    ouvresock(portNumber < 0 ? 0 : portNumber, req.host, rec);
    out.dotted = dottedAddress(rec);
    out.downloadFolder = zep::downloadPlace(out.dotted).path();
    if (portNumber < 0 || !connectSocket(rec)) {
        ui.showError(connectFailureText(req.host, req.port));
        return TerminalLoginResult::Failed;
    }
    link.conn = std::move(rec.conn);
    // The host proves who it is before a byte of ours leaves.
    if (secure.on && !startTls(link.conn, req.host, req.port, secure, why)) {
        ui.showError(why);
        link.conn.close();
        return TerminalLoginResult::Failed;
    }
    out.tls = secure.on;
    if (receiveByte(link.conn) != kReady) {
        link.conn.close();
        return TerminalLoginResult::Failed;
    }

    out.localPort = localPort(link.conn.fd());
    ui.showAddress(out.dotted + " /Port: " + std::to_string(out.localPort));
    ui.setConnectEnabled(false);
    out.hostText = req.host;
    out.portText = req.port;

    sendCodePage(link.conn);
    switch (receiveTable(link)) {
    case Table::Ok: break;
    case Table::Lost: return lost();
    case Table::Refused: ui.showError(kBadTableText); return lost();
    }

    uint8_t address[kAddressSize];
    std::memcpy(address, &rec.addr.sin_addr.s_addr, 4); // already in network order
    envtrame(link.conn, address, kAddressSize, 0);
    uint8_t portBytes[kPortSize];
    putBE16(portBytes, uint16_t(out.localPort));
    envtrame(link.conn, portBytes, kPortSize, 0);
    uint8_t graphical = req.graphical ? 1 : 0;
    envtrame(link.conn, &graphical, kGraphicalSize, 0);

    uint8_t flagFrame[2] = {0, 0};
    int flagLen = rcvtrame(link.conn, flagFrame, 2, 0);
    if (flagLen <= 0)
        return lost();
    if (flagFrame[0] == kScrambleOn)
        link.brouillage = 1;
    if (flagLen == 2) {
        MessageBuffer list{};
        int n = link.receive(list.data(), kMessageCapacity);
        if (n <= 0)
            return lost();
        UpdateSettings updates{false, req.programFolder, req.programPath};
        std::string refused;
        if (n > 1 && req.updates != TerminalLoginRequest::Updates::Never) {
            // The user is asked only when the list would change something.
            bool wanted = false;
            for (const UpdateEntry& e : parseUpdateList(list.data(), n, link.tabhote.data()))
                wanted = wanted || updateWanted(e, updates);
            ConsentRequest consent{req.host, req.port, kConsentUpdates, secure.on, req.programFolder};
            const bool ask = req.updates == TerminalLoginRequest::Updates::Ask;
            if (wanted && !programFolderUpdatable(req.programFolder)) {
                // Nothing to consent to: the user who wants updates hears where they come from.
                updates.allowed = ask || readConsent(consent) == Consent::Granted;
            } else if (wanted) {
                ConsentDecision d = decideConsent(consent, ask, [&ui](const std::string& q) { return ui.askConsent(q); });
                updates.allowed = d.granted;
                refused = d.notice;
            }
        }
        if (n > 1 && processUpdateList(link, list.data(), n, updates, ui)) {
            link.conn.close();
            return TerminalLoginResult::UpdateRestart;
        }
        if (!refused.empty())
            ui.updateRefused(refused);
    }

    std::string display = displayNameToSend(req.displayName);
    ui.showDisplayName(display);
    sendCredential(link, req.password);
    sendCredential(link, req.user);
    sendCredential(link, display);

    MessageBuffer answer;
    int n = receiveAnswer(link, answer);
    if (n <= 0)
        return lost();
    if (!answerIsOk(answer, n)) {
        ui.showError(std::string(reinterpret_cast<const char*>(answer.data()), std::size_t(n)));
        return lost();
    }
    takeLoginAnswer(parseLoginAnswer(answer.data(), n), out);

    if (!out.idsession.empty()) {
        SocketRecord cmd;
        ouvresock(portNumber, req.host, cmd);
        // The second connection is held to the same host check: without it, no command channel.
        if (connectSocket(cmd) && (!secure.on || startTls(cmd.conn, req.host, req.port, secure, why))) {
            MessageBuffer id{};
            std::memcpy(id.data(), out.idsession.data(), out.idsession.size());
            traduit(unsigned(out.idsession.size()), id.data(), link.tabpc.data());
            envtrame(cmd.conn, id.data(), int(out.idsession.size()), link.brouillage);
            out.command = std::move(cmd.conn);
        }
    }
    return TerminalLoginResult::LoggedOn;
}

} // namespace hostlink
