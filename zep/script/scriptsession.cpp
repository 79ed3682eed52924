#include "zep/script/scriptsession.h"

#include "zep/script/typing.h"

#include "common/paths.h"
#include "common/text.h"
#include "hostlink/login.h"
#include "hostlink/protocol.h"

#include <unistd.h>

#include <charconv>
#include <cstring>

namespace zep::script {

namespace {

constexpr const char* kNotConnected = "Pas de connexion \xC3\xA0 l'h\xC3\xB4te : connect d'abord";
constexpr const char* kLost = "Connexion perdue";

std::string utf8(std::string_view pc) { return cp1252ToUtf8(pc); }

// "30 s", "2,5 s".
std::string secondsText(std::chrono::milliseconds t)
{
    long long ms = t.count();
    std::string s = std::to_string(ms / 1000);
    if (long long rest = ms % 1000) {
        std::string frac = std::to_string(1000 + rest).substr(1);
        while (frac.back() == '0')
            frac.pop_back();
        s += "," + frac;
    }
    return s + " s";
}

std::string position(int row, int col)
{
    return "ligne " + std::to_string(row) + ", colonne " + std::to_string(col);
}

std::string quoted(std::string_view utf8Text) { return "\xC2\xAB " + std::string(utf8Text) + " \xC2\xBB"; }

} // namespace

// The login's messages become the reply's text; nothing is shown.
class ScriptSession::LoginUi : public hostlink::TerminalLoginUi {
public:
    void showAddress(const std::string&) override { reached = true; }
    void setConnectEnabled(bool) override {}
    void showError(const std::string& text) override { error = text; }
    void showDisplayName(const std::string&) override {}
    bool reached = false; // the host answered the connection
    std::string error;    // windows-1252
};

ScriptSession::ScriptSession(LoginSettings login, std::chrono::milliseconds defaultTimeout)
    : login_(std::move(login)), defaultTimeout_(defaultTimeout)
{
}

ScriptSession::~ScriptSession()
{
    close();
    explicit_bzero(login_.password.data(), login_.password.size());
}

void ScriptSession::close()
{
    if (session_)
        teardown();
}

void ScriptSession::teardown()
{
    session_->close();
    // Work the receive thread posted just before it ended refers to the session.
    handover_.serve();
    session_.reset();
}

// The screen messages, counted, so that a wait knows a new screen came.
void ScriptSession::messageHandled(uint8_t type)
{
    if (type != hostlink::kTypeScreen)
        return;
    ++screens_;
    errorReset_ = false;
}

Reply ScriptSession::run(const Command& c)
{
    auto timeout = c.timeout.value_or(defaultTimeout_);
    switch (c.verb) {
    case Verb::Connect: return connect();
    case Verb::Disconnect: return disconnect();
    case Verb::Quit: close(); return {};
    case Verb::Status: return status();
    case Verb::TraceOn: return traceOn(c.text);
    case Verb::TraceOff: return traceOff();
    default: break;
    }
    if (auto refused = needSession())
        return *refused;
    switch (c.verb) {
    case Verb::WaitScreen: return waitScreen(timeout);
    case Verb::WaitText: return waitText(c.text, timeout);
    case Verb::WaitField: return waitField(timeout);
    case Verb::Cursor: return cursor(c.row, c.col);
    case Verb::Type: return type(c.text);
    case Verb::FieldNumber:
    case Verb::FieldAt: return field(c);
    case Verb::Key: return key(c.key);
    case Verb::Text: return text(c.row, c.col, c.length);
    case Verb::Screen: {
        Reply r;
        const core::Terminal& t = session_->terminal();
        for (int row = 1; row <= t.screen.rows(); ++row)
            r.data.push_back(rowText(t, row));
        return r;
    }
    case Verb::ScreenJson: return Reply::lines({screenJson(session_->terminal(), keyboard())});
    default: return {};
    }
}

// ---- Connection ----

Reply ScriptSession::connect()
{
    if (session_ && !lost_)
        return Reply::failed("D\xC3\xA9j\xC3\xA0 connect\xC3\xA9 \xC3\xA0 " + utf8(host_));
    close();
    // The dialog's own checks, in its order.
    if (login_.host.empty())
        return Reply::failed("H\xC3\xB4te invalide");
    if (login_.port.empty())
        return Reply::failed("Port invalide");
    if (login_.user.empty())
        return Reply::failed("Utilisateur invalide");
    if (login_.password.empty())
        return Reply::failed("Mot de passe obligatoire : variable ZEP_PASSWORD ou --password-fd N");
    int keepAlive = 0;
    if (login_.keepAlive) {
        std::string_view m = zep::trim(login_.keepAliveMinutes);
        std::from_chars(m.data(), m.data() + m.size(), keepAlive);
        if (keepAlive <= 0)
            return Reply::failed("Temps KeepAlive invalide");
    }

    hostlink::TerminalLoginRequest req;
    req.host = login_.host;
    req.port = login_.port;
    req.password = login_.password;
    req.user = login_.user;
    req.tls = login_.tls;
    req.displayName = login_.display;
    req.graphical = false;      // nothing is shown
    req.updates = hostlink::TerminalLoginRequest::Updates::Never; // a script never takes programs from a host
    req.programFolder = programFolder();
    req.programPath = programPath();
    LoginUi ui;
    hostlink::TerminalSession login;
    auto result = hostlink::terminalOpen(req, ui, login);
    explicit_bzero(req.password.data(), req.password.size());
    if (result != hostlink::TerminalLoginResult::LoggedOn) {
        if (ui.error.empty())
            return Reply::failed("Connexion perdue pendant l'ouverture de session", Outcome::Lost);
        if (!ui.reached || ui.error == hostlink::kBadTableText)
            return Reply::failed(utf8(ui.error));
        return Reply::failed("Ouverture de session refus\xC3\xA9" "e par l'h\xC3\xB4te : " + utf8(ui.error));
    }
    host_ = login_.host;
    lost_ = false;
    errorReset_ = false;
    screens_ = mark_ = 0;
    answerDue_ = false;
    session::SessionSettings settings;
    settings.keepAliveMinutes = keepAlive;
    settings.fetchFiles = false;
    // No notes: the command channel, which runs PC commands for the host, is closed at start.
    session::SessionDisplay& display = *this;
    session::SessionDialogs& dialogs = *this;
    session_ = std::make_unique<session::SessionController>(std::move(login), settings, display, dialogs, handover_);
    if (!tracePath_.empty() && !session_->session().startTrace(tracePath_)) {
        std::string path = tracePath_;
        tracePath_.clear();
        session_->start();
        return Reply::failed("Connect\xC3\xA9, mais impossible de cr\xC3\xA9" "er le fichier de trace " + quoted(path));
    }
    session_->start();
    return {};
}

Reply ScriptSession::disconnect()
{
    if (!session_)
        return Reply::failed(kNotConnected);
    teardown();
    if (lost_) {
        lost_ = false;
        return Reply::failed(kLost, Outcome::Lost);
    }
    return {};
}

std::optional<Reply> ScriptSession::needSession()
{
    if (session_ && lost_) {
        teardown();
        lost_ = false;
        return Reply::failed(kLost, Outcome::Lost);
    }
    if (!session_)
        return Reply::failed(kNotConnected);
    return std::nullopt;
}

// ---- Waiting ----

std::optional<Reply> ScriptSession::waitFor(const std::function<bool()>& done, std::chrono::milliseconds timeout,
                                           const std::function<std::string()>& what)
{
    bool met = handover_.serveUntil([&] { return lost_ || done(); }, timeout);
    if (lost_)
        return needSession();
    if (!met)
        return Reply::failed("D\xC3\xA9lai d\xC3\xA9pass\xC3\xA9 (" + secondsText(timeout) + ") : " + what());
    return std::nullopt;
}

Reply ScriptSession::waitScreen(std::chrono::milliseconds timeout)
{
    // A host may also give the keyboard back without a screen (a key it refused).
    if (auto r = waitFor([&] { return (screens_ > mark_ || answerDue_) && keyboard() != Keyboard::Locked; },
                         timeout, [] { return "pas de nouvel \xC3\xA9" "cran avec le clavier libre"; }))
        return *r;
    bool newScreen = screens_ > mark_;
    mark_ = screens_;
    answerDue_ = false;
    if (errorShown())
        return *inputRefused(false, false);
    if (!newScreen)
        return Reply::failed("L'h\xC3\xB4te a rendu le clavier sans nouvel \xC3\xA9" "cran");
    return {};
}

Reply ScriptSession::waitText(const std::string& wanted, std::chrono::milliseconds timeout)
{
    auto onScreen = [&] {
        const core::Terminal& t = session_->terminal();
        for (int row = 1; row <= t.screen.rows(); ++row)
            if (rowText(t, row).find(wanted) != std::string::npos)
                return true;
        return false;
    };
    // Only once the host has given the keyboard back: the screen before a key
    // may show the same text.
    auto shown = [&] { return keyboard() != Keyboard::Locked && onScreen(); };
    auto what = [&] {
        return "texte " + quoted(wanted)
            + (onScreen() ? " \xC3\xA0 l'\xC3\xA9" "cran mais clavier verrouill\xC3\xA9" : " absent de l'\xC3\xA9" "cran");
    };
    if (auto r = waitFor(shown, timeout, what))
        return *r;
    return {};
}

Reply ScriptSession::waitField(std::chrono::milliseconds timeout)
{
    if (errorShown())
        return *inputRefused(false, false);
    if (auto r = waitFor([&] { return keyboard() != Keyboard::Locked; }, timeout,
                         [] { return "clavier toujours verrouill\xC3\xA9"; }))
        return *r;
    if (errorShown())
        return *inputRefused(false, false);
    return {};
}

// ---- Keyboard ----

bool ScriptSession::errorShown() const
{
    const core::SessionState& s = session_->terminal().session;
    return s.errorState && s.errorLineRow != 0 && !errorReset_;
}

std::string ScriptSession::errorLineText() const
{
    const core::Terminal& t = session_->terminal();
    return std::string(zep::trim(rowText(t, t.session.errorLineRow)));
}

Keyboard ScriptSession::keyboard() const
{
    const core::SessionState& s = session_->terminal().session;
    if (!s.keyboardUnlocked)
        return Keyboard::Locked;
    if (errorShown())
        return Keyboard::Error;
    return s.readMode == core::ReadMode::None ? Keyboard::Locked : Keyboard::Unlocked;
}

std::optional<Reply> ScriptSession::inputRefused(bool inError, bool needsRead) const
{
    const core::SessionState& s = session_->terminal().session;
    if (errorShown() && !inError)
        return Reply::failed("Clavier verrouill\xC3\xA9 : ligne d'erreur affich\xC3\xA9" "e " + quoted(errorLineText())
                             + " (key reset pour la retirer)");
    if (!s.keyboardUnlocked)
        return Reply::failed("Clavier verrouill\xC3\xA9 : entr\xC3\xA9" "e interdite, l'h\xC3\xB4te n'a pas rendu la main "
                             "(wait screen ou wait field d'abord)");
    if (needsRead && s.readMode == core::ReadMode::None)
        return Reply::failed("Clavier verrouill\xC3\xA9 : l'h\xC3\xB4te n'attend pas de saisie sur cet \xC3\xA9" "cran "
                             "(wait screen d'abord)");
    return std::nullopt;
}

void ScriptSession::noteSent()
{
    if (!session_->terminal().session.keyboardUnlocked) {
        mark_ = screens_;
        answerDue_ = true;
    }
}

Reply ScriptSession::cursor(int row, int col)
{
    if (auto r = inputRefused(false, false))
        return *r;
    core::Terminal& t = session_->terminal();
    const core::Screen& s = t.screen;
    if (!s.inScreen(row, col))
        return Reply::failed("Position hors de l'\xC3\xA9" "cran (" + position(row, col) + " ; l'\xC3\xA9" "cran a "
                             + std::to_string(s.rows()) + " lignes de " + std::to_string(s.cols()) + " colonnes)");
    if (!s.inUsableArea(row, col))
        return Reply::failed("Position hors de la fen\xC3\xAAtre active (" + position(row, col) + ")");
    t.clickCell(row, col);
    return {};
}

std::optional<Reply> ScriptSession::typeText(const std::string& pc)
{
    core::Terminal& t = session_->terminal();
    for (std::size_t i = 0; i < pc.size(); ++i) {
        uint8_t ch = uint8_t(pc[i]);
        if (!t.session.keyboardUnlocked)
            return Reply::failed("Clavier verrouill\xC3\xA9 apr\xC3\xA8s l'entr\xC3\xA9" "e automatique de la zone : "
                                 + quoted(utf8(pc.substr(i))) + " non tap\xC3\xA9");
        if (auto why = typingRefusal(t, ch))
            return Reply::failed(*why);
        t.typeChar(ch);
        noteSent();
    }
    return std::nullopt;
}

Reply ScriptSession::type(const std::string& text)
{
    std::string pc;
    if (auto bad = toHostableText(text, pc))
        return Reply::failed(*bad);
    if (auto r = inputRefused(false, true))
        return *r;
    if (auto r = typeText(pc))
        return *r;
    return {};
}

Reply ScriptSession::field(const Command& c)
{
    core::Terminal& t = session_->terminal();
    int number = c.row;
    if (c.verb == Verb::FieldAt) {
        if (!t.screen.inScreen(c.row, c.col))
            return Reply::failed("Position hors de l'\xC3\xA9" "cran (" + position(c.row, c.col) + ")");
        auto at = fieldNumberAt(t, c.row, c.col);
        if (!at)
            return Reply::failed("Aucune zone en " + position(c.row, c.col));
        number = *at;
    }
    const core::FieldRecord* f = fieldByNumber(t, number);
    if (!f)
        return Reply::failed("Zone " + std::to_string(number) + " inexistante : l'\xC3\xA9" "cran en a "
                             + std::to_string(t.screen.state.fieldCount));
    if (isProtected(*f))
        return Reply::failed("Zone " + std::to_string(number) + " prot\xC3\xA9g\xC3\xA9" "e (" + position(f->row, f->col)
                             + ") : elle ne prend pas de saisie");
    std::string pc;
    if (auto bad = toHostableText(c.text, pc))
        return Reply::failed(*bad);
    if (pc.size() > f->length)
        return Reply::failed("Texte trop long pour la zone " + std::to_string(number) + " : "
                             + std::to_string(f->length) + " caract\xC3\xA8res au plus");
    if (auto r = inputRefused(false, true))
        return *r;
    if (!t.screen.inUsableArea(f->row, f->col))
        return Reply::failed("Zone " + std::to_string(number) + " hors de la fen\xC3\xAAtre active");
    t.clickCell(f->row, f->col);
    if (auto r = typeText(pc))
        return *r;
    // Field Exit blanks the rest of the field (or adjusts it). A full field was
    // left by its last character, unless it waits for Field Exit.
    if (t.session.keyboardUnlocked && (pc.size() < f->length || t.session.fieldExitPending)) {
        t.keyFieldExit();
        t.keyFieldExitReleased();
    }
    return {};
}

Reply ScriptSession::key(const KeyPress& k)
{
    core::Terminal& t = session_->terminal();
    if (k.is(core::KeyAction::Print))
        return Reply::failed("Pas (encore) developp\xC3\xA9" "e");
    if (auto r = inputRefused(actsInError(k), keyNeeds(k, t.session) == KeyNeeds::Read))
        return *r;
    pressKey(t, k);
    if (sendsRecord(k))
        noteSent();
    if (k.is(core::KeyAction::Reset))
        errorReset_ = true;
    return {};
}

// ---- Reading ----

Reply ScriptSession::text(int row, int col, int length)
{
    const core::Terminal& t = session_->terminal();
    if (!t.screen.inScreen(row, col))
        return Reply::failed("Position hors de l'\xC3\xA9" "cran (" + position(row, col) + " ; l'\xC3\xA9" "cran a "
                             + std::to_string(t.screen.rows()) + " lignes de " + std::to_string(t.screen.cols())
                             + " colonnes)");
    return Reply::lines({cellsText(t, row, col, length)});
}

Reply ScriptSession::status()
{
    if (!session_)
        return Reply::lines({"connection=down"});
    if (lost_)
        return Reply::lines({"connection=lost"});
    const core::Terminal& t = session_->terminal();
    const core::Screen& s = t.screen;
    const core::SessionState& st = t.session;
    std::string line = "connection=up keyboard=" + std::string(keyboardName(keyboard())) + " cursor="
        + std::to_string(s.state.cursorRow) + "," + std::to_string(s.state.cursorCol) + " size="
        + std::to_string(s.rows()) + "x" + std::to_string(s.cols()) + " insert=" + (st.insertMode ? "on" : "off")
        + " message-waiting=" + (st.messageWaiting ? "on" : "off") + " device="
        + utf8(session_->session().login().deviceName) + " screen-id=" + utf8(std::string(zep::trim(session_->idecran())))
        + " screens=" + std::to_string(screens_);
    return Reply::lines({line});
}

// ---- Trace ----

Reply ScriptSession::traceOn(const std::string& path)
{
    if (session_ && !lost_) {
        if (!session_->session().startTrace(path))
            return Reply::failed("Impossible de cr\xC3\xA9" "er le fichier de trace " + quoted(path));
    } else {
        // Tried now, so the error comes with this command; opened anew at connect.
        int fd = core::createTraceFile(path);
        if (fd < 0)
            return Reply::failed("Impossible de cr\xC3\xA9" "er le fichier de trace " + quoted(path));
        ::close(fd);
    }
    tracePath_ = path;
    return {};
}

Reply ScriptSession::traceOff()
{
    tracePath_.clear();
    if (session_)
        session_->session().stopTrace();
    return {};
}

} // namespace zep::script
