#pragma once
// The handlers of the host messages a session knows by itself.

#include "zep/session/handler.h"

#include <memory>

namespace zep::session {

// Type 0: the 5250 stream or saved screen of the frame, through the terminal. The
// keep-alive is stopped meanwhile and armed again when the screen left a read pending.
class ScreenMessage : public MessageHandler {
public:
    int frameCapacity() const override;
    bool handle(Session& session, std::span<uint8_t> frame) override;
};

// Types 1, 2 and 4: the keyboard is locked and the keep-alive stopped while the
// reader, when there is one, reads and handles the message; both come back after.
class GuiMessage : public MessageHandler {
public:
    explicit GuiMessage(std::unique_ptr<MessageHandler> reader = nullptr);
    int frameCapacity() const override;
    bool handle(Session& session, std::span<uint8_t> frame) override;

private:
    std::unique_ptr<MessageHandler> reader_;
};

// Type 3: the message-waiting light, on or off; other values change nothing.
class IndicatorMessage : public MessageHandler {
public:
    int frameCapacity() const override;
    bool handle(Session& session, std::span<uint8_t> frame) override;
};

// Type 5: the host's status text, shown in its panel; its characters 11 to 20
// become the screen identifier.
class HostTextMessage : public MessageHandler {
public:
    int frameCapacity() const override;
    bool handle(Session& session, std::span<uint8_t> frame) override;
};

// Type 0xFF: the keyboard comes back unless it already is; a read still pending
// is kept (an answer to Attn or System Request would otherwise leave Enter unable
// to send).
class UnlockMessage : public MessageHandler {
public:
    bool handle(Session& session, std::span<uint8_t> frame) override;
};

} // namespace zep::session
