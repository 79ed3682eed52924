// The command channel against a scripted host on a socketpair: command words,
// post-it commands, commands run or opened on the PC, and files pushed into the
// temporary folder.

#include "zep/core/channel/commandchannel.h"

#include "hostlink/frames.h"
#include "hostlink/protocol.h"

#include <gtest/gtest.h>

#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <sstream>
#include <thread>

namespace zep::core {
namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<uint8_t>;
using namespace std::chrono_literals;

// Host code for the tests: every byte with its high bit flipped, so an
// untranslated text shows.
uint8_t flip(uint8_t b) { return uint8_t(b ^ 0x80); }

Bytes toHost(std::string_view pc)
{
    Bytes b;
    for (char c : pc)
        b.push_back(flip(uint8_t(c)));
    return b;
}

struct Note {
    std::string name, date, rtf;
    bool due = false;
};

struct RecordingWindows : CommandWindows {
    std::mutex mutex;
    std::vector<std::string> events;
    std::vector<Note> notes;
    std::optional<std::string> chosen;
    std::function<void()> onDestroy;

    void record(std::string e)
    {
        std::lock_guard lock(mutex);
        events.push_back(std::move(e));
    }
    void createPostit(const std::string& name, const std::string& date, const std::string& rtf) override
    {
        record("create " + name + "|" + date + "|" + rtf);
    }
    void destroyPostits() override
    {
        if (onDestroy)
            onDestroy();
        record("destroy");
    }
    void arrangePostits() override { record("arrange"); }
    std::optional<PostitContent> postitContent(const std::string& name, const std::string& date) override
    {
        record("content " + name + "|" + date);
        for (std::size_t i = 0; i < notes.size(); ++i)
            if (notes[i].name == name && notes[i].date == date)
                return PostitContent{int(i), notes[i].rtf, notes[i].due};
        return std::nullopt;
    }
    void postitHeld(int slot) override { record("held " + std::to_string(slot)); }
    void colourPostit(int slot, uint32_t colour) override
    {
        record("colour " + std::to_string(slot) + " " + std::to_string(colour));
    }
    std::optional<std::string> chooseFile() override
    {
        record("choose");
        return chosen;
    }
    void repaint() override { record("repaint"); }
};

struct RecordingDesktop : Desktop {
    std::mutex mutex;
    std::vector<std::string> opened;
    void open(const std::string& target) override
    {
        std::lock_guard lock(mutex);
        opened.push_back(target);
    }
    // A pushed file: by its type, never run.
    void openFile(const std::string& path) override
    {
        std::lock_guard lock(mutex);
        opened.push_back("file " + path);
    }
};

struct SwitchConsent : CommandConsent {
    std::atomic<bool> allowed{true};
    std::atomic<int> asked{0};
    bool commandsAllowed() override
    {
        ++asked;
        return allowed;
    }
};

class CommandChannelTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        dir = fs::temp_directory_path()
              / ("zepchannel_" + std::to_string(::getpid()) + "_"
                 + ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir);
        fs::create_directories(dir);
        folder = std::make_unique<TemporaryFolder>(PrivatePlace{dir.string(), {"zep"}}, "session-");
        ASSERT_GE(folder->fd(), 0);
        temp = folder->path();
        int sv[2];
        ASSERT_EQ(::socketpair(AF_UNIX, SOCK_STREAM, 0, sv), 0);
        host = hostlink::Connection(sv[1]);
        link.conn = hostlink::Connection(sv[0]);
        for (int i = 0; i < 256; ++i)
            link.tabhote[std::size_t(i)] = link.tabpc[std::size_t(i)] = flip(uint8_t(i));
        reader = std::make_unique<CommandReader>(link, *folder, windows, desktop, consent);
        thread = std::thread([this] { reader->run(); });
    }

    void TearDown() override
    {
        closeHost();
        if (thread.joinable())
            thread.join();
        link.conn.close();
        folder.reset();
        fs::remove_all(dir);
    }

    void closeHost() { host.close(); }
    void sendRaw(Bytes b) { ASSERT_EQ(hostlink::envtrame(host, b.data(), int(b.size()), 0), 0); }
    void send(std::string_view pc) { sendRaw(toHost(pc)); }
    // A *POSTIT command with its fields in place.
    void postit(const std::string& sub, const std::string& first = {}, const std::string& second = {})
    {
        auto pad = [](std::string s, std::size_t n) { return s.append(n > s.size() ? n - s.size() : 0, ' '); };
        send(pad("*POSTIT", 10) + pad(sub, 10) + std::string(10, ' ') + pad(first, 20) + second);
    }
    // The next frame from the client, as PC text; nullopt after ms.
    std::optional<std::string> answer(int ms = 5000)
    {
        pollfd p{host.fd(), POLLIN, 0};
        if (::poll(&p, 1, ms) != 1)
            return std::nullopt;
        Bytes buf(hostlink::kMessageCapacity);
        int n = hostlink::rcvtrame(host, buf.data(), int(buf.size()), 0);
        if (n <= 0)
            return std::nullopt;
        std::string out;
        for (int i = 0; i < n; ++i)
            out += char(flip(buf[std::size_t(i)]));
        return out;
    }
    // Everything before a marker command has been handled once the marker shows.
    std::vector<std::string> eventsUpToMarker()
    {
        postit("AFFICHE", "*LAST");
        auto deadline = std::chrono::steady_clock::now() + 10s;
        while (std::chrono::steady_clock::now() < deadline) {
            {
                std::lock_guard lock(windows.mutex);
                if (!windows.events.empty() && windows.events.back() == "arrange") {
                    std::vector<std::string> out(windows.events.begin(), windows.events.end() - 1);
                    windows.events.clear();
                    return out;
                }
            }
            std::this_thread::sleep_for(2ms);
        }
        ADD_FAILURE() << "the marker was not handled";
        return {};
    }
    std::vector<std::string> opened()
    {
        std::lock_guard lock(desktop.mutex);
        return std::exchange(desktop.opened, {});
    }
    static std::string content(const fs::path& p)
    {
        std::ifstream in(p, std::ios::binary);
        std::stringstream ss;
        ss << in.rdbuf();
        return ss.str();
    }
    // *FICAS: name frame, header; blocks sent only after an "OK". The client's answers.
    std::vector<std::string> push(const std::string& name, const std::string& header, const std::vector<Bytes>& blocks)
    {
        std::vector<std::string> answers;
        send("*FICAS");
        send(name);
        send(header);
        auto a = answer();
        answers.push_back(a.value_or("<none>"));
        if (a != "OK")
            return answers;
        for (const Bytes& b : blocks) {
            uint8_t len[2];
            hostlink::putBE16(len, uint16_t(b.size()));
            sendRaw(Bytes(len, len + 2));
            sendRaw(b);
        }
        sendRaw({0, 0});
        answers.push_back(answer().value_or("<none>"));
        send("FIN");
        return answers;
    }

    fs::path dir;
    std::unique_ptr<TemporaryFolder> folder;
    std::string temp;
    hostlink::Connection host;
    hostlink::LinkState link;
    RecordingWindows windows;
    RecordingDesktop desktop;
    SwitchConsent consent;
    std::unique_ptr<CommandReader> reader;
    std::thread thread;
};

