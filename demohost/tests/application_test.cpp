// The 5250 application without a socket: records in, messages out.

#include "demohost/application.h"
#include "demohost/database.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <random>

namespace fs = std::filesystem;
using namespace demohost;
using Bytes = std::vector<uint8_t>;

class ApplicationTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        dir = fs::temp_directory_path() / ("demohost-app-" + std::to_string(::getpid()));
        fs::remove_all(dir);
        fs::create_directories(dir);
        std::string error;
        ASSERT_TRUE(seedDatabase((dir / "demo.sqlite").string(), &error)) << error;
        ASSERT_TRUE(UserFile((dir / "users").string()).add("U", "p"));
        app = std::make_unique<Application>(codec, (dir / "demo.sqlite").string(), UserFile((dir / "users").string()),
                                            "QPADEV0001", (dir / "ifs").string());
        app->start();
        Bytes rec{7, 53, AID_ENTER};
        append(rec, field(7, 53, "u", 10));
        append(rec, field(8, 53, "p", 20));
        ASSERT_EQ(app->onRecord(rec).back().type, hostlink::kTypeScreen);
        ASSERT_EQ(app->page(), Application::Page::Menu);
    }
    void TearDown() override { fs::remove_all(dir); }

    static void append(Bytes& to, const Bytes& b) { to.insert(to.end(), b.begin(), b.end()); }
    Bytes text(const std::string& t, std::size_t n)
    {
        Bytes b = codec.fromUtf8(t);
        b.resize(n, 0x40);
        return b;
    }
    Bytes field(int row, int col, const std::string& t, std::size_t n)
    {
        Bytes b{0x11, uint8_t(row), uint8_t(col)};
        append(b, text(t, n));
        return b;
    }
    std::vector<OutMessage> option(const char* o)
    {
        Bytes rec{20, 15, AID_ENTER};
        append(rec, field(20, 15, o, 2));
        return app->onRecord(rec);
    }
    // The 5250 stream of the messages, empty when there is none.
    static Bytes screen(const std::vector<OutMessage>& out)
    {
        for (auto& m : out)
            if (m.type == hostlink::kTypeScreen && m.frame)
                return *m.frame;
        return {};
    }
    bool shows(const std::vector<OutMessage>& out, const std::string& t)
    {
        Bytes s = screen(out), n = codec.fromUtf8(t);
        return std::search(s.begin(), s.end(), n.begin(), n.end()) != s.end();
    }
    // An error line with its code, then the unlock.
    void expectError(const std::vector<OutMessage>& out, const char* code)
    {
        ASSERT_EQ(out.size(), 2u);
        Bytes s = screen(out);
        ASSERT_GE(s.size(), 2u);
        EXPECT_EQ(s[1], 0x21) << "WRITE ERROR CODE";
        EXPECT_TRUE(shows(out, code)) << code;
        EXPECT_EQ(out.back().type, hostlink::kTypeUnlock);
    }
    Bytes formRecord(const std::string& num, const std::string& balance)
    {
        Bytes rec{12, 24, AID_ENTER};
        for (auto [t, n] : std::vector<std::pair<std::string, std::size_t>>{
                 {num, 5}, {"Épicerie \"Chez Zoé\"", 30}, {"PARIS", 30}, {balance, 12}, {"75001", 5},
                 {"2024-05-01", 10}, {"A", 1}})
            append(rec, text(t, n));
        return rec;
    }

    HostCodec codec = *HostCodec::make(297);
    fs::path dir;
    std::unique_ptr<Application> app;
};

