#include "zep/session/commandchannel.h"

#include "zep/session/session.h"

#include "hostlink/codepage.h"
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

private:
    Handover& handover_;
    core::CommandWindows& to_;
};

} // namespace

void CommandChannel::serve(Session& session, const hostlink::LinkState& link)
{
    HandedOver windows(session.handover(), windows_);
    core::CommandReader reader(link, session.tempFolder(), windows, desktop_);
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
