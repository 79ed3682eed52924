// The readers of the graphical messages over a socketpair, the test playing the
// host on a thread of its own: objects of every kind, the reset rules, the file
// fetch and its cache, confinement to the download folder, lost connections,
// and the background pictures in every mode.

#include "fixture.h"

#include "zep/core/graphics/graphics.h"

#include "hostlink/frames.h"
#include "hostlink/protocol.h"

#include <filesystem>
#include <fstream>
#include <functional>
#include <thread>

#include <sys/socket.h>
#include <sys/stat.h>
#include <fcntl.h>
#include <unistd.h>
#include <unistd.h>

namespace zep::core::test {

namespace {

namespace fs = std::filesystem;
using ByteVec = std::vector<uint8_t>;

constexpr uint32_t kDate = 1'700'000'000;

struct RecordingGraphics : GraphicsDisplay {
    int objectUpdates = 0;
    std::vector<std::string> backgrounds; // "load:<path>" or "measure"
    void objectsChanged(const ObjectTable&) override { ++objectUpdates; }
    void loadBackground(const std::string& path) override { backgrounds.push_back("load:" + path); }
    void remeasureBackground() override { backgrounds.push_back("measure"); }
};

std::string readFile(const fs::path& p)
{
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

class GraphicsTest : public TerminalTest {
protected:
    void SetUp() override
    {
        TerminalTest::SetUp();
        dir = fs::temp_directory_path()
              / ("zep_graphics_" + std::to_string(::getpid()) + "_"
                 + ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir);
        fs::create_directories(dir / "interne");
        download = dir / "127.0.0.1";
        int sv[2];
        ASSERT_EQ(::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, sv), 0);
        link.conn = hostlink::Connection(sv[0]);
        hostFd = hostlink::Connection(sv[1]);
        layer = std::make_unique<GraphicsLayer>(dir.string(), download.string(), fetch, display);
        // The screen the objects read.
        t.processScreenMessage(Bytes(t)({0x04, 0x40, 0x04, 0x11, 0x00, 0x08})
                                   ({0x11, 2, 20}).text("www.example.org")
                                   ({0x11, 3, 20}).text("ventes@exemple.fr")({0x11, 3, 45}).text("Commande 42")
                                   ({0x11, 4, 20}).text("notice.txt")
                                   ({0x11, 5, 20}).text("logo")
                                   ({0x11, 6, 20}).text("Dupont SA")({0x11, 7, 20}).text("Lyon")
                                   ({0x11, 10, 5}).text("Nord")({0x11, 10, 20}).text("12")({0x11, 10, 30}).text("3")
                                   ({0x11, 11, 5}).text("Sud")({0x11, 11, 20}).text("30")({0x11, 11, 30}).text("5")
                                   ({0x11, 12, 5}).text("Est")({0x11, 12, 20}).text("7")({0x11, 12, 30}).text("1")
                                   ({0x11, 13, 5}).text("Ouest")({0x11, 13, 20}).text("9")
                                   ({0x04, 0x52, 0x00, 0x00}));
    }
    void TearDown() override
    {
        if (hostThread.joinable())
            hostThread.join();
        link.conn.close();
        hostFd.close();
        fs::remove_all(dir);
    }

    // ---- The host's side ----
    void send(ByteVec frame) { ASSERT_EQ(hostlink::envtrame(hostFd, frame.data(), int(frame.size()), 0), 0); }
    ByteVec receive()
    {
        ByteVec buf(hostlink::kMessageCapacity);
        int n = hostlink::rcvtrame(hostFd, buf.data(), int(buf.size()), 0);
        buf.resize(std::size_t(std::max(n, 0)));
        return buf;
    }
    ByteVec text(std::string_view s) { return Bytes(t).text(s).bytes(); }
    ByteVec name(std::string_view s)
    {
        ByteVec v = text(s);
        v.resize(hostlink::kHostNameSize, 0x40);
        return v;
    }
    static ByteVec cat(std::initializer_list<ByteVec> parts)
    {
        ByteVec out;
        for (const ByteVec& p : parts)
            out.insert(out.end(), p.begin(), p.end());
        return out;
    }
    static ByteVec description(uint32_t size, uint32_t date = kDate)
    {
        ByteVec d(8);
        hostlink::putBE32(d.data(), size);
        hostlink::putBE32(d.data() + 4, date);
        return d;
    }
    // Answers a file description: the answer is recorded, the content sent when asked for.
    void serve(const std::string& content)
    {
        ByteVec answer = receive();
        answers.push_back(answer.size() == 1 ? answer[0] : 0xEE);
        if (answer == ByteVec{hostlink::kFetchSend})
            send(ByteVec(content.begin(), content.end()));
    }
    void host(std::function<void()> script) { hostThread = std::thread(std::move(script)); }
    bool objectMessage()
    {
        bool ok = layer->handleObjectMessage(channel, t.screen, t.tabhote);
        hostThread.join();
        return ok;
    }

    fs::path dir, download;
    hostlink::Connection hostFd;
    hostlink::LinkState link;
    LinkChannel channel{link};
    CachedFetch fetch{zep::PrivatePlace{(fs::temp_directory_path() / "unused").string(), {}}};
    RecordingGraphics display;
    std::unique_ptr<GraphicsLayer> layer;
    std::thread hostThread;
    std::vector<ByteVec> requests;
    std::vector<uint8_t> answers;
    const ByteVec end{0, 0, 0};
};

// The fixture's layer fetches below its own download folder.
class ObjectMessageTest : public GraphicsTest {
protected:
    void SetUp() override
    {
        GraphicsTest::SetUp();
        cached = std::make_unique<CachedFetch>(zep::PrivatePlace{dir.string(), {"127.0.0.1"}});
        layer = std::make_unique<GraphicsLayer>(dir.string(), download.string(), *cached, display);
    }
    std::unique_ptr<CachedFetch> cached;
    const std::string gif = std::string("GIF89a\x14\x00\x0a\x00", 10) + std::string(20, 'x');
};

TEST_F(ObjectMessageTest, EveryKindFromOneMessage)
{
    host([&] {
        send(text("WEB"));
        send({2, 20, 30, 2, 60, 4});
        send(text("ema")); // kind codes are upper-cased
        send(cat({{3, 20, 20, 3, 65, 4}, name("MAILTO")}));
        send(cat({{3, 45, 15, 0, 0, 0}, name("subject")}));
        send({0});
        send(text("SHE"));
        send(cat({name("PGM"), {4, 20, 10, 4, 70, 3}, text("viewer")}));
        send(cat({name("PARAM"), {4, 20, 10, 4, 70, 3}, text("--view")}));
        send(cat({name("FIC"), {4, 20, 10, 4, 70, 3}}));
        requests.push_back(receive());
        send(cat({description(11), name("DOCS"), name(""), name(""), text("notice.txt")}));
        serve("Bonjour !\r\n");
        send({0});
        send(text("IMG"));
        send({5, 20, 4});
        requests.push_back(receive());
        send(cat({{5, 60, 5}, description(uint32_t(gif.size())), name("IMAGES"), name(""), name(""),
                  text("logo.gif")}));
        serve(gif);
        send(text("WOR"));
        send(cat({name("MODELES"), name(""), name(""), {6, 70, 3}, description(5), text("lettre.ott")}));
        serve("ODT!!");
        send(cat({{6, 20, 20}, text("NOM")}));
        send(text("WOR"));
        send(cat({{7, 20, 20}, text("VILLE     ")}));
        send(text("CHA"));
        send(cat({name(""), name(""), name(""), {12, 70, 3}, text("009Ventes")}));
        send(cat({{10, 5, 10}, name("Label"), {10, 20, 5}, name("Value")}));
        send(text("EXC"));
        send(cat({name(""), name(""), name(""), {15, 70, 3}, text("004")}));
        send(cat({{10, 5, 10}, name("label")}));
        send(cat({{10, 20, 5}, name("Value")}));
        send(cat({{10, 30, 3}, name("qte")}));
        send({0});
        send(end);
    });
    ASSERT_TRUE(objectMessage());
    EXPECT_EQ(display.objectUpdates, 1);
    EXPECT_EQ(requests, (std::vector<ByteVec>{text("notice.txt"), text("logo")}));
    EXPECT_EQ(answers, (std::vector<uint8_t>{1, 1, 1}));

    const ObjectTable& objects = layer->objects();
    ASSERT_EQ(objects.created(), 7);
    const std::string interne = (dir / "interne").string() + "/";
    struct Expected {
        std::string_view kind;
        std::string picture;
        int row, col, width;
        std::string target;
    } expected[] = {
        {kKindWeb, interne + "web.gif", 2, 60, 4, "www.example.org"},
        {kKindMail, interne + "email.gif", 3, 65, 4, "mailto:ventes@exemple.fr?SUBJECT=Commande 42"},
        {kKindShell, interne + "shell.gif", 4, 70, 3, (download / "DOCS/notice.txt").string()},
        {kKindImage, (download / "IMAGES/logo.gif").string(), 5, 60, 5, ""},
        {kKindWord, interne + "word.gif", 6, 70, 3, (download / "MODELES/lettre.ott").string()},
        {kKindChart, interne + "chart.gif", 12, 70, 3, "Ventes"},
        {kKindExcel, interne + "excel.gif", 15, 70, 3, download.string()},
    };
    for (int i = 0; i < 7; ++i) {
        const GraphicObject& o = objects[i];
        const Expected& e = expected[i];
        EXPECT_EQ(o.kind, e.kind);
        EXPECT_EQ(o.pictureFile, e.picture) << e.kind;
        EXPECT_EQ(std::tie(o.row, o.col, o.widthCols), std::tie(e.row, e.col, e.width)) << e.kind;
        EXPECT_EQ(o.target, e.target) << e.kind;
        EXPECT_TRUE(o.visible && o.hintsOn) << e.kind;
    }
    EXPECT_EQ(objects[0].hint, " Double Cliquer \nwww.example.org");
    EXPECT_EQ(objects[1].hint, " Double Cliquer ");
    EXPECT_EQ(objects[2].program, "viewer");
    EXPECT_EQ(objects[2].parameters, "--view");
    EXPECT_EQ(readFile(download / "DOCS/notice.txt"), "Bonjour !\r\n");
    EXPECT_EQ(readFile(download / "IMAGES/logo.gif"), gif);
    struct stat st {};
    ASSERT_EQ(::stat((download / "MODELES/lettre.ott").c_str(), &st), 0);
    EXPECT_EQ(st.st_mtime, kDate);
    EXPECT_EQ(st.st_mode & 0777, 0600u);

    EXPECT_EQ(objects[4].dataLines, (std::vector<std::string>{"NOM||Dupont SA", "VILLE||Lyon"}));
    EXPECT_EQ(std::tie(objects[4].anchorRow, objects[4].anchorCol), std::make_tuple(uint8_t(7), uint8_t(20)));
    EXPECT_EQ(objects[5].dataRowCount, 9);
    EXPECT_EQ(objects[5].dataLines,
              (std::vector<std::string>{"<Data><Label>Nord</Label><Value>12</Value></Data>",
                                        "<Data><Label>Sud</Label><Value>30</Value></Data>",
                                        "<Data><Label>Est</Label><Value>7</Value></Data>",
                                        "<Data><Label>Ouest</Label><Value>9</Value></Data>"}));
    // The fourth row has no quantity: it is not added and reading stops.
    EXPECT_EQ(objects[6].dataLines,
              (std::vector<std::string>{"<Data><Label>Nord</Label><Value>12</Value><QTE>3</QTE></Data>",
                                        "<Data><Label>Sud</Label><Value>30</Value><QTE>5</QTE></Data>",
                                        "<Data><Label>Est</Label><Value>7</Value><QTE>1</QTE></Data>"}));
}

TEST_F(ObjectMessageTest, ResetRulesAndRefills)
{
    auto webAt = [&](uint8_t row, uint8_t col, uint8_t picRow) {
        send(text("WEB"));
        send({row, col, 20, picRow, 60, 4});
    };
    host([&] {
        webAt(2, 20, 2);
        webAt(3, 20, 3);
        send(end);
    });
    ASSERT_TRUE(objectMessage());
    ASSERT_EQ(layer->objects().created(), 2);

    // A later message: the same anchor refills slot 0; a blank text (row 8) makes nothing.
    host([&] {
        webAt(2, 20, 9);
        webAt(8, 20, 10);
        send(end);
    });
    ASSERT_TRUE(objectMessage());
    EXPECT_EQ(layer->objects().created(), 2);
    EXPECT_EQ(layer->objects()[0].row, 9);
    EXPECT_EQ(layer->objects()[0].fills, 2u);
    EXPECT_EQ(layer->objects()[1].row, 3);

    // 01 00 00: reset, then the kinds that follow.
    host([&] {
        send({1, 0, 0});
        webAt(3, 20, 4);
        send(end);
    });
    ASSERT_TRUE(objectMessage());
    EXPECT_EQ(layer->objects()[0].target, "ventes@exemple.fr");
    EXPECT_FALSE(layer->objects()[1].visible);
    EXPECT_TRUE(layer->objects()[1].kind.empty());

    // 00 00 00 alone: everything hidden and emptied.
    host([&] { send(end); });
    ASSERT_TRUE(objectMessage());
    EXPECT_EQ(layer->objects().next(), 0);
    for (int i = 0; i < layer->objects().created(); ++i) {
        EXPECT_FALSE(layer->objects()[i].visible);
        EXPECT_TRUE(layer->objects()[i].target.empty());
    }
    EXPECT_EQ(display.objectUpdates, 4);
}

TEST_F(ObjectMessageTest, FetchUsesTheCacheAndStaysInTheDownloadFolder)
{
    auto image = [&](uint32_t date, const ByteVec& name3, const ByteVec& file, const std::string& content) {
        send(text("IMG"));
        send({5, 20, 4});
        receive();
        send(cat({{5, 60, 5}, description(uint32_t(content.size()), date), name("IMAGES"), name(""), name3, file}));
        serve(content);
    };
    host([&] {
        image(kDate, name(""), text("logo.gif"), gif);
        send(end);
    });
    ASSERT_TRUE(objectMessage());
    // Same size and a time one second away: current. Then a changed file: sent again.
    host([&] {
        image(kDate + 1, name(""), text("logo.gif"), gif);
        send(end);
    });
    ASSERT_TRUE(objectMessage());
    std::string changed = gif + "more";
    host([&] {
        image(kDate + 1, name(""), text("logo.gif"), changed);
        send(end);
    });
    ASSERT_TRUE(objectMessage());
    EXPECT_EQ(answers, (std::vector<uint8_t>{1, 0, 1}));
    EXPECT_EQ(readFile(download / "IMAGES/logo.gif"), changed);
    EXPECT_EQ(layer->objects()[0].pictureFile, (download / "IMAGES/logo.gif").string());

    // Names leading outside: answered as current, nothing written, no picture.
    fs::create_directories(dir / "outside");
    std::ofstream(dir / "outside/keep.gif") << "mine";
    answers.clear();
    host([&] {
        image(kDate, name(".."), text("outside/keep.gif"), "evil");
        image(kDate, name(""), text("../../x.gif"), "evil");
        image(kDate, name("/tmp"), text("y.gif"), "evil");
        image(kDate, name("C:"), text("z.gif"), "evil");
        image(kDate, name(""), text("a\\..\\..\\w.gif"), "evil");
        send(end);
    });
    ASSERT_TRUE(objectMessage());
    EXPECT_EQ(answers, (std::vector<uint8_t>(5, 0)));
    EXPECT_EQ(readFile(dir / "outside/keep.gif"), "mine");
    EXPECT_FALSE(fs::exists(dir / "x.gif"));
    EXPECT_TRUE(layer->objects()[0].pictureFile.empty());
}

// What a hostile host or another local user may try on the cache: every refusal
// is answered "current", so the host sends nothing and the next item follows.
TEST_F(ObjectMessageTest, FetchRefusesHugeFilesControlCharactersAndPlantedEntries)
{
    fs::create_directories(dir / "outside");
    std::ofstream(dir / "outside/keep.gif") << "mine";
    fs::create_directories(download / "IMAGES");
    fs::create_symlink(dir / "outside/keep.gif", download / "IMAGES/lien.gif");
    // A cached file that is not ours, with the announced size and date.
    const bool root = ::geteuid() == 0;
    std::ofstream(download / "IMAGES/autre.gif") << gif;
    struct timespec when[2] = {{time_t(kDate), 0}, {time_t(kDate), 0}};
    ::utimensat(AT_FDCWD, (download / "IMAGES/autre.gif").c_str(), when, 0);
    if (root)
        ASSERT_EQ(::chown((download / "IMAGES/autre.gif").c_str(), 65534, 65534), 0);
    auto image = [&](uint32_t size, const std::string& file, const std::string& content) {
        send(text("IMG"));
        send({5, 20, 4});
        receive();
        send(cat({{5, 60, 5}, description(size), name("IMAGES"), name(""), name(""), text(file)}));
        serve(content);
    };
    host([&] {
        image(0xFFFFFFFFu, "enorme.gif", "never sent");
        image(hostlink::kMaxHostFile + 1, "grand.gif", "never sent");
        image(uint32_t(gif.size()), "ligne\nsuite.gif", gif);
        image(uint32_t(gif.size()), "lien.gif", gif);
        image(uint32_t(gif.size()), "autre.gif", gif);
        send(end);
    });
    ASSERT_TRUE(objectMessage());
    EXPECT_EQ(answers, (std::vector<uint8_t>{0, 0, 0, 1, uint8_t(root ? 1 : 0)}));
    EXPECT_FALSE(fs::exists(download / "IMAGES/enorme.gif"));
    EXPECT_FALSE(fs::exists(download / "IMAGES/grand.gif"));
    EXPECT_EQ(readFile(dir / "outside/keep.gif"), "mine") << "a link in the cache is replaced, never followed";
    EXPECT_FALSE(fs::is_symlink(download / "IMAGES/lien.gif"));
    EXPECT_EQ(readFile(download / "IMAGES/lien.gif"), gif);
    struct stat st {};
    ASSERT_EQ(::stat((download / "IMAGES/autre.gif").c_str(), &st), 0);
    EXPECT_EQ(st.st_uid, ::geteuid()) << "another user's file is fetched anew, not reused";
    EXPECT_EQ(st.st_mode & 07777, 0600u);
    ASSERT_EQ(::stat(download.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0700u);
}

TEST_F(ObjectMessageTest, ShortFileFrameDiscardsThePairsBeforeIt)
{
    host([&] {
        send(text("SHE"));
        send(cat({name("PGM"), {4, 20, 10, 4, 70, 3}, text("viewer")}));
        send(cat({name("FICFIX"), {4, 20, 10, 4, 70, 3}}));
        send(ByteVec(20, 0x40));
        send(cat({name("FICFIX"), {4, 20, 10, 4, 71, 3}}));
        send(cat({description(2), name("DOCS"), name(""), name(""), text("a.txt")}));
        serve("ok");
        send({});
        send(end);
    });
    ASSERT_TRUE(objectMessage());
    const GraphicObject& o = layer->objects()[0];
    EXPECT_EQ(o.kind, kKindShell);
    EXPECT_TRUE(o.program.empty()) << "the PGM before the short frame is forgotten";
    EXPECT_EQ(o.target, (download / "DOCS/a.txt").string());
    EXPECT_EQ(o.col, 71);
}

TEST_F(ObjectMessageTest, EmptyListsHideOrAddNothing)
{
    host([&] {
        send(text("EXC"));
        send(cat({name(""), name(""), name(""), {15, 70, 3}, text("004")}));
        send({0}); // no column
        send(text("EMA"));
        send(cat({{4, 1, 5, 3, 65, 4}, name("MAILTO")})); // row 4 column 1: blank
        send({0});
        send(text("SHE"));
        send({0});
        send(end);
    });
    ASSERT_TRUE(objectMessage());
    EXPECT_EQ(layer->objects().created(), 1);
    EXPECT_TRUE(layer->objects()[0].dataLines.empty());
}

TEST_F(ObjectMessageTest, TheTwentyFirstObjectIsLeftOutAndItsFilesDeclined)
{
    host([&] {
        // Twenty anchors on row 2, each reading on into row 3.
        for (uint8_t i = 1; i <= kObjectSlots; ++i) {
            send(text("WEB"));
            send({2, i, 100, i, 60, 4});
        }
        send(text("IMG"));
        send({5, 20, 4});
        receive();
        send(cat({{5, 60, 5}, description(uint32_t(gif.size())), name("IMAGES"), name(""), name(""), text("x.gif")}));
        serve(gif);
        send(text("WOR"));
        send(cat({name("MODELES"), name(""), name(""), {6, 70, 3}, description(5), text("lettre.ott")}));
        serve("ODT!!");
        send(cat({{6, 20, 20}, text("NOM")}));
        send(text("WOR")); // no second definition: the host thinks the object exists
        send(cat({{7, 20, 20}, text("VILLE")}));
        send(text("WEB"));
        send({2, 1, 100, 21, 1, 1});
        send(end);
    });
    ASSERT_TRUE(objectMessage());
    EXPECT_EQ(answers, (std::vector<uint8_t>{0, 0}));
    EXPECT_FALSE(fs::exists(download / "IMAGES/x.gif"));
    EXPECT_EQ(layer->objects().created(), kObjectSlots);
    EXPECT_EQ(layer->objects().findKind(kKindWord), -1);
    EXPECT_EQ(layer->objects()[0].row, 21) << "the stream stayed in step: the last WEB refilled slot 0";
}

TEST_F(ObjectMessageTest, ALostConnectionKeepsNothingOfTheMessage)
{
    host([&] {
        send(text("WEB"));
        send({2, 20, 30, 2, 60, 4});
        send(end);
    });
    ASSERT_TRUE(objectMessage());
    host([&] {
        send({1, 0, 0});
        send(text("WEB"));
        send({3, 20, 30, 2, 60, 4});
        send(text("IMG"));
        send({5, 20, 4});
        receive();
        send(cat({{5, 60, 5}, description(1000), name("IMAGES"), name(""), name(""), text("cut.gif")}));
        receive();
        send(ByteVec(100, 'x'));
        ::shutdown(hostFd.fd(), SHUT_WR);
    });
    EXPECT_FALSE(objectMessage());
    EXPECT_EQ(display.objectUpdates, 1);
    EXPECT_EQ(layer->objects()[0].target, "www.example.org") << "the table is as before the message";
    EXPECT_FALSE(fs::exists(download / "IMAGES/cut.gif")) << "no partial file in the cache";
}

// ---- Pictures ----

class PictureMessageTest : public ObjectMessageTest {
protected:
    // Type 2: a picture, or the one-byte removal.
    void screenPicture(const std::string& file)
    {
        host([&, file] {
            if (file.empty()) {
                send({0});
                return;
            }
            send(cat({name("ECRANS"), name(""), description(3), text(file)}));
            serve("JPG");
        });
        ASSERT_TRUE(layer->handleScreenPicture(channel, t.tabhote));
        hostThread.join();
    }
    // Type 4: the mode, then the picture unless the mode is 0.
    void sessionPicture(uint8_t mode, const std::string& file)
    {
        host([&, mode, file] {
            send({mode});
            if (mode == 0)
                return;
            send(cat({description(3), text(file)}));
            serve("JPG");
        });
        ASSERT_TRUE(layer->handleSessionPicture(channel, t.tabhote));
        hostThread.join();
    }
    std::string path(const std::string& p) { return (download / p).string(); }
};

TEST_F(PictureMessageTest, PrecedenceInEveryMode)
{
    struct Step {
        const char* what;
        std::function<void()> message;
        std::vector<std::string> loads; // what the window is told
    };
    Step steps[] = {
        {"screen picture", [&] { screenPicture("a.jpg"); }, {"load:" + path("ECRANS/a.jpg")}},
        {"session mode 1 with a screen picture", [&] { sessionPicture(1, "s.jpg"); }, {"load:" + path("ECRANS/a.jpg")}},
        {"screen picture removed", [&] { screenPicture(""); }, {"load:" + path("s.jpg")}},
        {"screen picture under mode 1", [&] { screenPicture("b.jpg"); }, {"load:" + path("ECRANS/b.jpg")}},
        {"mode 2", [&] { sessionPicture(2, "s2.jpg"); }, {"load:" + path("s2.jpg")}},
        {"screen picture under mode 2", [&] { screenPicture("c.jpg"); }, {"measure"}},
        {"mode 0", [&] { sessionPicture(0, ""); }, {"load:" + path("ECRANS/c.jpg")}},
        {"screen picture removed, no session picture", [&] { screenPicture(""); }, {"load:"}},
        {"removed again: nothing to do", [&] { screenPicture(""); }, {}},
        {"mode 1 without a screen picture", [&] { sessionPicture(1, "s3.jpg"); }, {"load:" + path("s3.jpg")}},
    };
    for (Step& s : steps) {
        display.backgrounds.clear();
        s.message();
        EXPECT_EQ(display.backgrounds, s.loads) << s.what;
    }
    EXPECT_EQ(layer->pictures().sessionMode, 1);
    EXPECT_TRUE(layer->pictures().screenPicture.empty());
}

TEST_F(PictureMessageTest, AModeFrameOfAnotherLengthKeepsTheMode)
{
    sessionPicture(2, "s.jpg");
    display.backgrounds.clear();
    host([&] {
        send({1, 1});
        send(cat({description(3), text("t.jpg")}));
        serve("JPG");
    });
    ASSERT_TRUE(layer->handleSessionPicture(channel, t.tabhote));
    hostThread.join();
    EXPECT_EQ(layer->pictures().sessionMode, 2);
    EXPECT_EQ(display.backgrounds, (std::vector<std::string>{"load:" + path("t.jpg")}));
}

TEST_F(PictureMessageTest, LostFirstFrameEndsTheMessage)
{
    ::shutdown(hostFd.fd(), SHUT_WR);
    EXPECT_FALSE(layer->handleScreenPicture(channel, t.tabhote));
    EXPECT_FALSE(layer->handleSessionPicture(channel, t.tabhote));
    EXPECT_FALSE(layer->handleObjectMessage(channel, t.screen, t.tabhote));
    EXPECT_TRUE(display.backgrounds.empty());
}

} // namespace

} // namespace zep::core::test
