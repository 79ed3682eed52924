// File transfers and the table upload through the C boundary against a scripted host.

#include "zeplink/zeplink.h"

#include "peer.h"

#include <gtest/gtest.h>
#include <unzip.h>

using namespace zeplinktest;
namespace fs = std::filesystem;

namespace {

constexpr std::size_t kBlock = 32767;

class Transfers : public ::testing::Test {
protected:
    void SetUp() override
    {
        auto tab = ebcdicTable();
        auto inv = inverse(tab);
        zebcdic(tab.data(), inv.data());
        zreptmp(base.path.c_str());
        work = base / ("tmp" + std::to_string(::gettid()));
    }
    void callerDownloads(const std::string& pcName, char zip, char translate)
    {
        zquoi(peer.lib, 20);
        zenvoi(peer.lib, "/home/demo/f.txt");
        zenvoi(peer.lib, (std::string{zip, translate} + pcName).c_str());
        zficpc(peer.lib);
    }
    std::string hostPrepares(const std::string& prep)
    {
        EXPECT_EQ(peer.receive(), (Bytes{0, 20}));
        EXPECT_EQ(peer.receiveText(), "/home/demo/f.txt");
        peer.receive();
        peer.sendText(prep);
        return peer.receiveText();
    }

    TempFolder base{"transfer"};
    std::string work;
    Peer peer;
};

} // namespace

TEST_F(Transfers, DownloadWithAndWithoutTranslation)
{
    const Bytes data = toHost("Bonjour, le monde");
    struct Case {
        char translate;
        std::string expected;
    } cases[] = {
        {'O', "Bonjour, le monde"},
        {'o', "Bonjour, le monde"},
        {'N', std::string(data.begin(), data.end())},
    };
    for (const auto& c : cases) {
        Peer p;
        std::swap(peer.lib, p.lib);
        std::swap(peer.host, p.host);
        std::string out = base / "in/f.txt";
        exchange(
            [&] {
                EXPECT_EQ(hostPrepares((std::string{c.translate, 'N'} + out)), "OK");
                peer.block(Bytes(data.begin(), data.begin() + 5));
                peer.block(Bytes(data.begin() + 5, data.end()));
                peer.announce(0);
                EXPECT_EQ(peer.receiveText(), "OK");
            },
            [&] { callerDownloads(out, 'N', c.translate); });
        EXPECT_EQ(readFile(out), c.expected) << c.translate;
        EXPECT_EQ(zetat(), 0) << "ran to its end";
    }
}

TEST_F(Transfers, DownloadZippedEmptyFileAndSmallZipLetter)
{
    std::string out = base / "vide.dat";
    exchange(
        [&] {
            EXPECT_EQ(hostPrepares("NO" + out), "OK");
            peer.announce(0);
            EXPECT_EQ(peer.receiveText(), "OK");
        },
        [&] { callerDownloads(out, 'O', 'N'); });
    EXPECT_FALSE(fs::exists(out));
    unzFile z = unzOpen64((base / "vide.zip").c_str());
    ASSERT_NE(z, nullptr);
    char name[64];
    unz_file_info64 info;
    EXPECT_EQ(unzGetCurrentFileInfo64(z, &info, name, sizeof name, nullptr, 0, nullptr, 0), UNZ_OK);
    EXPECT_STREQ(name, "vide.dat");
    EXPECT_EQ(info.uncompressed_size, 0u);
    unzClose(z);

    Peer p;
    std::swap(peer.lib, p.lib);
    std::swap(peer.host, p.host);
    std::string out2 = base / "plain.dat";
    exchange(
        [&] {
            EXPECT_EQ(hostPrepares("No" + out2), "OK");
            peer.block({1, 2, 3});
            peer.announce(0);
            EXPECT_EQ(peer.receiveText(), "OK");
        },
        [&] { callerDownloads(out2, 'o', 'N'); });
    EXPECT_EQ(readFile(out2), std::string("\x01\x02\x03"));
    EXPECT_FALSE(fs::exists(base / "plain.zip"));
}

TEST_F(Transfers, DownloadLostMidwayKeepsThePartialFile)
{
    std::string out = base / "cut.bin";
    bool more = true;
    exchange(
        [&] {
            EXPECT_EQ(hostPrepares("NN" + out), "OK");
            peer.block({1, 2, 3});
            peer.announce(1);
            peer.hangUp();
        },
        [&] { callerDownloads(out, 'N', 'N'); });
    EXPECT_EQ(readFile(out), std::string("\x01\x02\x03"));
    EXPECT_EQ(zetat(), -1);
    peer.receive(&more);
    EXPECT_FALSE(more);
}

