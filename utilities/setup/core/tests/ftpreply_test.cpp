// Replies cut out of a byte stream, whatever pieces it arrives in, and the ports of
// the passive-mode replies.

#include "utilities/setup/core/ftpreply.h"

#include <gtest/gtest.h>

using setup::FtpReply;
using setup::ReplyReader;

namespace {

struct ReplyCase {
    const char* name;
    std::string bytes;
    std::vector<std::pair<int, std::vector<std::string>>> replies;   // in order
    bool invalidAfter = false;   // the rest of the stream is not a reply
};

std::vector<ReplyCase> replyCases()
{
    return {
        {"single line", "220 Prêt\r\n", {{220, {"220 Prêt"}}}},
        {"bare code, LF only", "200\n", {{200, {"200"}}}},
        {"multi-line", "550-Erreur sur CRTLIB LIB(ZEPLIB).\r\n550 La bibliothèque ZEPLIB existe déjà.\r\n",
         {{550, {"550-Erreur sur CRTLIB LIB(ZEPLIB).", "550 La bibliothèque ZEPLIB existe déjà."}}}},
        {"inner lines that look like ends",
         "211-Etat\r\n 211 décalée\r\n211-encore\r\n200 autre code\r\n211x collée\r\n211 Fin\r\n",
         {{211, {"211-Etat", " 211 décalée", "211-encore", "200 autre code", "211x collée", "211 Fin"}}}},
        {"two replies in one piece", "550 Premier\r\n550 Second\r\n", {{550, {"550 Premier"}}, {550, {"550 Second"}}}},
        {"not a code", "Bonjour\r\n", {}, true},
        {"code out of range", "620 Non\r\n", {}, true},
        {"code glued to text", "220Prêt\r\n", {}, true},
        {"good then garbage", "226 OK\r\nxyz\r\n", {{226, {"226 OK"}}}, true},
        {"line too long", "200 " + std::string(ReplyReader::kMaxLine, 'a') + "\r\n", {}, true},
        {"endless multi-line", [] {
             std::string s = "250-Début\r\n";
             for (std::size_t i = 0; i < ReplyReader::kMaxLines + 1; ++i)
                 s += "ligne\r\n";
             return s;
         }(), {}, true},
    };
}

// Feeds the stream in pieces of the given size and takes every reply out.
void check(const ReplyCase& c, std::size_t piece)
{
    SCOPED_TRACE(std::string(c.name) + ", pieces of " + std::to_string(piece));
    ReplyReader reader;
    std::size_t expected = 0;
    bool invalid = false;
    for (std::size_t at = 0; at < c.bytes.size() && !invalid; at += piece) {
        reader.feed(std::string_view(c.bytes).substr(at, piece));
        FtpReply r;
        for (;;) {
            auto next = reader.next(r);
            if (next == ReplyReader::Next::More)
                break;
            if (next == ReplyReader::Next::Invalid) {
                invalid = true;
                break;
            }
            ASSERT_LT(expected, c.replies.size());
            EXPECT_EQ(r.code, c.replies[expected].first);
            EXPECT_EQ(r.lines, c.replies[expected].second);
            ++expected;
        }
    }
    EXPECT_EQ(expected, c.replies.size());
    EXPECT_EQ(invalid, c.invalidAfter);
}

TEST(ReplyReaderTest, CutsRepliesWhateverThePieces)
{
    for (const ReplyCase& c : replyCases())
        for (std::size_t piece : {std::size_t(1), std::size_t(3), std::size_t(7), std::size_t(1) << 20})
            check(c, piece);
}

TEST(ReplyReaderTest, TextJoinsTheLines)
{
    FtpReply r{550, {"550-Un", "550 Deux"}};
    EXPECT_EQ(r.text(), "550-Un\n550 Deux");
    EXPECT_TRUE(r.failed());
    EXPECT_FALSE((FtpReply{150, {"150"}}.failed()));
}

TEST(ReplyReaderTest, DisplayTextIsUtf8OrWindows1252)
{
    const std::pair<std::string, std::string> cases[] = {
        {"550 Bibliothèque créée", "550 Bibliothèque créée"},
        {"550 Biblioth\xE8que cr\xE9\xE9" "e", "550 Bibliothèque créée"},
        {"226 \x80 10", "226 € 10"},
        {"226 fin \xC3", "226 fin Ã"},
        {"226 \xC3(", "226 Ã("},
        {"", ""},
    };
    for (const auto& [bytes, shown] : cases)
        EXPECT_EQ(setup::displayText(bytes), shown) << bytes;
}

TEST(PassivePortTest, ReadsThePortOfEitherReply)
{
    struct Case {
        const char* text;
        int pasv;
        int epsv;
    };
    const Case cases[] = {
        {"227 Entering Passive Mode (127,0,0,1,200,10).", 200 * 256 + 10, 0},
        {"227 Entering Passive Mode 10,1,2,3,4,1", 4 * 256 + 1, 0},
        {"227 =192,168,0,9,0,21", 21, 0},
        {"227 Mode (1,2,3) puis (127,0,0,1,0,80)", 80, 0},
        {"227 Entering Passive Mode (127,0,0,1,256,10)", 0, 0},
        {"227 Entering Passive Mode (127,0,0,1,0,0)", 0, 0},
        {"227 Entering Passive Mode (127,0,0,1,200)", 0, 0},
        {"229 Entering Extended Passive Mode (|||6446|)", 0, 6446},
        {"229 Entering Extended Passive Mode (!!!21!)", 0, 21},
        {"229 Entering Extended Passive Mode (|||65536|)", 0, 0},
        {"229 Entering Extended Passive Mode (|||6446)", 0, 0},
        {"229 Entering Extended Passive Mode (||6446|)", 0, 0},
        {"229 (", 0, 0},
        {"", 0, 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(setup::pasvPort(c.text), c.pasv) << c.text;
        EXPECT_EQ(setup::epsvPort(c.text), c.epsv) << c.text;
    }
}

} // namespace