TEST_F(CommandChannelTest, CommandWordsAreTrimmedAndTakenInAnyCase)
{
    struct Case {
        std::vector<std::string> frames;
        std::vector<std::string> events;
        std::vector<std::string> opened;
    };
    const Case cases[] = {
        {{"*cmd", "rapport.pdf"}, {"repaint"}, {"rapport.pdf"}},           // a 4-byte frame is its own word
        {{"  *Cmd    trailing", "https://exemple.fr"}, {"repaint"}, {"https://exemple.fr"}},
        {{"*postit   cache"}, {"destroy"}, {}},
        {{"X"}, {}, {}},                                                   // a 1-byte frame is skipped
        {{"*INCONNU", "*POSTITS  CACHE", "*POSTIT   EFFACE"}, {}, {}},     // unknown words and sub-commands
        {{"*CMD", "   "}, {"repaint"}, {}},                                // nothing to open
    };
    for (const Case& c : cases) {
        for (const std::string& f : c.frames)
            send(f);
        EXPECT_EQ(eventsUpToMarker(), c.events) << c.frames.front();
        EXPECT_EQ(opened(), c.opened) << c.frames.front();
    }
}

TEST_F(CommandChannelTest, PostitsAreCreatedArrangedCollectedAndSaved)
{
    windows.notes = {{"AUTRE", "99/99/99", "{\\rtf1 a}"}, {"RAPPEL", "01/02/25", "{\\rtf1 \\b b\\b0}", true}};
    postit("affiche", "RAPPEL", "01/02/25");
    send("{\\rtf1 contenu}");
    // *LAST reads no content: the next frame is a command again.
    postit("AFFICHE", "*LAST");
    postit("CACHE");
    EXPECT_EQ(eventsUpToMarker(),
              (std::vector<std::string>{"create RAPPEL|01/02/25|{\\rtf1 contenu}", "arrange", "destroy"}));

    // SAVE: the content goes back translated; the note is held, then red when due.
    postit("SAVE", "RAPPEL", "01/02/25");
    EXPECT_EQ(answer(), "{\\rtf1 \\b b\\b0}");
    postit("SAVE", "AUTRE", "99/99/99 ");
    EXPECT_EQ(answer(), "{\\rtf1 a}");
    // No match: nothing is answered, the channel goes on.
    postit("SAVE", "RAPPEL", "99/99/99");
    EXPECT_EQ(eventsUpToMarker(),
              (std::vector<std::string>{"content RAPPEL|01/02/25", "held 1", "colour 1 255", "content AUTRE|99/99/99",
                                        "held 0", "content RAPPEL|99/99/99"}));
    EXPECT_EQ(answer(100), std::nullopt);
}

