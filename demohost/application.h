#pragma once
// The scripted 5250 application of a terminal session: sign-on, main menu,
// customer list, customer entry form, pop-up choice window, a 27 x 132 screen
// and the Attn / System Request menu around SAVE and RESTORE SCREEN.

#include "demohost/channel.h"
#include "demohost/codec.h"
#include "demohost/graphics.h"
#include "demohost/inbound.h"
#include "demohost/stream5250.h"
#include "demohost/users.h"
#include "hostlink/protocol.h"

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace demohost {

class Peer;
// The document that menu option 7 pushes to the PC, under <ifs>/documents.
constexpr std::string_view kDocumentsFolder = "documents";
constexpr std::string_view kWelcomeDocument = "Bienvenue.txt";
// Writes it when missing.
void seedDocuments(const std::string& ifsFolder);

struct OutMessage {
    uint8_t type = hostlink::kTypeScreen;
    std::optional<std::vector<uint8_t>> frame; // the frame after the type byte, when the type has one
    // The frames of a graphical message, exchanged with the client after the type byte.
    std::function<bool(Peer&)> exchange = {};
};

class Application {
public:
    // Screen copies (F10 on the list) go to <ifsFolder>/copies/<device>.txt. A user
    // the server has already authenticated starts on the menu, others on the sign-on.
    Application(const HostCodec& codec, std::string dbPath, UserFile users, std::string device,
                std::string ifsFolder = {}, std::string signedOnUser = {});

    std::vector<OutMessage> start();
    std::vector<OutMessage> onRecord(const std::vector<uint8_t>& rec);
    // What was wrong with the last record, empty when it was accepted.
    const std::string& problem() const { return problem_; }
    // The pending screen holds a password field: records are traced masked.
    bool secretScreen() const { return page_ == Page::SignOn; }
    // Told of every answer of the client to a file description.
    void setFetchLog(FetchLog log) { fetchLog_ = std::move(log); }

    enum class Page { SignOn, Menu, List, Form, Popup, Wide, SystemMenu, Objects, ObjectChecks };
    Page page() const { return page_; }
    // The identifier of the screen shown (characters 11 to 20 of the status text).
    std::string screenId() const;
    // The command channel to the PC, when the session has one.
    void setChannel(PcChannel* channel) { channel_ = channel; }

private:
    std::vector<OutMessage> show(Page page, const std::string& note = {});
    std::vector<OutMessage> error(int code);
    std::vector<OutMessage> onAid(const Inbound& in);
    std::vector<OutMessage> onImage(const std::vector<uint8_t>& rec);
    std::vector<OutMessage> onScreenBuffer(const std::vector<uint8_t>& rec);
    std::vector<OutMessage> signOn(const Inbound& in);
    std::vector<OutMessage> menu(const Inbound& in);
    std::vector<OutMessage> list(const Inbound& in);
    std::vector<OutMessage> form(const Inbound& in);
    std::vector<OutMessage> popup(const Inbound& in);
    std::vector<OutMessage> wide(const Inbound& in);
    std::vector<OutMessage> systemMenu(const Inbound& in);
    std::vector<OutMessage> objects(const Inbound& in);
    std::vector<OutMessage> objectChecks(const Inbound& in);
    // The screen of an object page and its messages; objects: also define the objects.
    std::vector<OutMessage> showObjects(Page page, const std::string& note, bool objects);
    OutMessage graphics(uint8_t type, GraphicsScript script) const;
    std::vector<OutMessage> option(int number);
    std::vector<OutMessage> welcome();
    // "Fin de session" brings the sign-on screen back, as on a real host: the
    // connection stays until the user closes it.
    std::vector<OutMessage> signOff();
    std::vector<OutMessage> pushDocument();

    ds::Screen build(Page page, const std::string& note);
    std::string field(const Inbound& in, int id) const;
    int customerCount() const;

    const HostCodec& codec_;
    std::string dbPath_;
    UserFile users_;
    std::string device_;
    Page page_ = Page::SignOn;
    ds::Screen screen_;
    int errorCode_ = 0;
    int listPage_ = 0;
    std::string problem_;
    std::string user_;
    // Attn / System Request
    bool awaitingImage_ = false;
    bool attn_ = false;
    std::vector<uint8_t> savedImage_;
    Page savedPage_ = Page::Menu;
    ds::Screen savedScreen_;
    std::string lastComment_;
    std::string ifsFolder_;
    bool awaitingBuffer_ = false;
    // Graphical pages.
    FetchLog fetchLog_;
    bool screenPicture_ = true;
    int sessionMode_ = 0;
    PcChannel* channel_ = nullptr;
};

} // namespace demohost