TEST_F(Transfers, UploadOfOneFullBlockEndsWithAnEmptyOne)
{
    std::string file = base / "up.bin";
    std::string content(kBlock, 'a');
    content[0] = 'B';
    writeFile(file, content);
    for (char letter : {'N', 'O'}) {
        Peer p;
        std::swap(peer.lib, p.lib);
        std::swap(peer.host, p.host);
        exchange(
            [&] {
                EXPECT_EQ(peer.receive(), (Bytes{0, 50}));
                EXPECT_EQ(peer.receiveText(), "/home/demo/up.bin");
                peer.sendText("PRET");
                EXPECT_EQ(peer.receive(), (Bytes{0, 0, 0x7F, 0xFF}));
                Bytes full = peer.receive();
                ASSERT_EQ(full.size(), kBlock);
                if (letter == 'O')
                    EXPECT_TRUE(pcText(full) == content);
                else
                    EXPECT_TRUE(std::string(full.begin(), full.end()) == content);
                bool ok = false;
                EXPECT_EQ(peer.receive(&ok).size(), 0u);
                EXPECT_TRUE(ok) << "an empty block, not a closed connection";
                peer.sendText("Fichier recu");
            },
            [&] {
                zquoi(peer.lib, 50);
                zenvoi(peer.lib, "/home/demo/up.bin");
                zficas(peer.lib, file.c_str(), letter);
                EXPECT_EQ(zetat(), 0);
                char text[32768];
                EXPECT_EQ(zrecoi(peer.lib, text), 12);
            });
    }
}

TEST_F(Transfers, UploadRefusedOrUnreadable)
{
    // One-byte readiness: nothing is sent.
    exchange(
        [&] {
            peer.send({0x00});
            peer.sendText("Refus");
        },
        [&] { zficas(peer.lib, (base / "x").c_str(), 'N'); });
    EXPECT_EQ(zetat(), -1) << "refused by the host";
    char text[32768];
    EXPECT_EQ(zrecoi(peer.lib, text), 5);

    // A file that cannot be read: the connection ends, no size, no block.
    Peer p;
    bool more = true;
    exchange([&] { p.sendText("PRET"); }, [&] { zficas(p.lib, (base / "absent").c_str(), 'N'); });
    EXPECT_EQ(zetat(), -1);
    p.lib = -1; // closed by the library
    EXPECT_TRUE(p.receive(&more).empty());
    EXPECT_FALSE(more);
}

// Table upload: the host answers each block; every block holds whole lines.
class TableUpload : public Transfers {
protected:
    struct Seen {
        std::vector<std::string> blocks;
        Bytes endMessage;
        int etat = 1;
    };
    Seen upload(const std::string& content, const std::vector<std::string>& answers)
    {
        std::string file = base / "lines.txt";
        writeFile(file, content);
        Seen seen;
        exchange(
            [&] {
                EXPECT_EQ(peer.receive(), (Bytes{0, 40}));
                EXPECT_EQ(peer.receiveText(), "LIB       CLIENTS   CLIENTS   0");
                peer.sendText("PRET");
                for (const std::string& a : answers) {
                    seen.blocks.push_back(peer.receiveText());
                    peer.sendText(a);
                }
                if (answers.back().size() > 1)
                    seen.endMessage = peer.receive();
                peer.sendText("FIN");
            },
            [&] {
                zquoi(peer.lib, 40);
                zenvoi(peer.lib, "LIB       CLIENTS   CLIENTS   0");
                zusql(peer.lib, file.c_str());
                seen.etat = zetat();
                char text[32768];
                EXPECT_EQ(zrecoi(peer.lib, text), 3);
            });
        EXPECT_FALSE(fs::exists(work));
        return seen;
    }
};

TEST_F(TableUpload, LinesStraddlingBlocksGoWhole)
{
    // Lines of 100 bytes + CRLF: 321 fit in a block (32,742 bytes), the 322nd straddles.
    std::string line(100, 'L');
    std::string content;
    for (int i = 0; i < 400; ++i)
        content += line + "\r\n";
    Seen seen = upload(content, {"OK", "OK"});
    ASSERT_EQ(seen.blocks.size(), 2u);
    auto lines = [&](int from, int to) {
        std::string s;
        for (int i = from; i < to; ++i)
            s += line + (i < to - 1 ? "\r\n" : "");
        return s;
    };
    EXPECT_TRUE(seen.blocks[0] == lines(0, 321)) << "first block: " << seen.blocks[0].size() << " bytes";
    EXPECT_TRUE(seen.blocks[1] == lines(321, 400)) << "second block: " << seen.blocks[1].size() << " bytes";
    // The end message holds the first byte of the answer as the PC read it.
    EXPECT_EQ(seen.endMessage, Bytes{'O'});
    EXPECT_EQ(seen.etat, 0);
}