TEST_F(ApplicationTest, FormCreatesACustomerFromAnInputFieldsRecord)
{
    option("2");
    ASSERT_EQ(app->page(), Application::Page::Form);
    expectError(app->onRecord({4, 24, AID_ENTER}), "0002"); // nothing typed
    expectError(app->onRecord(formRecord("00042", "     12,3,4")), "0003");
    auto out = app->onRecord(formRecord("00042", "     -12,50"));
    ASSERT_EQ(app->page(), Application::Page::Menu) << app->problem();
    EXPECT_EQ(out.front().type, hostlink::kTypeIndicator);
    EXPECT_EQ(*out.front().frame, Bytes{hostlink::kIndicatorOn});
    EXPECT_TRUE(shows(out, "Client 00042 créé."));

    std::string error;
    Db db = openReadOnly((dir / "demo.sqlite").string(), &error);
    sqlite3_stmt* raw = nullptr;
    sqlite3_prepare_v2(db.get(), "SELECT NAME, CITY, BALANCE FROM customers WHERE ID = 42", -1, &raw, nullptr);
    Stmt st(raw);
    ASSERT_EQ(sqlite3_step(st.get()), SQLITE_ROW);
    EXPECT_STREQ(reinterpret_cast<const char*>(sqlite3_column_text(st.get(), 0)), "Épicerie \"Chez Zoé\"");
    EXPECT_STREQ(reinterpret_cast<const char*>(sqlite3_column_text(st.get(), 1)), "PARIS");
    EXPECT_DOUBLE_EQ(sqlite3_column_double(st.get(), 2), -12.5);

    option("2");
    expectError(app->onRecord(formRecord("00042", "1")), "0007"); // the number is taken now
}

TEST_F(ApplicationTest, ListRollsAndStopsAtBothEnds)
{
    option("1");
    ASSERT_EQ(app->page(), Application::Page::List);
    expectError(app->onRecord({6, 2, AID_ROLL_DOWN}), "0005");
    EXPECT_TRUE(shows(app->onRecord({6, 2, AID_ROLL_UP}), "Page 2"));
    auto last = app->onRecord({6, 2, AID_ROLL_UP});
    EXPECT_TRUE(shows(last, "Page 3"));
    EXPECT_TRUE(shows(last, "Crêperie Ty Breizh"));
    expectError(app->onRecord({6, 2, AID_ROLL_UP}), "0006");
    EXPECT_TRUE(shows(app->onRecord({6, 2, AID_ROLL_DOWN}), "Page 2"));
}

TEST_F(ApplicationTest, ScreenCopyReadsTheScreenBufferIntoTheIfs)
{
    option("1");
    auto ask = app->onRecord({6, 2, AID_F10});
    EXPECT_EQ(screen(ask), (Bytes{0x04, 0x62}));
    Bytes buffer(1920, 0x00);
    Bytes line = text("Copie : élève", 13);
    std::copy(line.begin(), line.end(), buffer.begin() + 80 + 4);
    buffer[80 + 3] = 0x22; // an attribute shows as a blank
    auto out = app->onRecord(buffer);
    EXPECT_TRUE(app->problem().empty()) << app->problem();
    EXPECT_TRUE(shows(out, "Copie d'écran enregistrée : /copies/QPADEV0001.txt"));
    std::ifstream in(dir / "ifs" / "copies" / "QPADEV0001.txt");
    std::string first, second;
    std::getline(in, first);
    std::getline(in, second);
    EXPECT_EQ(first, "");
    EXPECT_EQ(second, "    Copie : élève");
    // A buffer of the wrong size is refused and the screen shown again.
    app->onRecord({6, 2, AID_F10});
    auto again = app->onRecord(Bytes(100, 0x40));
    EXPECT_FALSE(app->problem().empty());
    EXPECT_EQ(app->page(), Application::Page::List);
    EXPECT_EQ(again.back().type, hostlink::kTypeScreen);
}

TEST_F(ApplicationTest, PopupChoiceByTypedCharacterOrCursor)
{
    auto popup = option("3");
    Bytes s = screen(popup);
    const Bytes window{0x15, 0x00, 0x09, 0xD9, 0x51, 0x80};
    EXPECT_NE(std::search(s.begin(), s.end(), window.begin(), window.end()), s.end()) << "CREATE WINDOW, cursor restricted";
    // The choices are fields (row 9 + i, column 24); a typed character picks one.
    Bytes rec{9, 24, AID_ENTER};
    append(rec, field(11, 24, "/", 1));
    Bytes wide = screen(app->onRecord(rec));
    ASSERT_GE(wide.size(), 3u);
    EXPECT_EQ(Bytes(wide.begin(), wide.begin() + 3), (Bytes{0x04, 0x20, 0x00})) << "27 x 132";
    app->onRecord({25, 17, AID_F12}); // back to the menu
    option("3");
    app->onRecord({10, 24, AID_ENTER}); // cursor on the second choice
    EXPECT_EQ(app->page(), Application::Page::Form);
}

