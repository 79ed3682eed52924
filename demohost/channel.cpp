#include "demohost/channel.h"

#include "hostlink/frames.h"
#include "hostlink/protocol.h"

#include <sys/socket.h>

namespace demohost {

namespace {
// A client attaches its channel right after the login answer: the first use waits this long for it.
constexpr auto kAttachWait = std::chrono::milliseconds(300);
constexpr int kAnswerSeconds = 10;
// Before it takes a file the PC may ask its user whether this host may push one.
constexpr int kLeaveSeconds = 300;
constexpr std::size_t kBlockSize = 8192;
} // namespace

bool HostChannel::attachAndWait(Peer& peer)
{
    std::unique_lock lock(mutex_);
    if (attached_ || closed_)
        return false;
    peer_ = &peer;
    attached_ = true;
    changed_.notify_all();
    changed_.wait(lock, [this] { return closed_; });
    peer_ = nullptr;
    return true;
}

void HostChannel::close()
{
    std::lock_guard lock(mutex_);
    closed_ = true;
    if (peer_)
        ::shutdown(peer_->sock(), SHUT_RDWR);
    changed_.notify_all();
}

Peer* HostChannel::peer()
{
    std::unique_lock lock(mutex_);
    if (!attached_ && !closed_)
        changed_.wait_for(lock, kAttachWait, [this] { return attached_ || closed_; });
    // Waited for once: a session without a channel does not wait again.
    attached_ = true;
    return closed_ ? nullptr : peer_;
}

void HostChannel::drop(Peer& p, const std::string& why)
{
    p.fault("canal de commande abandonné : " + why);
    std::lock_guard lock(mutex_);
    ::shutdown(p.sock(), SHUT_RDWR);
    peer_ = nullptr;
}

bool HostChannel::sendText(Peer& p, const std::string& utf8, const char* what)
{
    if (p.sendText(utf8, what))
        return true;
    drop(p, std::string("envoi impossible (") + what + ")");
    return false;
}

bool HostChannel::command(Peer& p, const std::string& sub, const std::string& first, const std::string& second)
{
    using namespace hostlink;
    const uint8_t blank = p.codec().fromUtf8(" ").at(0);
    std::vector<uint8_t> frame;
    auto field = [&](const std::string& text, int size) {
        std::vector<uint8_t> b = p.codec().fromUtf8(text);
        b.resize(std::size_t(size), blank);
        frame.insert(frame.end(), b.begin(), b.end());
    };
    field(std::string(kCommandPostit), kCommandWordSize);
    field(sub, kSubCommandSize);
    field("", kScreenIdSize);
    field(first, kFirstKeySize);
    field(second, kSecondKeySize);
    if (p.send(frame.data(), frame.size(), "commande postit"))
        return true;
    drop(p, "envoi impossible (commande postit)");
    return false;
}

std::optional<std::vector<uint8_t>> HostChannel::answer(Peer& p, const char* what, int seconds)
{
    std::vector<uint8_t> body;
    p.setTimeout(seconds);
    Rx r = p.receive(body, what);
    p.setTimeout(0);
    if (r != Rx::Ok) {
        drop(p, std::string("pas de réponse (") + what + ")");
        return std::nullopt;
    }
    return body;
}

bool HostChannel::hideNotes()
{
    Peer* p = peer();
    return p && command(*p, std::string(hostlink::kPostitHide), "", "");
}

bool HostChannel::showNotes(const std::vector<StoredNote>& notes)
{
    Peer* p = peer();
    if (!p)
        return false;
    for (const StoredNote& n : notes) {
        if (!command(*p, std::string(hostlink::kPostitShow), n.name, n.date))
            return false;
        if (!p->send(n.content.data(), n.content.size(), "contenu du postit")) {
            drop(*p, "envoi impossible (contenu du postit)");
            return false;
        }
    }
    return notes.empty()
           || command(*p, std::string(hostlink::kPostitShow), std::string(hostlink::kPostitLast), "");
}

std::optional<std::vector<uint8_t>> HostChannel::askNote(const std::string& name, const std::string& date)
{
    Peer* p = peer();
    if (!p || !command(*p, std::string(hostlink::kPostitSave), name, date))
        return std::nullopt;
    return answer(*p, "contenu du postit", kAnswerSeconds);
}

std::string HostChannel::pushFile(const std::string& name, const std::vector<uint8_t>& hostBytes, bool text)
{
    Peer* p = peer();
    if (!p)
        return "pas de canal de commande";
    std::string flag(1, text ? char(hostlink::kTextFlag) : 'N');
    if (!sendText(*p, std::string(hostlink::kCommandFile), "commande") || !sendText(*p, name, "nom du fichier")
        || !sendText(*p, flag + " " + name, "en-tête du fichier"))
        return "envoi impossible";
    auto a = answer(*p, "réponse à l'en-tête", kLeaveSeconds);
    if (!a)
        return "pas de réponse du PC";
    if (p->text(*a) != hostlink::kAnswerOk)
        return p->text(*a);
    for (std::size_t at = 0; at < hostBytes.size(); at += kBlockSize) {
        std::size_t n = std::min(kBlockSize, hostBytes.size() - at);
        uint8_t len[hostlink::kBlockAnnounceSize];
        hostlink::putBE16(len, uint16_t(n));
        if (!p->send(len, sizeof len, "annonce de bloc") || !p->send(hostBytes.data() + at, n, "bloc")) {
            drop(*p, "envoi impossible (bloc)");
            return "envoi impossible";
        }
    }
    const uint8_t end[hostlink::kBlockAnnounceSize] = {0, 0};
    if (!p->send(end, sizeof end, "fin du fichier")) {
        drop(*p, "envoi impossible (fin du fichier)");
        return "envoi impossible";
    }
    a = answer(*p, "réponse à la fin du fichier", kAnswerSeconds);
    if (!a)
        return "pas de réponse du PC";
    if (p->text(*a) != hostlink::kAnswerOk)
        return p->text(*a);
    return sendText(*p, "FIN", "fin du transfert") ? std::string() : "envoi impossible";
}

bool HostChannel::runCommand(const std::string& text)
{
    Peer* p = peer();
    return p && sendText(*p, std::string(hostlink::kCommandRun), "commande") && sendText(*p, text, "texte de la commande");
}

} // namespace demohost
