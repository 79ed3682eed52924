#pragma once
// The host's command channel: the second connection on which the host shows,
// collects and arranges the post-it notes, runs or opens something on the PC and
// pushes files into the session's private folder. The reader runs on a thread
// of its own; everything it does to windows goes through CommandWindows, whose
// user runs each call on the window thread. Running or opening anything needs
// the user's consent for the host; the post-its do not.

#include "zep/core/channel/filepush.h"

#include "hostlink/link.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace zep::core {

// Colours of a note's key fields (Windows colour values, 0x00BBGGRR).
constexpr uint32_t kNoteHeldColour = 0xD6CEA7; // light steel blue: the host holds the note
constexpr uint32_t kNoteDueColour = 0x0000FF;  // red: the reminder date is today
// Between the held colour and the red of a note due today.
constexpr int kDueColourDelayMs = 200;

struct PostitContent {
    int slot = -1;       // the note's place in the table
    std::string rtf;     // windows-1252 RTF
    bool due = false;    // its reminder date is today
};

// The window work of the command channel. Texts are windows-1252.
class CommandWindows {
public:
    virtual ~CommandWindows() = default;

    // A note from the host: name and date read-only, hidden until arrangePostits.
    virtual void createPostit(const std::string& name, const std::string& date, const std::string& rtf) = 0;
    // Every note destroyed.
    virtual void destroyPostits() = 0;
    // Every note arranged along the right edge and shown.
    virtual void arrangePostits() = 0;
    // The first note, in table order, whose name and date are these; nullopt when none.
    virtual std::optional<PostitContent> postitContent(const std::string& name, const std::string& date) = 0;
    // The host holds the note now: its key fields become read-only, coloured kNoteHeldColour.
    virtual void postitHeld(int slot) = 0;
    // Both key fields of a note take a colour.
    virtual void colourPostit(int slot, uint32_t colour) = 0;
    // The session window's open dialog; nullopt when cancelled.
    virtual std::optional<std::string> chooseFile() = 0;
    virtual void repaint() = 0;
    // A yes/no question to the user; false when no one can answer.
    virtual bool askUser(const std::string& question) { (void)question; return false; }
    // Something the user should know.
    virtual void showNotice(const std::string& text) { (void)text; }
};

// What the PC does for the host: run a command, open a target. The defaults do it
// for real (/bin/sh -c, the desktop's open); texts are UTF-8.
class Desktop {
public:
    virtual ~Desktop() = default;
    // Waits until the command ends or abandon() holds (the command then goes on alone).
    virtual void runCommand(const std::string& text, const std::function<bool()>& abandon);
    // A document, a program or a web address; a failure is not reported.
    virtual void open(const std::string& target);
    // A file the host pushed, by the desktop's handler for its type: never run
    // as a program, whatever its mode.
    virtual void openFile(const std::string& path);
};

// Whether the user lets the host run commands and open files on this PC; asked
// on the channel's thread before each one. Whoever answers no tells the user.
class CommandConsent {
public:
    virtual ~CommandConsent() = default;
    virtual bool commandsAllowed() = 0;
};

// Sent in place of "OK" for a file the host may not push.
constexpr std::string_view kPushNotAllowed =
    "Fichier refus\xE9 : l'utilisateur n'autorise pas les commandes de cet h\xF4te";

// What a command frame asks for.
struct ChannelCommand {
    enum Kind { Ignored, PostitSave, PostitHide, PostitArrange, PostitCreate, Run, PushFile };
    Kind kind = Ignored;
    std::string firstKey;  // the note's name, trimmed
    std::string secondKey; // its date: trimmed for SAVE, as received for AFFICHE
};
// Reads a command frame already translated to PC text.
ChannelCommand parseChannelCommand(std::span<const uint8_t> text);

class CommandReader {
public:
    // link: the command connection; folder: where pushed files land; consent:
    // asked before each command run and each pushed file.
    CommandReader(const hostlink::LinkState& link, TemporaryFolder& folder, CommandWindows& windows,
                  Desktop& desktop, CommandConsent& consent);

    // Serves commands until the connection ends.
    void run();
    // Reads and handles one command; false once the connection is lost.
    bool next();

private:
    bool postitSave(const ChannelCommand& cmd);
    bool postitCreate(const ChannelCommand& cmd);
    bool command(std::string text);
    bool pushFile();
    // The text of the next frame, translated; nullopt when the connection is lost.
    std::optional<std::string> receiveText();
    // The connection was shut down or closed while a command runs.
    bool connectionEnded() const;

    const hostlink::LinkState& link_;
    TemporaryFolder& folder_;
    CommandWindows& windows_;
    Desktop& desktop_;
    CommandConsent& consent_;
    std::unique_ptr<hostlink::MessageBuffer> buffer_;
};

} // namespace zep::core