TEST_F(ApplicationTest, RandomRecordsNeverBreakTheSession)
{
    std::mt19937 rng(99);
    const uint8_t likely[] = {0x00, 0x03, 0x11, 0x14, 0x18, 0x40, 0xF1, 0xF2, 0xF9, 0xFF, 0xF5, 0x3C};
    for (int i = 0; i < 3000; ++i) {
        Bytes rec(rng() % 40);
        for (auto& b : rec)
            b = rng() % 3 ? likely[rng() % std::size(likely)] : uint8_t(rng());
        EXPECT_FALSE(app->onRecord(rec).empty()) << "every record gets an answer";
    }
}

TEST_F(ApplicationTest, UnknownOptionAndKeyGiveErrorsAndHelp)
{
    expectError(option("6"), "0001");
    auto help = app->onRecord({24, 2, AID_HELP_IN_ERROR, 0x00, 0x01});
    EXPECT_TRUE(shows(help, "Tapez le numéro"));
    // Help for a code that is not shown is refused.
    EXPECT_EQ(app->onRecord({24, 2, AID_HELP_IN_ERROR, 0x00, 0x09}).back().type, hostlink::kTypeUnlock);
    EXPECT_FALSE(app->problem().empty());
    expectError(app->onRecord({20, 15, 0xB5}), "0004"); // F17
}

TEST_F(ApplicationTest, AnAuthenticatedUserStartsOnTheMenuAndSignsOffToTheSignOn)
{
    Application signedOn(codec, (dir / "demo.sqlite").string(), UserFile((dir / "users").string()), "QPADEV0002",
                         {}, "u");
    auto first = signedOn.start();
    EXPECT_EQ(signedOn.page(), Application::Page::Menu);
    EXPECT_TRUE(shows(first, "Bienvenue, U."));
    EXPECT_FALSE(signedOn.secretScreen());

    // Every way out of the session brings the sign-on screen back.
    struct Case {
        const char* name;
        Bytes record;
    };
    Bytes ninety{20, 15, AID_ENTER};
    append(ninety, field(20, 15, "90", 2));
    const Case cases[] = {{"F3", {20, 15, AID_F3}}, {"option 90", ninety}};
    for (const Case& c : cases) {
        ASSERT_EQ(app->page(), Application::Page::Menu) << c.name;
        auto out = app->onRecord(c.record);
        EXPECT_EQ(app->page(), Application::Page::SignOn) << c.name;
        EXPECT_TRUE(shows(out, "Mot de passe")) << c.name;
        EXPECT_TRUE(app->secretScreen()) << c.name;
        // And signing on again leads to the menu.
        Bytes rec{7, 53, AID_ENTER};
        append(rec, field(7, 53, "u", 10));
        append(rec, field(8, 53, "p", 20));
        EXPECT_TRUE(shows(app->onRecord(rec), "Bienvenue, U.")) << c.name;
    }
}

TEST_F(ApplicationTest, DemoTextsStayWithinTheHostCodePage)
{
    const std::string db = (dir / "demo.sqlite").string();
    {
        // A database seeded by an earlier version, with a name the code page lacks.
        Db rw = openReadWrite(db, nullptr);
        ASSERT_EQ(sqlite3_exec(rw.get(), "UPDATE customers SET NAME = 'Imprimerie Œuvre' WHERE ID = 9", nullptr,
                               nullptr, nullptr),
                  SQLITE_OK);
    }
    std::string error;
    ASSERT_TRUE(seedDatabase(db, &error)) << error;
    Db ro = openReadOnly(db, &error);
    sqlite3_stmt* raw = nullptr;
    sqlite3_prepare_v2(ro.get(),
                       "SELECT NAME, ifnull(CITY,''), ifnull(NOTE,'') FROM customers UNION ALL "
                       "SELECT ifnull(LABEL,''), '', '' FROM orders",
                       -1, &raw, nullptr);
    Stmt st(raw);
    ASSERT_TRUE(st);
    int rows = 0;
    while (sqlite3_step(st.get()) == SQLITE_ROW) {
        ++rows;
        for (int c = 0; c < 3; ++c) {
            std::string t = reinterpret_cast<const char*>(sqlite3_column_text(st.get(), c));
            EXPECT_EQ(codec.toUtf8(codec.fromUtf8(t)), t);
        }
    }
    EXPECT_EQ(rows, 25 + 8);
}