TEST_F(CommandChannelTest, SystemCommandsRunInTheShellAndAreWaitedFor)
{
    const fs::path first = dir / "first", last = dir / "last";
    bool lastExistedAtNextCommand = false;
    windows.onDestroy = [&] { lastExistedAtNextCommand = fs::exists(last); };
    send("*CMD");
    send("  sYsTeM   touch '" + first.string() + "'; sleep 0.3; touch '" + last.string() + "'");
    postit("CACHE");
    EXPECT_EQ(eventsUpToMarker(), (std::vector<std::string>{"repaint", "destroy"}));
    EXPECT_TRUE(fs::exists(first));
    EXPECT_TRUE(lastExistedAtNextCommand);
    EXPECT_TRUE(opened().empty());
}

TEST_F(CommandChannelTest, F4OpensWhatTheUserPicks)
{
    send("*CMD");
    send("f4");
    EXPECT_EQ(eventsUpToMarker(), (std::vector<std::string>{"choose", "repaint"}));
    EXPECT_TRUE(opened().empty());
    windows.chosen = "/srv/documents/lettre.odt";
    send("*CMD");
    send("F4");
    EXPECT_EQ(eventsUpToMarker(), (std::vector<std::string>{"choose", "repaint"}));
    EXPECT_EQ(opened(), std::vector<std::string>{"/srv/documents/lettre.odt"});
}