TEST_F(TableUpload, OneByteAnswerStopsWithoutEndMessage)
{
    std::string content;
    for (int i = 0; i < 1000; ++i)
        content += "ligne " + std::to_string(i) + "\n";
    content += std::string(40000, 'x'); // a line longer than a block is never reached
    Seen seen = upload(content, {"E"});
    EXPECT_EQ(seen.blocks.size(), 1u);
    EXPECT_TRUE(seen.endMessage.empty());
    EXPECT_EQ(seen.etat, -1) << "stopped by the host";
}

TEST_F(TableUpload, LongLineGoesAsItStandsAndShortFileLosesItsLastLineEnd)
{
    std::string longLine(kBlock + 10, 'y');
    Seen seen = upload(longLine + "\nfin\r\n", {"OK", "OK"});
    ASSERT_EQ(seen.blocks.size(), 2u);
    EXPECT_TRUE(seen.blocks[0] == longLine.substr(0, kBlock));
    EXPECT_EQ(seen.blocks[1], std::string(10, 'y') + "\nfin");
}

TEST_F(TableUpload, AFileEndingOnAFullBlockIsFollowedByAnEmptyBlock)
{
    std::string lines;
    for (int i = 0; i < 327; ++i)
        lines += std::string(98, 'L') + "\r\n";
    lines += std::string(65, 'Z') + "\r\n";
    ASSERT_EQ(lines.size(), kBlock);
    struct Case {
        const char* name;
        std::string content;
        std::string firstBlock;
    };
    const Case cases[] = {
        {"lines ending with CR LF", lines, lines.substr(0, kBlock - 2)},
        {"one line without a line end", std::string(kBlock, 'y'), std::string(kBlock, 'y')},
        {"a last line ending with LF", std::string(kBlock - 1, 'w') + "\n", std::string(kBlock - 1, 'w')},
    };
    for (const Case& c : cases) {
        Seen seen = upload(c.content, {"OK 1", "OK 2"});
        ASSERT_EQ(seen.blocks.size(), 2u) << c.name;
        EXPECT_TRUE(seen.blocks[0] == c.firstBlock) << c.name << ": " << seen.blocks[0].size() << " bytes";
        EXPECT_EQ(seen.blocks[1], "") << c.name;
        EXPECT_EQ(seen.endMessage, Bytes{'O'}) << c.name;
    }
}

TEST_F(TableUpload, UnreadableFileClosesTheConnection)
{
    bool more = true;
    exchange(
        [&] {
            peer.sendText("PRET");
        },
        [&] { zusql(peer.lib, (base / "absent.txt").c_str()); });
    peer.lib = -1;
    EXPECT_TRUE(peer.receive(&more).empty());
    EXPECT_FALSE(more);
    EXPECT_FALSE(fs::exists(work));
}

TEST_F(Transfers, AccentedPcNamesAreTheFileSystemsUtf8Names)
{
    // Names cross the boundary in windows-1252; on disk they are UTF-8.
    const std::string folder1252 = base.path.string() + "/T\xE9l\xE9" "chargements";
    const std::string down1252 = folder1252 + "/\xE9t\xE9.txt";
    const fs::path downDisk = base.path / "T\xC3\xA9l\xC3\xA9" "chargements" / "\xC3\xA9t\xC3\xA9.txt";
    exchange(
        [&] {
            EXPECT_EQ(hostPrepares((std::string{'O', 'N'} + down1252)), "OK");
            peer.block(toHost("abc"));
            peer.announce(0);
            EXPECT_EQ(peer.receiveText(), "OK");
        },
        [&] { callerDownloads(down1252, 'N', 'O'); });
    EXPECT_EQ(readFile(downDisk.string()), "abc");

    Peer p;
    std::swap(peer.lib, p.lib);
    std::swap(peer.host, p.host);
    exchange(
        [&] {
            EXPECT_EQ(peer.receive(), (Bytes{0, 50}));
            peer.receiveText();
            peer.sendText("PRET");
            EXPECT_EQ(peer.receive(), (Bytes{0, 0, 0, 3}));
            EXPECT_EQ(pcText(peer.receive()), "abc");
            peer.sendText("Fichier recu");
        },
        [&] {
            zquoi(peer.lib, 50);
            zenvoi(peer.lib, "/home/demo/up.txt");
            zficas(peer.lib, down1252.c_str(), 'O');
            char text[32768];
            EXPECT_EQ(zrecoi(peer.lib, text), 12);
        });
}
