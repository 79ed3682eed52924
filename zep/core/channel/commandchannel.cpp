#include "zep/core/channel/commandchannel.h"

#include "common/shell.h"
#include "common/text.h"
#include "hostlink/codepage.h"
#include "hostlink/protocol.h"

#include <poll.h>

#include <chrono>
#include <cstring>
#include <thread>

namespace zep::core {

namespace {

std::string field(std::span<const uint8_t> text, int at, int size)
{
    if (std::size_t(at) >= text.size())
        return {};
    std::size_t n = std::min(text.size() - std::size_t(at), std::size_t(size));
    return std::string(reinterpret_cast<const char*>(text.data()) + at, n);
}

std::string trimmed(std::string_view s) { return std::string(trim(s)); }

std::string leftTrimmed(std::string_view s)
{
    std::size_t b = s.find_first_not_of(' ');
    return b == std::string_view::npos ? std::string() : std::string(s.substr(b));
}

} // namespace

void Desktop::runCommand(const std::string& text, const std::function<bool()>& abandon)
{
    runShellCommandUntil(text, abandon);
}

void Desktop::open(const std::string& target) { shellOpen(target); }

void Desktop::openFile(const std::string& path) { openWithDesktop(path); }

ChannelCommand parseChannelCommand(std::span<const uint8_t> text)
{
    using namespace hostlink;
    ChannelCommand cmd;
    // A short frame is its own command word.
    const std::string word = upperCp1252(trim(field(text, 0, kCommandWordSize)));
    if (word == kCommandRun) {
        cmd.kind = ChannelCommand::Run;
    } else if (word == kCommandFile) {
        cmd.kind = ChannelCommand::PushFile;
    } else if (word == kCommandPostit) {
        const std::string sub = upperCp1252(trim(field(text, kSubCommandAt, kSubCommandSize)));
        cmd.firstKey = trimmed(field(text, kFirstKeyAt, kFirstKeySize));
        if (sub == kPostitSave) {
            cmd.kind = ChannelCommand::PostitSave;
            cmd.secondKey = trimmed(field(text, kSecondKeyAt, kSecondKeySize));
        } else if (sub == kPostitHide) {
            cmd.kind = ChannelCommand::PostitHide;
        } else if (sub == kPostitShow && cmd.firstKey == kPostitLast) {
            cmd.kind = ChannelCommand::PostitArrange;
        } else if (sub == kPostitShow) {
            cmd.kind = ChannelCommand::PostitCreate;
            cmd.secondKey = field(text, kSecondKeyAt, kSecondKeySize);
        }
    }
    return cmd;
}

CommandReader::CommandReader(const hostlink::LinkState& link, TemporaryFolder& folder, CommandWindows& windows,
                             Desktop& desktop, CommandConsent& consent)
    : link_(link), folder_(folder), windows_(windows), desktop_(desktop), consent_(consent),
      buffer_(std::make_unique<hostlink::MessageBuffer>())
{
}

void CommandReader::run()
{
    while (next()) {
    }
}

bool CommandReader::next()
{
    hostlink::MessageBuffer& buf = *buffer_;
    buf.fill(0);
    int n = link_.receive(buf.data(), hostlink::kMessageCapacity);
    if (n <= 0)
        return false;
    if (n == 1)
        return true;
    hostlink::traduit(unsigned(n), buf.data(), link_.tabhote.data());
    ChannelCommand cmd = parseChannelCommand(std::span<const uint8_t>(buf.data(), std::size_t(n)));
    switch (cmd.kind) {
    case ChannelCommand::Ignored: return true;
    case ChannelCommand::PostitSave: return postitSave(cmd);
    case ChannelCommand::PostitHide: windows_.destroyPostits(); return true;
    case ChannelCommand::PostitArrange: windows_.arrangePostits(); return true;
    case ChannelCommand::PostitCreate: return postitCreate(cmd);
    case ChannelCommand::Run: {
        auto text = receiveText();
        return text && command(std::move(*text));
    }
    case ChannelCommand::PushFile: return pushFile();
    }
    return true;
}

std::optional<std::string> CommandReader::receiveText()
{
    hostlink::MessageBuffer& buf = *buffer_;
    buf.fill(0);
    int n = link_.receive(buf.data(), hostlink::kMessageCapacity);
    if (n <= 0)
        return std::nullopt;
    hostlink::traduit(unsigned(n), buf.data(), link_.tabhote.data());
    return std::string(reinterpret_cast<const char*>(buf.data()), std::size_t(n));
}

bool CommandReader::postitSave(const ChannelCommand& cmd)
{
    std::optional<PostitContent> note = windows_.postitContent(cmd.firstKey, cmd.secondKey);
    // No note, or one the message buffer cannot carry (the editor refuses those): no answer.
    if (!note || note->rtf.size() > std::size_t(hostlink::kMessageCapacity))
        return true;
    hostlink::MessageBuffer& buf = *buffer_;
    std::memcpy(buf.data(), note->rtf.data(), note->rtf.size());
    hostlink::traduit(unsigned(note->rtf.size()), buf.data(), link_.tabpc.data());
    if (link_.send(buf.data(), int(note->rtf.size())) != 0)
        return false;
    windows_.postitHeld(note->slot);
    if (note->due) {
        std::this_thread::sleep_for(std::chrono::milliseconds(kDueColourDelayMs));
        windows_.colourPostit(note->slot, kNoteDueColour);
    }
    return true;
}

bool CommandReader::postitCreate(const ChannelCommand& cmd)
{
    auto content = receiveText();
    if (!content)
        return false;
    windows_.createPostit(cmd.firstKey, cmd.secondKey, *content);
    return true;
}

bool CommandReader::command(std::string received)
{
    // Without consent the command is not run, as one that could not be: nothing is answered.
    if (!consent_.commandsAllowed()) {
        windows_.repaint();
        return true;
    }
    std::string text = trimmed(received);
    const std::string_view system = hostlink::kRunSystem;
    if (upperCp1252(std::string_view(text).substr(0, system.size())) == system) {
        // Waited for here, on this thread: the session window goes on meanwhile.
        desktop_.runCommand(cp1252ToUtf8(leftTrimmed(std::string_view(text).substr(system.size()))),
                            [this] { return connectionEnded(); });
        windows_.repaint();
        return true;
    }
    std::string target = cp1252ToUtf8(text);
    if (upperCp1252(text) == hostlink::kRunChooseFile) {
        std::optional<std::string> chosen = windows_.chooseFile();
        if (!chosen) {
            windows_.repaint();
            return true;
        }
        target = *chosen;
    }
    if (!target.empty())
        desktop_.open(target);
    windows_.repaint();
    return true;
}

bool CommandReader::pushFile()
{
    // The name frame says what the host means to open; what is opened is the file written.
    if (!receiveText())
        return false;
    std::optional<PushHeader> header = receivePushHeader(link_, *buffer_);
    if (!header)
        return false;
    if (!header->ended) {
        if (!consent_.commandsAllowed()) {
            if (!refusePush(link_, *buffer_, kPushNotAllowed))
                return false;
        } else {
            PushOutcome r = receivePushedFile(link_, *buffer_, *header, folder_);
            if (r.result == PushResult::Lost)
                return false;
            // Only a complete file is opened, and only while it is still the one written.
            if (isWrittenFile(r))
                desktop_.openFile(r.path);
        }
    }
    windows_.repaint();
    return true;
}

bool CommandReader::connectionEnded() const
{
    pollfd p{link_.conn.fd(), POLLRDHUP, 0};
    return ::poll(&p, 1, 0) > 0 && (p.revents & (POLLRDHUP | POLLHUP | POLLERR | POLLNVAL));
}

} // namespace zep::core
