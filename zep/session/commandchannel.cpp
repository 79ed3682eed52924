#include "zep/session/commandchannel.h"

#include "zep/session/session.h"

#include "hostlink/codepage.h"
#include "hostlink/consent.h"
#include "hostlink/protocol.h"

namespace zep::session {

namespace {

// Each window call runs on the owner thread while the channel's thread waits.
class HandedOver : public core::CommandWindows {
public:
    HandedOver(Handover& handover, core::CommandWindows& to) : handover_(handover), to_(to) {}

    void createPostit(const std::string& name, const std::string& date, const std::string& rtf) override
    {
        handover_.runAndWait([&] { to_.createPostit(name, date, rtf); });
    }
    void destroyPostits() override
    {
        handover_.runAndWait([&] { to_.destroyPostits(); });
    }
    void arrangePostits() override
    {
        handover_.runAndWait([&] { to_.arrangePostits(); });
    }
    std::optional<core::PostitContent> postitContent(const std::string& name, const std::string& date) override
    {
        std::optional<core::PostitContent> out;
        handover_.runAndWait([&] { out = to_.postitContent(name, date); });
        return out;
    }
    void postitHeld(int slot) override
    {
        handover_.runAndWait([&] { to_.postitHeld(slot); });
    }
    void colourPostit(int slot, uint32_t colour) override
    {
        handover_.runAndWait([&] { to_.colourPostit(slot, colour); });
    }
    std::optional<std::string> chooseFile() override
    {
        std::optional<std::string> out;
        handover_.runAndWait([&] { out = to_.chooseFile(); });
        return out;
    }
    void repaint() override
    {
        handover_.runAndWait([&] { to_.repaint(); });
    }
    bool askUser(const std::string& question) override
    {
        bool yes = false;
        handover_.runAndWait([&] { yes = to_.askUser(question); });
        return yes;
    }
    void showNotice(const std::string& text) override
    {
        handover_.runAndWait([&] { to_.showNotice(text); });
    }

private:
    Handover& handover_;
    core::CommandWindows& to_;
};

// The user's leave for the host's commands, decided at the first one and kept
// for the session; a refusal is told once.
class SessionConsent : public core::CommandConsent {
public:
    SessionConsent(hostlink::ConsentRequest request, bool ask, core::CommandWindows& windows)
        : request_(std::move(request)), ask_(ask), windows_(windows)
    {
    }

    bool commandsAllowed() override
    {
        if (!decided_) {
            decided_ = true;
            hostlink::ConsentDecision d = hostlink::decideConsent(
                request_, ask_, [this](const std::string& q) { return windows_.askUser(q); });
            allowed_ = d.granted;
            if (!d.notice.empty())
                windows_.showNotice(d.notice);
        }
        return allowed_;
    }

private:
    hostlink::ConsentRequest request_;
    bool ask_;
    core::CommandWindows& windows_;
    bool decided_ = false;
    bool allowed_ = false;
};

} // namespace

void CommandChannel::serve(Session& session, const hostlink::LinkState& link)
{
    HandedOver windows(session.handover(), windows_);
    const hostlink::TerminalSession& login = session.login();
    SessionConsent consent({login.hostText, login.portText, hostlink::kConsentCommands, login.tls, {}}, askCommands_,
                           windows);
    core::CommandReader reader(link, session.tempFolder(), windows, desktop_, consent);
    reader.run();
}

int sendPostitRequest(const hostlink::LinkState& link, const core::PostitRequest& request)
{
    uint8_t type = hostlink::kTypePostitRequest;
    if (int rc = link.send(&type, 1))
        return rc;
    core::PostitRequest host = request;
    hostlink::traduit(unsigned(host.size()), host.data(), link.tabpc.data());
    return link.send(host.data(), int(host.size()));
}

} // namespace zep::session
