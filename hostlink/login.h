#pragma once
// The two login dialects: the library's short one and the terminal's, which
// also sends the client's details, walks the update list and asks for a
// display device.

#include "link.h"
#include "socket.h"
#include "tlsconfig.h"
#include "consent.h"
#include "update.h"

#include <string>

namespace hostlink {

// Library opening. Returns the socket number (link.conn holds the connection),
// or -1 with the reason written into
// errtext (a caller-cleared area of at least kMessageCapacity bytes, written
// without a terminating zero). Texts are windows-1252. tls: the caller's own
// TLS keys, over tls.ini's.
int libraryOpen(LinkState& link, const char* host, const char* port, const char* user,
                const char* password, uint8_t* flag, char* errtext, const TlsKeys& tls = {});

// What the terminal opening shows in its dialog.
class TerminalLoginUi : public UpdateUi {
public:
    // Asks the user whether the host may update the program (windows-1252
    // question); false when no one can answer.
    virtual bool askConsent(const std::string& question) { (void)question; return false; }
    // The host offered an update that was not taken, and why (windows-1252);
    // told once the login has answered the list.
    virtual void updateRefused(const std::string& text) { (void)text; }
    // The read-only address field: dotted address + " /Port: " + local port.
    virtual void showAddress(const std::string& text) = 0;
    // The Connexion button.
    virtual void setConnectEnabled(bool enabled) = 0;
    // A message box captioned " Oh Oh Oh" (windows-1252 text).
    virtual void showError(const std::string& text) = 0;
    // The display-name field shows the value sent.
    virtual void showDisplayName(const std::string& text) = 0;
};

struct TerminalLoginRequest {
    std::string host;
    std::string port;
    std::string password;
    std::string user;
    std::string displayName;
    bool graphical = true;         // "Uiliser Interface graphique "
    // Program updates: never taken, taken when tls.ini lets this host update the
    // program, or also asked for when it does not say (the profile's maj=O).
    enum class Updates { Never, FromSettings, Ask };
    Updates updates = Updates::Never;
    std::string programFolder;     // where updates land and the marker lives
    std::string programPath;       // the running program, for the restart check
    TlsKeys tls;                   // the profile's TLS keys, over tls.ini's
};

struct TerminalSession {
    LinkState link;
    Connection command;            // command channel, when the host offered one
    std::string hostText;
    std::string portText;
    std::string dotted;            // server address, dotted
    std::string downloadFolder;    // where the host's files are kept: the download place of the dotted address
    int localPort = 0;
    bool tls = false;              // both connections go through TLS
    std::string deviceName;
    std::string idsession;
    std::string titleLabel;        // set by the caller to the version label; a login answer may replace it
};

enum class TerminalLoginResult {
    LoggedOn,
    Failed,        // the dialog stays editable; the socket is closed
    UpdateRestart, // the program itself was replaced: restart it
};

TerminalLoginResult terminalOpen(const TerminalLoginRequest& req, TerminalLoginUi& ui, TerminalSession& out);

// The text of a refused host table (one that does not map the 256 bytes one to one).
inline constexpr const char* kBadTableText =
    "Table de conversion de l'h\xF4te refus\xE9" "e : elle ne fait pas correspondre les 256 caract\xE8res un \xE0 un";

// Fields of the terminal's login answer (already translated), taken only when
// the answer reaches them, each right-trimmed.
struct LoginAnswer {
    bool ok = false;
    std::string deviceName;
    std::string idsession;
    std::string titleLabel;
};
LoginAnswer parseLoginAnswer(const uint8_t* body, int length);
// The answer's fields into the session; a blank title label keeps the session's.
void takeLoginAnswer(const LoginAnswer& answer, TerminalSession& session);

// The display name as sent: trimmed, upper-cased, a single blank when empty.
std::string displayNameToSend(const std::string& text);
// Removes trailing blanks.
std::string trimRightBlanks(std::string s);

} // namespace hostlink
