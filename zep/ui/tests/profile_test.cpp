// Session profile, attribute colour file, trace lines and launcher text.

#include "zep/ui/appstate.h"
#include "zep/ui/attrtable.h"
#include "zep/ui/caption.h"
#include "zep/ui/keyevents.h"
#include "zep/ui/launcher.h"
#include "zep/ui/profile.h"

#include "common/inifile.h"

#include <QKeyEvent>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

namespace fs = std::filesystem;
using namespace zep::ui;

namespace {

class TempDir : public ::testing::Test {
protected:
    void SetUp() override
    {
        dir = fs::temp_directory_path() / ("zepui_" + std::to_string(::getpid()) + "_"
                                           + ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir);
        fs::create_directories(dir);
    }
    void TearDown() override { fs::remove_all(dir); }
    std::string file(const std::string& name, const std::string& text = {})
    {
        std::string p = (dir / name).string();
        if (!text.empty())
            std::ofstream(p, std::ios::binary) << text;
        return p;
    }
    std::string slurp(const std::string& p)
    {
        std::ifstream in(p, std::ios::binary);
        std::stringstream ss;
        ss << in.rdbuf();
        return ss.str();
    }
    fs::path dir;
};

using UiProfileTest = TempDir;

TEST_F(UiProfileTest, ReadsEveryKeyAndKeepsDefaultsOfMissingOnes)
{
    std::string path = file("a.zep",
                            "[hote]\r\nadresse=host1\r\nport=4400\r\necran=dsp01\r\nuser=bob\r\nbkeepa= o \r\n"
                            "tkeepa=05\r\nmaj=o\r\ntls=O\r\nempreinte=AB:CD\r\n[window]\r\nigraph=N\r\nnoimage=O\r\ndebug=O\r\nlog=O\r\ntop=10\r\n"
                            "left=20\r\nwidth=900\r\nheight=700\r\nwinmax=O\r\nfontname=Liberation Mono\r\n"
                            "fontstyle=UNDER,BOLD\r\ncadre=O\r\nregle=O\r\ncouleur_regle=255\r\ntouches=O\r\n"
                            "conserv_touches=O\r\nboutons=flat\r\ndfrwrt=2\r\nhotspots=N\r\nhotclic=1\r\n"
                            "clavier=atelier.ini\r\n[loupe]\r\ngros=4\r\ntop=1\r\n"
                            "left=2\r\nwidth=300\r\nheight=310\r\n");
    Profile p;
    readProfile(path, dir.string(), p);
    EXPECT_EQ(p.adresse, "host1");
    EXPECT_EQ(p.port, "4400");
    EXPECT_EQ(p.ecran, "dsp01");
    EXPECT_EQ(p.user, "bob");
    EXPECT_TRUE(p.bkeepa);
    EXPECT_EQ(p.tkeepa, "05");
    EXPECT_TRUE(p.maj);
    EXPECT_EQ(p.tls.tls, "O");
    EXPECT_EQ(p.tls.empreinte, "AB:CD");
    EXPECT_FALSE(p.igraph);
    EXPECT_TRUE(p.noimage && p.debug && p.log && p.winmax && p.cadre && p.regle && p.touches);
    EXPECT_TRUE(p.conservTouches && p.flatButtons);
    EXPECT_EQ(p.top, 10);
    EXPECT_EQ(p.left, 20);
    EXPECT_EQ(p.width, 900);
    EXPECT_EQ(p.height, 700);
    EXPECT_EQ(p.fontname, "Liberation Mono");
    EXPECT_EQ(p.fontstyle, unsigned(kStyleBold | kStyleUnder));
    EXPECT_EQ(p.couleurRegle, 255);
    EXPECT_EQ(p.dfrwrt, 2);
    EXPECT_FALSE(p.hotspots);
    EXPECT_EQ(p.hotclic, 1);
    EXPECT_EQ(keyMapPath(p, path), (dir / "atelier.ini").string()) << "beside the profile";
    p.clavier = "/etc/zep/clavier.ini";
    EXPECT_EQ(keyMapPath(p, path), "/etc/zep/clavier.ini");
    EXPECT_EQ(p.gros, 4);
    EXPECT_EQ(p.loupeWidth, 300);
    EXPECT_EQ(p.loupeHeight, 310);

    Profile d;
    readProfile(file("missing.zep"), dir.string(), d);
    EXPECT_EQ(d.width, 888);
    EXPECT_EQ(d.height, 625);
    EXPECT_TRUE(d.igraph);
    EXPECT_EQ(d.tkeepa, "00");
    EXPECT_FALSE(d.maj) << "no update without the user's leave";
    EXPECT_FALSE(d.tls.tls || d.tls.empreinte) << "tls.ini decides";
    EXPECT_EQ(d.couleurRegle, 65280);
    EXPECT_EQ(d.gros, 2);
    EXPECT_EQ(d.loupeWidth, 220);
    EXPECT_EQ(d.loupeHeight, 225);
    EXPECT_TRUE(d.hotspots);
    EXPECT_EQ(d.hotclic, 2);
    setenv("XDG_CONFIG_HOME", dir.c_str(), 1);
    EXPECT_EQ(keyMapPath(d, path), (dir / "zep" / "clavier.ini").string()) << "the user's own";
}

TEST_F(UiProfileTest, ZeroSizeAndBadDfrwrtFallBack)
{
    Profile p;
    p.dfrwrt = 1;
    readProfile(file("z.zep", "[window]\nwidth=0\nheight=500\ntop=40\nleft=50\ndfrwrt=x\nhotclic=3\n"), "", p);
    EXPECT_EQ(p.top, 0);
    EXPECT_EQ(p.left, 0);
    EXPECT_EQ(p.width, 888);
    EXPECT_EQ(p.height, 625);
    EXPECT_EQ(p.dfrwrt, 1);
    EXPECT_EQ(p.hotclic, 2);
}

TEST_F(UiProfileTest, FontStyleWords)
{
    struct Case {
        const char* text;
        unsigned style;
    } cases[] = {
        {"", 0},
        {"BOLD", kStyleBold},
        {"UNDER,BOLD", kStyleBold | kStyleUnder},
        {"bold, italic ,UNDER,STRIKE", kStyleBold | kStyleItalic | kStyleUnder | kStyleStrike},
        {"HEAVY,ITALIC", kStyleItalic},
    };
    for (const Case& c : cases)
        EXPECT_EQ(parseFontStyle(c.text), c.style) << c.text;
    EXPECT_EQ(formatFontStyle(kStyleStrike | kStyleBold | kStyleUnder | kStyleItalic), "BOLD,ITALIC,UNDER,STRIKE");
    EXPECT_EQ(formatFontStyle(kStyleUnder | kStyleBold), "BOLD,UNDER");
    EXPECT_EQ(formatFontStyle(0), "");
}

TEST_F(UiProfileTest, PictureBareNameAndEmptyKey)
{
    fs::create_directories(dir / "interne");
    file("interne/QOR_00.jpg", "x");
    Profile bare;
    readProfile(file("b.zep", "[window]\nimage=fond.jpg\n"), dir.string(), bare);
    EXPECT_EQ(picturePath(bare, dir.string()), (dir / "fond.jpg").string());

    Profile empty;
    readProfile(file("e.zep", "[window]\nimage=\n"), dir.string(), empty);
    EXPECT_EQ(picturePath(empty, dir.string()), (dir / "interne/QOR_00.jpg").string());

    Profile off;
    readProfile(file("o.zep", "[window]\nimage=/pics/a.gif\nnoimage=O\n"), dir.string(), off);
    EXPECT_EQ(picturePath(off, dir.string()), "");
}

TEST_F(UiProfileTest, WritesConnectionThenDisplayKeysAndReadsThemBack)
{
    std::string path = file("w.zep", "[hote]\nuser=OLD\ncomment=kept\n");
    Profile p;
    p.adresse = "h";
    p.port = "23";
    p.ecran = "E1";
    p.user = "   ";
    p.bkeepa = true;
    p.tkeepa = "03";
    p.igraph = false;
    p.image = "x.jpg";
    ASSERT_TRUE(writeConnection(path, p));
    zep::IniFile ini(path);
    EXPECT_EQ(ini.read("hote", "user"), "OLD"); // a blank user is not written
    EXPECT_EQ(ini.read("hote", "comment"), "kept");
    EXPECT_EQ(ini.read("hote", "bkeepa"), "O");
    EXPECT_EQ(ini.read("window", "igraph"), "N");
    EXPECT_FALSE(ini.has("window", "width"));

    p.width = 1000;
    p.height = 800;
    p.fontname = "Liberation Mono";
    p.fontstyle = kStyleBold | kStyleStrike;
    p.dfrwrt = 1;
    p.gros = 3;
    ASSERT_TRUE(writeDisplay(path, p));
    Profile back;
    readProfile(path, "", back);
    EXPECT_EQ(back.width, 1000);
    EXPECT_EQ(back.height, 800);
    EXPECT_EQ(back.fontname, "Liberation Mono");
    EXPECT_EQ(back.fontstyle, unsigned(kStyleBold | kStyleStrike));
    EXPECT_EQ(back.dfrwrt, 1);
    EXPECT_EQ(back.gros, 3);
    EXPECT_EQ(ini.read("window", "fontstyle"), "BOLD,STRIKE");
}

using UiAtrTest = TempDir;

TEST_F(UiAtrTest, BuiltinTablePairsPlainAndReverse)
{
    const AttrTable& t = builtinAttrTable();
    EXPECT_EQ(t[0x00], (AttrEntry{0x00FF00, 0, 0}));
    EXPECT_EQ(t[0x01], (AttrEntry{0, 0x00FF00, 1}));
    EXPECT_EQ(t[0x03], (AttrEntry{0, 0xFFFFFF, 1}));
    EXPECT_EQ(t[0x08], (AttrEntry{0x0000FF, 0, 0}));
    EXPECT_EQ(t[0x0F], (AttrEntry{0, 0, 0}));
    EXPECT_EQ(t[0x1A], (AttrEntry{0xDE8772, 0, 0}));
    EXPECT_EQ(t[0x1B], (AttrEntry{0, 0xDE8772, 1}));
    EXPECT_EQ(t[0x1D], (AttrEntry{0, 0xFF00FF, 1}));
}

TEST_F(UiAtrTest, FileRoundTripsAndShortFileKeepsTheRest)
{
    std::string atr = atrPathFor((dir / "s.zep").string());
    EXPECT_EQ(atr, (dir / "s.atr").string());
    AttrTable t = builtinAttrTable();
    t[2] = {0x123456, 0xABCDEF, 1};
    ASSERT_TRUE(saveAtr(atr, t));
    EXPECT_EQ(fs::file_size(atr), 384u);
    std::string bytes = slurp(atr);
    EXPECT_EQ(uint8_t(bytes[24]), 0x56); // little-endian text colour of entry 2
    EXPECT_EQ(uint8_t(bytes[26]), 0x12);
    EXPECT_EQ(uint8_t(bytes[32]), 1);
    AttrTable back{};
    loadAtr(atr, back);
    EXPECT_EQ(back, t);

    // 13 bytes: entry 0 only.
    std::string shortFile = file("short.atr", std::string("\x01\x02\x03\x00\x00\x00\x00\x00\x01\x00\x00\x00\x07", 13));
    AttrTable partial = t;
    loadAtr(shortFile, partial);
    EXPECT_EQ(partial[0], (AttrEntry{0x030201, 0, 1}));
    EXPECT_EQ(partial[1], t[1]);

    AttrTable missing{};
    loadAtr(file("none.atr"), missing);
    EXPECT_EQ(missing, builtinAttrTable());
}

using UiLauncherTest = TempDir;

TEST_F(UiLauncherTest, DesktopEntryQuotesTheProfile)
{
    std::string entry = desktopEntry("/opt/zep/zep", "/home/a b/Mon \"site\" 100%.zep");
    EXPECT_NE(entry.find("Comment=Raccourci vers Mon \"site\" 100%.zep\n"), std::string::npos);
    EXPECT_NE(entry.find("Exec=\"/opt/zep/zep\" \"/home/a b/Mon \\\\\"site\\\\\" 100%%.zep\"\n"), std::string::npos)
        << entry;
    ASSERT_TRUE(writeLauncher((dir / "Bureau").string(), "/opt/zep/zep", (dir / "prod.zep").string()));
    fs::path written = dir / "Bureau" / "prod.desktop";
    ASSERT_TRUE(fs::exists(written));
    EXPECT_NE(slurp(written.string()).find("Name=prod\n"), std::string::npos);
    EXPECT_NE(fs::status(written).permissions() & fs::perms::owner_exec, fs::perms::none);
}

// Key events as X11 delivers them, through the default key map.
TEST(UiKeyMapTest, KeyEventsThroughTheDefaultMap)
{
    using zep::core::KeyAction;
    using zep::core::functionAction;
    struct Case {
        int key;
        Qt::KeyboardModifiers mods;
        quint32 scan, keysym;
        std::optional<KeyAction> action;
    };
    const Case cases[] = {
        {Qt::Key_F1, Qt::NoModifier, 67, 0xffbe, functionAction(1)},
        {Qt::Key_F12, Qt::NoModifier, 0, 0, functionAction(12)},
        {Qt::Key_F3, Qt::ShiftModifier, 0, 0, functionAction(15)},
        {Qt::Key_F13, Qt::NoModifier, 0, 0, functionAction(13)},
        {Qt::Key_F5, Qt::ControlModifier, 0, 0, std::nullopt},
        {Qt::Key_F1, Qt::AltModifier, 0, 0, KeyAction::Help},
        {Qt::Key_Return, Qt::NoModifier, 36, 0xff0d, KeyAction::Enter},
        {Qt::Key_Enter, Qt::KeypadModifier, 104, 0xff8d, KeyAction::Enter},
        {Qt::Key_Return, Qt::ShiftModifier, 0, 0, KeyAction::NewLine},
        {Qt::Key_PageUp, Qt::NoModifier, 0, 0, KeyAction::PageUp},
        {Qt::Key_PageDown, Qt::NoModifier, 0, 0, KeyAction::PageDown},
        {Qt::Key_Escape, Qt::ShiftModifier, 0, 0, KeyAction::SysReq},
        {Qt::Key_Escape, Qt::NoModifier, 0, 0, KeyAction::Attn},
        {Qt::Key_Escape, Qt::ControlModifier | Qt::ShiftModifier, 0, 0, KeyAction::Attn},
        {Qt::Key_Print, Qt::NoModifier, 0, 0, KeyAction::Print},
        {Qt::Key_Tab, Qt::NoModifier, 0, 0, KeyAction::Tab},
        {Qt::Key_Backtab, Qt::ShiftModifier, 23, 0xfe20, KeyAction::BackTab},
        {Qt::Key_Control, Qt::ControlModifier, 105, 0xffe4, KeyAction::FieldExit},
        {Qt::Key_Control, Qt::ControlModifier, 105, 0, KeyAction::FieldExit}, // scan code only
        {Qt::Key_Control, Qt::ControlModifier, 37, 0xffe3, KeyAction::Reset},
        {Qt::Key_Control, Qt::ControlModifier, 0, 0, std::nullopt},           // side unknown
        {Qt::Key_A, Qt::NoModifier, 38, 0x61, std::nullopt},
    };
    const auto map = zep::core::KeyMap::defaults();
    for (const Case& c : cases) {
        QKeyEvent e(QEvent::KeyPress, c.key, c.mods, c.scan, c.keysym, 0);
        zep::core::ChordReader reader;
        auto chord = reader.press(keyCode(e), modifierBits(e.modifiers()));
        auto action = chord ? map.find(*chord) : std::nullopt;
        EXPECT_EQ(action, c.action) << std::hex << c.key << " " << int(c.mods);
    }
}

TEST(SessionCaption, FollowsTheLengthOfTheLoginAnswer)
{
    const std::string device = "DSP01     ", id(26, ' ');
    struct Case {
        std::string answer;
        const char* caption;
    };
    const Case cases[] = {
        {"OK", "V 2.0.0 Connecté à hote (10.0.0.1) port 4000 Brouillé (non chiffré)"},
        {"OK" + device + id + "Zep DE", "V 2.0.0 Connecté à hote (10.0.0.1) port 4000 Brouillé (non chiffré)   DSP01"},  // 44
        {"OK" + device + id + "Zep DEMOHOST        ", "Zep DEMOHOST Connecté à hote (10.0.0.1) port 4000 Brouillé (non chiffré)   DSP01"},
        {"OK" + device + id + std::string(20, ' '), "V 2.0.0 Connecté à hote (10.0.0.1) port 4000 Brouillé (non chiffré)   DSP01"},
    };
    for (const Case& c : cases) {
        hostlink::TerminalSession s;
        s.titleLabel = kVersionLabel;
        s.hostText = "hote";
        s.dotted = "10.0.0.1";
        s.portText = "4000";
        s.link.brouillage = 1;
        hostlink::takeLoginAnswer(
            hostlink::parseLoginAnswer(reinterpret_cast<const uint8_t*>(c.answer.data()), int(c.answer.size())), s);
        EXPECT_EQ(sessionCaption(s).toStdString(), c.caption) << c.answer.size() << " bytes";
    }
}

// The map file's chords are Qt's portable text, read and written alike.
TEST(UiKeyMapTest, ChordTextsAgreeWithQt)
{
    const char* texts[] = {"Space",  "Esc",    "Tab",      "Backspace", "Return",     "Enter", "Ins",  "Del",
                           "Pause",  "Print",  "SysReq",   "Clear",     "Home",       "End",   "Left", "Up",
                           "Right",  "Down",   "PgUp",     "PgDown",    "CapsLock",   "NumLock", "ScrollLock",
                           "Menu",   "Help",   "F1",       "F24",       "F35",        "Ctrl++", "Num+-",
                           "Meta+Ctrl+Alt+Shift+Num+A", "Shift+Tab", "Alt+\xC3\xA9", "Ctrl+<", "Ctrl+;"};
    for (const char* t : texts) {
        QKeySequence qt = QKeySequence::fromString(QString::fromUtf8(t), QKeySequence::PortableText);
        auto ours = zep::core::parseChord(t);
        ASSERT_TRUE(ours) << t;
        ASSERT_EQ(qt.count(), 1) << t;
        EXPECT_EQ(ours->key, uint32_t(qt[0].key())) << t;
        EXPECT_EQ(ours->mods, modifierBits(qt[0].keyboardModifiers())) << t;
        EXPECT_EQ(QString::fromStdString(zep::core::chordText(*ours)), qt.toString(QKeySequence::PortableText)) << t;
        EXPECT_EQ(chordOf(qt), ours) << t;
    }
    EXPECT_EQ(chordLabel({zep::core::key::ControlR, 0}), QStringLiteral("Ctrl droit"));
    EXPECT_TRUE(chordLabel({zep::core::key::Return, zep::core::mod::Shift}).endsWith(QStringLiteral("+Entrée")));
    EXPECT_TRUE(chordLabel({zep::core::key::Enter, 0}).endsWith(QStringLiteral("Entrée du pavé")));
    EXPECT_EQ(chordsLabel({}), QStringLiteral("Aucune touche"));
}

TEST(SessionCaption, TellsTlsFromScrambling)
{
    struct Case {
        bool tls;
        uint8_t brouillage;
        const char* caption;
    } cases[] = {
        {true, 1, "V 2.0.0 Connecté à hote (10.0.0.1) port 4000 Chiffré (TLS)   DSP01"},
        {true, 0, "V 2.0.0 Connecté à hote (10.0.0.1) port 4000 Chiffré (TLS)   DSP01"},
        {false, 1, "V 2.0.0 Connecté à hote (10.0.0.1) port 4000 Brouillé (non chiffré)   DSP01"},
        {false, 0, "V 2.0.0 Connecté à hote (10.0.0.1) port 4000   DSP01"},
    };
    for (const Case& c : cases) {
        hostlink::TerminalSession s;
        s.titleLabel = kVersionLabel;
        s.hostText = "hote";
        s.dotted = "10.0.0.1";
        s.portText = "4000";
        s.deviceName = "DSP01";
        s.tls = c.tls;
        s.link.brouillage = c.brouillage;
        EXPECT_EQ(sessionCaption(s).toStdString(), c.caption) << c.tls << int(c.brouillage);
    }
}

} // namespace
