#pragma once
// The host end of a terminal session's command channel: the second connection,
// handed over by its own connection thread to the session's thread, which alone
// sends on it (notes shown, collected and asked back, files pushed, commands).

#include "demohost/notes.h"
#include "demohost/peer.h"

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace demohost {

// What the application asks of the PC through the command channel.
class PcChannel {
public:
    virtual ~PcChannel() = default;
    // Pushes a file into the session's temporary folder (text: translated there);
    // empty when the PC took it, else its answer or why it could not be sent.
    virtual std::string pushFile(const std::string& name, const std::vector<uint8_t>& hostBytes, bool text) = 0;
    // Has the PC run or open a command text; false when there is no channel.
    virtual bool runCommand(const std::string& text) = 0;
};

class HostChannel : public PcChannel {
public:
    // id: the session identifier in host code; address: the terminal's peer
    // address, which the channel's connection must share.
    HostChannel(std::vector<uint8_t> id, std::string address) : id_(std::move(id)), address_(std::move(address)) {}

    const std::vector<uint8_t>& id() const { return id_; }
    const std::string& address() const { return address_; }

    // ---- The channel connection's thread ----
    // Hands the peer over and waits until the session ends. False at once when a
    // channel is attached already or the session has ended.
    bool attachAndWait(Peer& peer);

    // ---- The session's thread ----
    // Ends the channel: the connection thread returns.
    void close();
    // CACHE: the PC destroys its notes.
    bool hideNotes();
    // AFFICHE for each note, then AFFICHE *LAST when there was one.
    bool showNotes(const std::vector<StoredNote>& notes);
    // SAVE: the content of the PC's note with that name and date (host code).
    std::optional<std::vector<uint8_t>> askNote(const std::string& name, const std::string& date);

    std::string pushFile(const std::string& name, const std::vector<uint8_t>& hostBytes, bool text) override;
    bool runCommand(const std::string& text) override;

private:
    // The attached peer, waiting a little for it at the start of a session.
    Peer* peer();
    bool sendText(Peer& p, const std::string& utf8, const char* what);
    bool command(Peer& p, const std::string& sub, const std::string& first, const std::string& second);
    // A frame from the PC within seconds; nullopt (and the channel dropped) otherwise.
    std::optional<std::vector<uint8_t>> answer(Peer& p, const char* what, int seconds);
    void drop(Peer& p, const std::string& why);

    std::vector<uint8_t> id_;
    std::string address_;
    std::mutex mutex_;
    std::condition_variable changed_;
    Peer* peer_ = nullptr;
    bool attached_ = false;
    bool closed_ = false;
};

} // namespace demohost