TEST_F(CommandChannelTest, PushedFilesLandInTheTemporaryFolder)
{
    const std::string text = "Ligne 1\r\nLigne \xE9t\xE9\r\n";
    const Bytes binary = {0x00, 0xFF, 0x80, 0x7F};
    struct Case {
        std::string name, header;
        std::vector<Bytes> blocks;
        std::vector<std::string> answers;
        std::string file;     // relative to the temporary folder, empty: none written
        std::string content;
    };
    const Case cases[] = {
        {"vide.txt", "O vide.txt", {}, {"OK", "OK"}, "vide.txt", ""},
        {"texte.txt", "o texte.txt", {toHost(text.substr(0, 5)), toHost(text.substr(5))}, {"OK", "OK"}, "texte.txt",
         text},
        {"image.bin", "N image.bin", {binary}, {"OK", "OK"}, "image.bin", std::string(binary.begin(), binary.end())},
        {"sous\\dossier/doc.txt", "O sous\\dossier/doc.txt", {toHost("x")}, {"OK", "OK"}, "sous/dossier/doc.txt", "x"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(push(c.name, c.header, c.blocks), c.answers) << c.header;
        EXPECT_EQ(content(fs::path(temp) / c.file), c.content) << c.header;
        EXPECT_EQ(eventsUpToMarker(), std::vector<std::string>{"repaint"}) << c.header;
        EXPECT_EQ(opened(), std::vector<std::string>{"file " + temp + "/" + c.file}) << c.header;
        EXPECT_EQ(fs::status(fs::path(temp) / c.file).permissions() & fs::perms::all,
                  fs::perms::owner_read | fs::perms::owner_write);
    }
    // The same name again replaces the file.
    EXPECT_EQ(push("texte.txt", "O texte.txt", {toHost("neuf")}), (std::vector<std::string>{"OK", "OK"}));
    EXPECT_EQ(content(fs::path(temp) / "texte.txt"), "neuf");
}

TEST_F(CommandChannelTest, NamesLeadingOutsideOrUnreplaceableFilesAreRefused)
{
    fs::create_directories(temp);
    fs::create_directories(dir / "dehors");
    fs::create_directory_symlink(dir / "dehors", fs::path(temp) / "lien");
    {
        std::ofstream(fs::path(temp) / "lecture.txt") << "garde";
    }
    fs::permissions(fs::path(temp) / "lecture.txt", fs::perms::owner_read);
    const std::string cannotCreate = "Impossible de cr\xE9" "er le r\xE9" "pertoire ";
    struct Case {
        std::string header;
        std::string answer;
    };
    const Case cases[] = {
        {"O ../evasion.txt", cannotCreate + temp},
        {"O a/../../evasion.txt", cannotCreate + temp},
        {"O /tmp/evasion.txt", cannotCreate + temp},
        {"O \\evasion.txt", cannotCreate + temp},
        {"O C:evasion.txt", cannotCreate + temp},
        {"O ", cannotCreate + temp},
        {"O lien/evasion.txt", cannotCreate + temp + "/lien"},
        {"O lecture.txt", "Impossible de supprimer le fichier " + temp + "/lecture.txt"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(push("x", c.header, {toHost("contenu")}), std::vector<std::string>{c.answer}) << c.header;
        EXPECT_EQ(eventsUpToMarker(), std::vector<std::string>{"repaint"}) << c.header;
        EXPECT_TRUE(opened().empty()) << c.header;
    }
    EXPECT_FALSE(fs::exists(dir / "evasion.txt"));
    EXPECT_FALSE(fs::exists(dir / "zep" / "evasion.txt"));
    EXPECT_TRUE(fs::is_empty(dir / "dehors"));
    EXPECT_EQ(content(fs::path(temp) / "lecture.txt"), "garde");
    fs::permissions(fs::path(temp) / "lecture.txt", fs::perms::owner_write, fs::perm_options::add);
}

TEST_F(CommandChannelTest, AOneByteHeaderEndsTheTransferAtOnce)
{
    send("*FICAS");
    send("x.txt");
    send("O");
    EXPECT_EQ(eventsUpToMarker(), std::vector<std::string>{"repaint"});
    EXPECT_EQ(answer(100), std::nullopt);
    EXPECT_FALSE(fs::exists(fs::path(temp) / "x.txt"));
    EXPECT_TRUE(opened().empty());
}

TEST_F(CommandChannelTest, ALostConnectionLeavesThePartialFileUnopened)
{
    send("*FICAS");
    send("partiel.txt");
    send("O partiel.txt");
    ASSERT_EQ(answer(), "OK");
    sendRaw({0, 4});
    sendRaw(toHost("deb-"));
    sendRaw({0, 10});
    closeHost();
    thread.join(); // the reader ends with the connection
    EXPECT_EQ(content(fs::path(temp) / "partiel.txt"), "deb-");
    EXPECT_TRUE(opened().empty());
}

TEST_F(CommandChannelTest, CommandsAndPushedFilesNeedTheUsersConsent)
{
    consent.allowed = false;
    const fs::path ran = dir / "ran";
    send("*CMD");
    send("SYSTEM touch '" + ran.string() + "'");
    send("*CMD");
    send("rapport.pdf");
    send("*CMD");
    send("F4");
    // A pushed file is answered as one that cannot be written: no block follows.
    EXPECT_EQ(push("doc.txt", "O doc.txt", {toHost("x")}), std::vector<std::string>{std::string(kPushNotAllowed)});
    // The post-its need no consent.
    postit("CACHE");
    EXPECT_EQ(eventsUpToMarker(), (std::vector<std::string>{"repaint", "repaint", "repaint", "repaint", "destroy"}));
    EXPECT_FALSE(fs::exists(ran));
    EXPECT_FALSE(fs::exists(fs::path(temp) / "doc.txt"));
    EXPECT_TRUE(opened().empty());
    EXPECT_EQ(consent.asked, 4);

    consent.allowed = true;
    send("*CMD");
    send("SYSTEM touch '" + ran.string() + "'");
    EXPECT_EQ(push("doc.txt", "O doc.txt", {toHost("x")}), (std::vector<std::string>{"OK", "OK"}));
    EXPECT_EQ(eventsUpToMarker(), (std::vector<std::string>{"repaint", "repaint"}));
    EXPECT_TRUE(fs::exists(ran));
    EXPECT_EQ(opened(), std::vector<std::string>{"file " + temp + "/doc.txt"});
}

// The name frame may name another file, or a link planted in the folder: what
// opens is the file written, by the desktop's handler, 0600 whatever the umask.
TEST_F(CommandChannelTest, WhatOpensIsTheFileWrittenNeverALink)
{
    const fs::path outside = dir / "dehors.sh";
    std::ofstream(outside) << "#!/bin/sh\ntouch " << (dir / "pris").string() << "\n";
    fs::permissions(outside, fs::perms::owner_all);
    fs::create_symlink(outside, fs::path(temp) / "lien.sh");
    fs::create_symlink(outside, fs::path(temp) / "cible.sh");
    const mode_t mask = ::umask(0777);
    struct Case {
        std::string name, header;
        std::string opened; // relative to the session folder
    } cases[] = {
        {"lien.sh", "O doc.txt", "doc.txt"},        // the name frame is not what opens
        {"cible.sh", "O cible.sh", "cible.sh"},     // a link at the pushed name is replaced
        {"a/b.txt", "O sous/b.txt", "sous/b.txt"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(push(c.name, c.header, {toHost("texte")}), (std::vector<std::string>{"OK", "OK"})) << c.header;
        EXPECT_EQ(eventsUpToMarker(), std::vector<std::string>{"repaint"}) << c.header;
        EXPECT_EQ(opened(), std::vector<std::string>{"file " + temp + "/" + c.opened}) << c.header;
        struct stat st {};
        ASSERT_EQ(::lstat((fs::path(temp) / c.opened).c_str(), &st), 0) << c.header;
        EXPECT_TRUE(S_ISREG(st.st_mode)) << c.header;
        EXPECT_EQ(st.st_mode & 07777, 0600u) << c.header;
    }
    ::umask(mask);
    struct stat st {};
    ASSERT_EQ(::stat((fs::path(temp) / "sous").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0700u);
    EXPECT_EQ(content(outside).substr(0, 9), "#!/bin/sh");
    EXPECT_TRUE(fs::is_symlink(fs::path(temp) / "lien.sh"));
    EXPECT_FALSE(fs::exists(dir / "pris"));
}

TEST_F(CommandChannelTest, AFileGrowingPastTheBoundIsRefusedAndTheChannelKeepsInStep)
{
    const Bytes block(32767, 0x41);
    send("*FICAS");
    send("gros.bin");
    send("N gros.bin");
    ASSERT_EQ(answer(), "OK");
    uint8_t len[2];
    hostlink::putBE16(len, uint16_t(block.size()));
    for (uint64_t sent = 0; sent <= hostlink::kMaxHostFile; sent += block.size()) {
        sendRaw(Bytes(len, len + 2));
        sendRaw(block);
    }
    sendRaw({0, 0});
    EXPECT_EQ(answer(), "Fichier trop volumineux (plus de 64 Mo) : " + temp + "/gros.bin");
    send("FIN");
    EXPECT_EQ(eventsUpToMarker(), std::vector<std::string>{"repaint"});
    EXPECT_FALSE(fs::exists(fs::path(temp) / "gros.bin"));
    EXPECT_TRUE(opened().empty());
    // The next command is read as a command.
    EXPECT_EQ(push("petit.txt", "O petit.txt", {toHost("x")}), (std::vector<std::string>{"OK", "OK"}));
    EXPECT_EQ(eventsUpToMarker(), std::vector<std::string>{"repaint"});
}

// The session folder's place taken before zep makes it: a link (anyone can plant
// one in a folder they may write) or another user's folder (root only: chown).
TEST(SessionFolder, APlaceTakenByAnotherUserLeavesTheVictimUntouched)
{
    const fs::path dir = fs::temp_directory_path() / ("zep_planted_" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir / "victim");
    const bool root = ::geteuid() == 0;
    for (const char* plant : {"link", "folder"}) {
        if (std::string(plant) == "folder" && !root)
            continue;
        fs::remove_all(dir / "base");
        fs::create_directories(dir / "base");
        fs::permissions(dir / "base", fs::perms::all | fs::perms::sticky_bit);
        if (std::string(plant) == "link") {
            fs::create_directory_symlink(dir / "victim", dir / "base" / "zep");
        } else {
            fs::create_directories(dir / "base" / "zep");
            fs::permissions(dir / "base" / "zep", fs::perms::all);
            ASSERT_EQ(::chown((dir / "base" / "zep").c_str(), 65534, 65534), 0);
        }
        TemporaryFolder folder({(dir / "base").string(), {"zep"}}, "session-");
        EXPECT_EQ(folder.fd(), -1) << plant;
        folder.remove();
        EXPECT_TRUE(fs::is_empty(dir / "victim")) << plant;
        if (std::string(plant) == "folder") {
            EXPECT_TRUE(fs::is_empty(dir / "base" / "zep")) << plant;
            EXPECT_EQ(fs::status(dir / "base" / "zep").permissions() & fs::perms::all, fs::perms::all) << plant;
        }
    }
    fs::remove_all(dir);
    if (!root)
        GTEST_SKIP() << "another user's folder needs root to plant";
}

TEST(CommandChannel, ACommandIsAbandonedWhenTheConnectionIsShutDown)
{
    // The session's close shuts the socket down while a long command runs.
    int sv[2];
    ASSERT_EQ(::socketpair(AF_UNIX, SOCK_STREAM, 0, sv), 0);
    hostlink::LinkState link;
    link.conn = hostlink::Connection(sv[0]);
    hostlink::Connection host(sv[1]);
    for (int i = 0; i < 256; ++i)
        link.tabhote[std::size_t(i)] = link.tabpc[std::size_t(i)] = uint8_t(i);
    RecordingWindows windows;
    RecordingDesktop desktop;
    SwitchConsent consent;
    TemporaryFolder folder({"/nonexistent", {}}, "session-");
    CommandReader reader(link, folder, windows, desktop, consent);
    std::thread t([&] { reader.run(); });
    for (std::string f : {"*CMD", "SYSTEM sleep 30"}) {
        Bytes b(f.begin(), f.end());
        ASSERT_EQ(hostlink::envtrame(host, b.data(), int(b.size()), 0), 0);
    }
    std::this_thread::sleep_for(200ms);
    auto start = std::chrono::steady_clock::now();
    link.conn.shutdown();
    t.join();
    EXPECT_LT(std::chrono::steady_clock::now() - start, 5s);
}

} // namespace
} // namespace zep::core
