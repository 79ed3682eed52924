// Notes as RTF: what a Windows rich-edit control writes is read with its
// formatting, what we write reads back the same, and nothing breaks the reader.

#include "zep/core/channel/rtf.h"

#include <gtest/gtest.h>

#include <string>

namespace zep::core {
namespace {

CharFormat font(const char* name, int halfPoints)
{
    CharFormat f;
    f.font = name;
    f.halfPoints = halfPoints;
    return f;
}

template <class Mod>
CharFormat with(CharFormat f, Mod mod)
{
    mod(f);
    return f;
}

// As a French Windows rich-edit control saves a note (font and colour tables,
// generator group, \viewkind4\uc1\pard\lang1036\f0\fs20).
const char* kRichEditNote =
    "{\\rtf1\\ansi\\ansicpg1252\\deff0\\deflang1036{\\fonttbl{\\f0\\fswiss\\fcharset0 Arial;}"
    "{\\f1\\fmodern\\fprq1\\fcharset0 Courier New;}}\r\n"
    "{\\colortbl ;\\red255\\green0\\blue0;\\red0\\green0\\blue255;}\r\n"
    "{\\*\\generator Msftedit 5.41.21.2510;}\\viewkind4\\uc1\\pard\\lang1036\\f0\\fs20 R\\'e9union \\b lundi\\b0  "
    "\\'e0 \\i 9h\\i0\\par\r\n"
    "\\pard\\qc\\cf1\\ul Centr\\'e9 rouge\\ulnone\\cf0\\par\r\n"
    "\\pard\\qr\\f1\\fs24\\strike barr\\'e9\\strike0\\tab fin\\line suite\\par\r\n"
    "\\pard\\f0\\fs20 Euro \\'80 \\u8364?\\cf2 \\{bleu\\}\\cf0\\par\r\n"
    "}\r\n";

TEST(Rtf, ReadsWhatARichEditControlWrites)
{
    const CharFormat arial = font("Arial", 20), courier = font("Courier New", 24);
    RichText expected;
    expected.paragraphs = {
        {Alignment::Left,
         {{arial, "R\xC3\xA9union "},
          {with(arial, [](CharFormat& f) { f.bold = true; }), "lundi"},
          {arial, " \xC3\xA0 "},
          {with(arial, [](CharFormat& f) { f.italic = true; }), "9h"}}},
        {Alignment::Center,
         {{with(arial, [](CharFormat& f) { f.underline = true, f.colour = Rgb{255, 0, 0}; }), "Centr\xC3\xA9 rouge"}}},
        {Alignment::Right,
         {{with(courier, [](CharFormat& f) { f.strike = true; }), "barr\xC3\xA9"},
          {courier, "\tfin" + std::string(kLineBreak) + "suite"}}},
        {Alignment::Left,
         {{arial, "Euro \xE2\x82\xAC \xE2\x82\xAC"},
          {with(arial, [](CharFormat& f) { f.colour = Rgb{0, 0, 255}; }), "{bleu}"}}},
    };
    RichText got = readRtf(kRichEditNote);
    ASSERT_EQ(got.paragraphs.size(), expected.paragraphs.size());
    for (std::size_t i = 0; i < got.paragraphs.size(); ++i)
        EXPECT_EQ(got.paragraphs[i], expected.paragraphs[i]) << "paragraph " << i;
    EXPECT_EQ(got.plainText(),
              "R\xC3\xA9union lundi \xC3\xA0 9h\nCentr\xC3\xA9 rouge\nbarr\xC3\xA9\tfin\nsuite\n"
              "Euro \xE2\x82\xAC \xE2\x82\xAC{bleu}");
}

TEST(Rtf, WrittenTextReadsBackTheSame)
{
    const CharFormat base = font("DejaVu Sans", 20);
    struct Case {
        const char* name;
        RichText text;
    };
    const Case cases[] = {
        {"empty", {}},
        {"one empty paragraph", {{{Alignment::Left, {}}}}},
        {"formats and alignments",
         {{{Alignment::Center, {{base, "a"}, {with(base, [](CharFormat& f) { f.bold = f.italic = true; }), "b"}}},
           {Alignment::Right, {{with(base, [](CharFormat& f) { f.underline = f.strike = true; }), "c"}}},
           {Alignment::Justify, {{with(base, [](CharFormat& f) { f.colour = Rgb{1, 2, 3}; }), "d"}}},
           {Alignment::Left, {}},
           {Alignment::Left, {{font("Courier New", 31), "e"}, {base, "f"}}}}}},
        {"special characters",
         {{{Alignment::Left,
            {{base, "\\{}\t x" + std::string(kLineBreak) + " \xC3\xA9\xE2\x82\xAC\xC5\x92 \xCE\xB1\xCE\xB2 "
                        "\xF0\x9F\x98\x80 !"}}}}}},
        {"blanks after control words", {{{Alignment::Left, {{base, " lead"}, {with(base, [](CharFormat& f) { f.bold = true; }), "  two"}}}}}},
        {"unset size and font after set ones",
         {{{Alignment::Left, {{base, "x"}, {with(font("DejaVu Sans", 0), [](CharFormat& f) { f.bold = true; }), "y"}}}}}},
    };
    for (const Case& c : cases) {
        std::string rtf = writeRtf(c.text);
        for (char ch : rtf)
            ASSERT_TRUE(ch == '\r' || ch == '\n' || (ch >= 0x20 && ch < 0x7F)) << c.name << ": " << rtf;
        EXPECT_EQ(readRtf(rtf), c.text) << c.name << ": " << rtf;
    }
}

TEST(Rtf, PlainTextIsOneParagraphALine)
{
    RichText t = readRtf("Ligne \xE9t\xE9\r\n\r\nfin\n");
    ASSERT_EQ(t.paragraphs.size(), 3u);
    EXPECT_EQ(t.plainText(), "Ligne \xC3\xA9t\xC3\xA9\n\nfin");
}

TEST(Rtf, MalformedInputGivesWhatCanBeRead)
{
    struct Case {
        std::string rtf;
        std::string text;
    };
    const Case cases[] = {
        {"{\\rtf1 abc", "abc"},
        {"{\\rtf1 a}}}}b", "ab"},
        {"{\\rtf1 " + std::string(5000, '{') + "x" + std::string(5000, '}') + "y}", "y"},
        {"{\\rtf1 a\\bin99999999 b}", "a"},
        {"{\\rtf1 a\\bin3 {}}b}", "ab"},
        {"{\\rtf1 \\u-4064?x\\u55357?\\u56832?}", "\xEF\x80\xA0x\xF0\x9F\x98\x80"},
        {"{\\rtf1 \\'zz\\'4}", "zz4"},
        {"{\\rtf1 a{\\*\\unknown hidden {\\b deeper}}b}", "ab"},
        {"{\\rtf1 {\\info{\\title t}}\\uc0\\u233 x\\fs-5 y\\f99999999999999 z\\", "\xC3\xA9xyz"},
        {"{\\rtf1 \\abcdefghijklmnopqrstuvwxyzabcdefghijklmnopqrstuvwxyz123 q}", "q"},
        {"{\\rtf1 {\\fonttbl{\\f0 A" + std::string(1000, 'n') + ";}}\\f0 t}", "t"},
        {"{\\rtf1 {\\colortbl;\\red999;}\\cf1 r\\cf77 s}", "rs"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(readRtf(c.rtf).plainText(), c.text) << c.rtf.substr(0, 80);
}

} // namespace
} // namespace zep::core
