// The exports through the C boundary against a scripted host.

#include "zeplink/zeplink.h"

#include "peer.h"

#include <gtest/gtest.h>
#include <unzip.h>

#include <cstring>

using namespace zeplinktest;
namespace fs = std::filesystem;

namespace {

const Bytes kDesc = descriptionBlock({{zeplink::kTypeChar, 4, 0, 0, "NOM"},
                                      {zeplink::kTypePacked, 3, 5, 2, "MONTANT"},
                                      {zeplink::kTypeBinary, 2, 0, 0, "QTE"}});
const Bytes kRow1 = concat({toHost("A\"B "), {0x12, 0x34, 0x5D}, {0x00, 0x07}});
const Bytes kRow2 = concat({toHost("    "), {0x00, 0x15, 0x0F}, {0xFF, 0xFF}});

class Exports : public ::testing::Test {
protected:
    void SetUp() override
    {
        ::setenv("LC_ALL", "C", 1); // "." as decimal separator
        auto tab = ebcdicTable();
        auto inv = inverse(tab);
        zebcdic(tab.data(), inv.data());
        zreptmp(base.path.c_str());
        work = base / ("tmp" + std::to_string(::gettid()));
    }

    // The host's side of an extraction up to the "OK"; returns the PC's answer.
    std::string hostPrepares(const std::string& prep)
    {
        EXPECT_EQ(peer.receive(), (Bytes{0, 10}));
        EXPECT_EQ(peer.receiveText(), sql);
        params = peer.receiveText();
        peer.sendText(prep);
        return peer.receiveText();
    }
    void callerExtracts(const std::string& out, char type = '1', char zip = 'N', char header = 'O')
    {
        zquoi(peer.lib, 10);
        zenvoi(peer.lib, sql.c_str());
        zenvoi(peer.lib, (std::string{type, zip, header} + out).c_str());
        zsql(peer.lib);
    }

    TempFolder base{"exports"};
    std::string work;
    Peer peer;
    std::string sql = "SELECT NOM, MONTANT, QTE FROM CLIENTS";
    std::string params;
};

std::vector<std::string> zipEntries(const std::string& archive, std::string* firstContent = nullptr)
{
    std::vector<std::string> names;
    unzFile z = unzOpen64(archive.c_str());
    if (!z)
        return names;
    for (int r = unzGoToFirstFile(z); r == UNZ_OK; r = unzGoToNextFile(z)) {
        char name[512];
        unz_file_info64 info;
        unzGetCurrentFileInfo64(z, &info, name, sizeof name, nullptr, 0, nullptr, 0);
        names.push_back(name);
        if (firstContent && names.size() == 1) {
            EXPECT_EQ(info.compression_method, Z_DEFLATED);
            std::string content(info.uncompressed_size, '\0');
            unzOpenCurrentFile(z);
            unzReadCurrentFile(z, content.data(), unsigned(content.size()));
            unzCloseCurrentFile(z);
            *firstContent = content;
        }
    }
    unzClose(z);
    return names;
}

} // namespace

TEST_F(Exports, ExtractionWritesEachOutputType)
{
    struct Case {
        char type;
        std::string expected;
    } cases[] = {
        {'1', "\"NOM\",\"MONTANT\",\"QTE\"\r\n\"A\"\"B\",\"-123.45\",\"7\"\r\n\"\",\"1.50\",\"65535\"\r\n"},
        {'2', "A\"B -123.45    7\r\n       1.5065535\r\n"},
        {'3', "NOM\tMONTANT\tQTE\r\nA\"B\t-123.45\t7\r\n\t1.50\t65535\r\n"},
        {'4', "A\"B -123.45    7       1.5065535"},
    };
    for (const auto& c : cases) {
        Peer p;
        std::swap(peer.lib, p.lib);
        std::swap(peer.host, p.host);
        std::string out = base / (std::string("res/out") + c.type + ".txt");
        std::string closing;
        exchange(
            [&] {
                EXPECT_EQ(hostPrepares((std::string{c.type, 'O', 'N'} + out)), "OK");
                EXPECT_EQ(params, (std::string{c.type, 'N', 'O'} + out));
                peer.block(kDesc);
                peer.block(rowBlock({kRow1}));
                peer.block(rowBlock({kRow2}));
                peer.announce(0);
                EXPECT_EQ(peer.receiveText(), "OK");
                peer.sendText("Extraction terminee");
            },
            [&] {
                callerExtracts(out, c.type);
                char text[32768];
                EXPECT_EQ(zrecoi(peer.lib, text), 19);
                closing = text;
            });
        EXPECT_EQ(readFile(out), c.expected) << "type " << c.type;
        EXPECT_EQ(closing, "Extraction terminee");
        EXPECT_FALSE(fs::exists(work)) << "work folder removed";
    }
}

TEST_F(Exports, ZipLeavesOnlyTheArchiveAndReplacesOldOnes)
{
    std::string out = base / "ventes.csv";
    writeFile(out, "old");
    writeFile(base / "ventes.zip", "old archive");
    exchange(
        [&] {
            EXPECT_EQ(hostPrepares("1OO" + out), "OK");
            peer.block(kDesc);
            peer.block(rowBlock({kRow1, kRow2}));
            peer.announce(0);
            EXPECT_EQ(peer.receiveText(), "OK");
        },
        [&] { callerExtracts(out, '1', 'O', 'O'); });
    EXPECT_FALSE(fs::exists(out));
    std::string content;
    EXPECT_EQ(zipEntries(base / "ventes.zip", &content), std::vector<std::string>{"ventes.csv"});
    EXPECT_EQ(content, "\"NOM\",\"MONTANT\",\"QTE\"\r\n\"A\"\"B\",\"-123.45\",\"7\"\r\n\"\",\"1.50\",\"65535\"\r\n");
}

TEST_F(Exports, OneBytePreparationMeansNothingToExtract)
{
    bool ok = true;
    exchange(
        [&] {
            EXPECT_EQ(peer.receive(), (Bytes{0, 10}));
            peer.receive();
            peer.receive();
            peer.send({0xF0});
            peer.sendText("Aucune ligne");
        },
        [&] { callerExtracts(base / "none.csv"); });
    EXPECT_EQ(zetat(), -1) << "nothing extracted";
    char text[32768];
    EXPECT_EQ(zrecoi(peer.lib, text), 12); // the next message is the closing one: nothing was sent in between
    EXPECT_STREQ(text, "Aucune ligne");
    EXPECT_FALSE(fs::exists(base / "none.csv"));
    EXPECT_FALSE(fs::exists(work));
    (void)ok;
}

TEST_F(Exports, LostConnectionKeepsThePartialFileWithoutFinalOk)
{
    std::string out = base / "partial.csv";
    bool more = true;
    exchange(
        [&] {
            EXPECT_EQ(hostPrepares("3NN" + out), "OK");
            peer.block(kDesc);
            peer.block(rowBlock({kRow1}));
            peer.announce(1);
            Bytes half = rowBlock({kRow2});
            uint8_t len[4];
            hostlink::putBE32(len, 500); // announces more than comes
            ::send(peer.host.fd(), len, 4, 0);
            ::send(peer.host.fd(), half.data(), half.size(), 0);
            peer.hangUp();
        },
        [&] { callerExtracts(out, '3', 'N', 'N'); });
    EXPECT_EQ(readFile(out), "A\"B\t-123.45\t7\r\n");
    EXPECT_EQ(zetat(), -1);
    Bytes rest = peer.receive(&more);
    EXPECT_TRUE(rest.empty());
    EXPECT_FALSE(more) << "no final OK";
}

// Long results are formatted and written on another thread than the one that
// receives: every row arrives in order, complete or up to a lost connection.
TEST_F(Exports, LongResultsKeepEveryRowInOrder)
{
    auto tab = ebcdicTable();
    const auto cols = zeplink::parseColumns(kDesc);
    std::vector<Bytes> blocks;
    for (uint32_t b = 0, i = 0; b < 150; ++b) {
        std::vector<Bytes> rows;
        for (int r = 0; r < 250; ++r, ++i) {
            std::string digits = std::to_string(100000 + i % 100000).substr(1);
            auto d = [&](int k) { return uint8_t(digits[k] - '0'); };
            Bytes packed{uint8_t(d(0) << 4 | d(1)), uint8_t(d(2) << 4 | d(3)), uint8_t(d(4) << 4 | (i % 3 ? 0xC : 0xD))};
            rows.push_back(concat({toHost(digits.substr(1)), packed, {uint8_t(i >> 8), uint8_t(i)}}));
        }
        blocks.push_back(rowBlock(rows));
    }
    for (std::size_t sent : {blocks.size(), std::size_t(100)}) {
        Peer p;
        std::swap(peer.lib, p.lib);
        std::swap(peer.host, p.host);
        const std::string out = base / ("long" + std::to_string(sent) + ".csv");
        const bool complete = sent == blocks.size();
        std::string expected = "\"NOM\",\"MONTANT\",\"QTE\"\r\n";
        for (std::size_t b = 0; b < sent; ++b)
            expected += referenceText('1', cols, blocks[b], tab.data(), '.');
        bool more = true;
        exchange(
            [&] {
                EXPECT_EQ(hostPrepares("1ON" + out), "OK");
                peer.block(kDesc);
                for (std::size_t b = 0; b < sent; ++b)
                    peer.block(blocks[b]);
                if (!complete) {
                    peer.hangUp();
                    return;
                }
                peer.announce(0);
                EXPECT_EQ(peer.receiveText(), "OK");
            },
            [&] { callerExtracts(out); });
        EXPECT_TRUE(readFile(out) == expected) << "blocks sent: " << sent;
        if (!complete) {
            EXPECT_TRUE(peer.receive(&more).empty());
            EXPECT_FALSE(more) << "no final OK";
        }
    }
}

TEST_F(Exports, OneByteEndAnnouncementEndsTheRows)
{
    std::string out = base / "end.txt";
    exchange(
        [&] {
            EXPECT_EQ(hostPrepares("2NN" + out), "OK");
            peer.block(kDesc);
            peer.block(rowBlock({kRow1}));
            peer.send({0x00});
            EXPECT_EQ(peer.receiveText(), "OK");
        },
        [&] { callerExtracts(out, '2', 'N', 'N'); });
    EXPECT_EQ(readFile(out), "A\"B -123.45    7\r\n");
    EXPECT_EQ(zetat(), 0);
}

TEST_F(Exports, PreparationsThatAreRefused)
{
    std::string longName = base / std::string(520, 'x');
    fs::create_directories(base / "ro");
    writeFile(base / "plain", "a file where a folder should be");
    struct Case {
        const char* what;
        std::string requested, prep, answer;
    } cases[] = {
        {"name the caller did not ask for", base / "a.csv", "1NN/etc/evil", "Fichier non demand\xE9 : /etc/evil"},
        {"name over 499 bytes", longName, "1NN" + longName, "Nom de fichier trop long (499 caract\xE8res au plus)"},
        {"archive would be the output", base / "r.zip", "1NO" + (base / "r.zip"), "Le fichier " + (base / "r.zip") +
                                                                                     " a d\xE9j\xE0 l'extension .zip : choisissez un autre nom"},
        {"unknown type", base / "a.csv", "9NN" + (base / "a.csv"), "Type de sortie inconnu : 9"},
        {"folder that cannot be made", base / "plain/sub/a.csv", "1NN" + (base / "plain/sub/a.csv"),
         "Impossible de cr\xE9" "er le r\xE9pertoire " + (base / "plain/sub/")},
        {"output that cannot be deleted", base / "ro", "1NN" + (base / "ro"), "Impossible de supprimer le fichier " + (base / "ro")},
    };
    for (const auto& c : cases) {
        Peer p;
        std::swap(peer.lib, p.lib);
        std::swap(peer.host, p.host);
        exchange([&] { EXPECT_EQ(hostPrepares(c.prep), c.answer) << c.what; },
                 [&] { callerExtracts(c.requested, c.prep[0], c.prep[2], c.prep[1]); });
        EXPECT_EQ(zetat(), -1) << c.what;
    }
    EXPECT_FALSE(fs::exists("/etc/evil"));
    EXPECT_TRUE(fs::exists(base / "plain"));
}

TEST_F(Exports, SpreadsheetScriptGetsTheTabTextAndTheOutputName)
{
    TempFolder prog("prog");
    fs::create_directories(prog.path / "scripts");
    std::string script = prog / "scripts/zexcel1.sh";
    writeFile(script, "#!/bin/sh\n{ printf '%s|' \"$#\" \"$3\"; cat \"$1\"; } > \"$2\"\n");
    fs::permissions(script, fs::perms::owner_all);
    char found[16];
    EXPECT_EQ(zexcelvbs(found, sizeof found, prog.path.c_str(), "zexcel1.sh"), int(script.size()));
    EXPECT_EQ(std::string(found), script.substr(0, 15));

    for (char type : {'5', '6'}) {
        Peer p;
        std::swap(peer.lib, p.lib);
        std::swap(peer.host, p.host);
        std::string out = base / (std::string("sheet") + type + ".xlsx");
        exchange(
            [&] {
                EXPECT_EQ(hostPrepares((std::string{type, 'O', 'N'} + out)), "OK");
                peer.block(kDesc);
                peer.block(rowBlock({kRow1}));
                peer.announce(0);
                EXPECT_EQ(peer.receiveText(), "OK");
            },
            [&] { callerExtracts(out, type); });
        std::string args = type == '6' ? "3|O|" : "2||";
        EXPECT_EQ(readFile(out), args + "NOM\tMONTANT\tQTE\r\nA\"B\t-123.45\t7\r\n");
        EXPECT_FALSE(fs::exists(work));
    }

    // No rows and no header: the script is not run, nothing is produced.
    {
        Peer p;
        std::swap(peer.lib, p.lib);
        std::swap(peer.host, p.host);
        std::string out = base / "empty.xlsx";
        exchange(
            [&] {
                EXPECT_EQ(hostPrepares("5NN" + out), "OK");
                peer.block(kDesc);
                peer.announce(0);
                EXPECT_EQ(peer.receiveText(), "OK");
            },
            [&] { callerExtracts(out, '5', 'N', 'N'); });
        EXPECT_FALSE(fs::exists(out));
    }

    // A script that fails is reported instead of the final "OK".
    writeFile(script, "#!/bin/sh\nexit 3\n");
    {
        Peer p;
        std::swap(peer.lib, p.lib);
        std::swap(peer.host, p.host);
        std::string out = base / "failed.xlsx";
        exchange(
            [&] {
                EXPECT_EQ(hostPrepares("5ON" + out), "OK");
                peer.block(kDesc);
                peer.block(rowBlock({kRow1}));
                peer.announce(0);
                EXPECT_EQ(peer.receiveText(), "La conversion de failed.xlsx par zexcel1.sh a \xE9" "chou\xE9");
            },
            [&] { callerExtracts(out, '5'); });
        EXPECT_FALSE(fs::exists(work));
    }
    EXPECT_EQ(zexcelvbs(found, sizeof found, prog.path.c_str(), "absent.sh"), 0);
    EXPECT_STREQ(found, "");
}

TEST_F(Exports, BorrowedWorkFolderKeepsTheCallersFiles)
{
    // A base where no tmp folder can be made: the work folder falls back to it.
    fs::path borrowed = base.path / "user";
    fs::create_directories(borrowed);
    writeFile(borrowed / "sheet.txt", "the user's own file");
    fs::permissions(borrowed, fs::perms::owner_read | fs::perms::owner_exec | fs::perms::owner_write);
    // Make the tmp<thread> name taken by a file so it cannot be made.
    writeFile(borrowed / ("tmp" + std::to_string(::gettid())), "taken");
    char wf[4096];
    zreptmp2(wf, sizeof wf, borrowed.c_str());
    EXPECT_EQ(std::string(wf), borrowed.string());

    TempFolder prog("prog2");
    std::string script = prog / "zexcel1.sh";
    writeFile(script, "#!/bin/sh\ncp \"$1\" \"$2\"\n");
    fs::permissions(script, fs::perms::owner_all);
    zexcelvbs(nullptr, 0, prog.path.c_str(), "zexcel1.sh");
    std::string out = base / "sheet.xlsx";
    exchange(
        [&] {
            EXPECT_EQ(hostPrepares("5ON" + out), "OK");
            peer.block(kDesc);
            peer.block(rowBlock({kRow1}));
            peer.announce(0);
            EXPECT_EQ(peer.receiveText(), "OK");
        },
        [&] { callerExtracts(out, '5'); });
    EXPECT_EQ(readFile(out), "NOM\tMONTANT\tQTE\r\nA\"B\t-123.45\t7\r\n");
    EXPECT_EQ(readFile(borrowed / "sheet.txt"), "the user's own file");
    EXPECT_EQ(std::distance(fs::directory_iterator(borrowed), fs::directory_iterator()), 2);
}

TEST_F(Exports, ResultGoesOnlyToTheCallersOwnName)
{
    // Tables that do not map one to one: no host byte gives '.', and the one
    // '.' is sent as reads back as a zero. Once translated, the host's echo of
    // "data.csv" would name "data".
    auto tab = ebcdicTable();
    auto inv = inverse(tab);
    const uint8_t dot = inv['.'];
    tab[dot] = '?';
    inv['?'] = dot;
    inv['.'] = 0x00;
    tab[0x00] = 0x00;
    zebcdic(tab.data(), inv.data());
    const std::string out = base / "data.csv";
    writeFile(base / "data", "the user's own file");
    exchange(
        [&] {
            EXPECT_EQ(peer.receive(), (Bytes{0, 10}));
            peer.receive();
            Bytes asked = peer.receive();
            Bytes prep{0xF1, 0xD5, 0xD5}; // "1NN"
            prep.insert(prep.end(), asked.begin() + 3, asked.end());
            peer.send(prep);
            EXPECT_EQ(peer.receive().size(), 2u); // "OK"
            peer.block(kDesc);
            peer.block(rowBlock({kRow1}));
            peer.announce(0);
            peer.receive();
        },
        [&] { callerExtracts(out); });
    EXPECT_EQ(readFile(base / "data"), "the user's own file");
    EXPECT_TRUE(fs::exists(out));
}

TEST_F(Exports, ZeroLengthColumnsAreRefusedAndWriteNothing)
{
    const Bytes desc = descriptionBlock({{zeplink::kTypeChar, 1, 0, 0, "A"}, {zeplink::kTypePacked, 0, 5, 0, "VIDE"}});
    std::vector<Bytes> rows(30000, toHost("x"));
    std::string out = base / "empty.csv";
    exchange(
        [&] {
            EXPECT_EQ(hostPrepares("1NO" + out), "OK");
            peer.block(desc);
            peer.block(rowBlock(rows));
            peer.announce(0);
            EXPECT_EQ(peer.receiveText(), "Description des colonnes refus\xE9" "e : la colonne 2 est de longueur nulle");
        },
        [&] { callerExtracts(out); });
    EXPECT_EQ(fs::file_size(out), 0u);
}

TEST_F(Exports, WorkFolderIsNeverSharedNorTakenFromAnotherUser)
{
    // The private base lives in the runtime folder of this user.
    TempFolder runtime("runtime");
    fs::permissions(runtime.path, fs::perms(0700));
    const char* before = std::getenv("XDG_RUNTIME_DIR");
    std::string saved = before ? before : "";
    ::setenv("XDG_RUNTIME_DIR", runtime.path.c_str(), 1);
    const std::string tid = std::to_string(::gettid());

    TempFolder shared("shared");
    fs::permissions(shared.path, fs::perms(01777));
    char wf[4096];
    zreptmp2(wf, sizeof wf, shared.path.c_str());
    EXPECT_EQ(std::string(wf), (runtime.path / "zeplink" / ("tmp" + tid)).string());
    EXPECT_EQ(fs::status(runtime.path / "zeplink").permissions(), fs::perms(0700));
    EXPECT_EQ(fs::status(wf).permissions(), fs::perms(0700));

    TempFolder prog("prog3");
    std::string script = prog / "zexcel1.sh";
    writeFile(script, "#!/bin/sh\ncp \"$1\" \"$2\"\n");
    fs::permissions(script, fs::perms::owner_all);
    zexcelvbs(nullptr, 0, prog.path.c_str(), "zexcel1.sh");

    enum class Planted { Link, ForeignFolder };
    for (Planted planted : {Planted::Link, Planted::ForeignFolder}) {
        if (planted == Planted::ForeignFolder && ::geteuid() != 0)
            continue; // only root can give a folder away
        TempFolder userBase("own"), victim("victim");
        writeFile(victim.path / "sheet.txt", "the victim's file");
        fs::path work = userBase.path / ("tmp" + tid);
        if (planted == Planted::Link) {
            fs::create_symlink(victim.path, work);
        } else {
            fs::create_directories(work);
            writeFile(work / "sheet.txt", "the victim's file");
            ASSERT_EQ(::chown(work.c_str(), 65534, 65534), 0);
        }
        zreptmp2(wf, sizeof wf, userBase.path.c_str());
        EXPECT_EQ(std::string(wf), userBase.path.string()) << "refused: the base itself, borrowed";
        Peer p;
        std::swap(peer.lib, p.lib);
        std::swap(peer.host, p.host);
        std::string out = base / "sheet.xlsx";
        exchange(
            [&] {
                EXPECT_EQ(hostPrepares("5ON" + out), "OK");
                peer.block(kDesc);
                peer.block(rowBlock({kRow1}));
                peer.announce(0);
                EXPECT_EQ(peer.receiveText(), "OK");
            },
            [&] { callerExtracts(out, '5'); });
        fs::path victimFile = planted == Planted::Link ? victim.path / "sheet.txt" : work / "sheet.txt";
        EXPECT_EQ(readFile(victimFile), "the victim's file");
        EXPECT_TRUE(fs::exists(work));
        EXPECT_EQ(readFile(out), "NOM\tMONTANT\tQTE\r\nA\"B\t-123.45\t7\r\n");
    }
    if (before)
        ::setenv("XDG_RUNTIME_DIR", saved.c_str(), 1);
    else
        ::unsetenv("XDG_RUNTIME_DIR");
}

TEST_F(Exports, TextMessages)
{
    exchange(
        [&] {
            EXPECT_EQ(peer.receiveText(), "ABC");
            EXPECT_EQ(peer.receive().size(), 0u) << "a text too long goes out empty";
            peer.send({});
            peer.sendText("R\xE9ponse");
        },
        [&] {
            EXPECT_EQ(zenvoi(peer.lib, "ABC\0DEF"), 0);
            std::string huge(40000, 'x');
            EXPECT_EQ(zenvoi(peer.lib, huge.c_str()), EMSGSIZE);
            char text[32768];
            std::memset(text, 'z', sizeof text);
            EXPECT_EQ(zrecoi(peer.lib, text), 0);
            EXPECT_STREQ(text, "");
            EXPECT_EQ(zrecoi(peer.lib, text), 7);
            EXPECT_STREQ(text, "R\xE9ponse");
        });
    unsigned char flag = 0;
    zferme(peer.lib, &flag);
    EXPECT_EQ(flag, 255);
}

TEST(Session, RefusedOpenings)
{
    struct Case {
        const char* host;
        const char* port;
        std::string text;
    } cases[] = {
        {"127.0.0.1", "12ab", "Num\xE9ro de port invalide : \"12ab\""},
        {"no-such-host.invalid", "4567", "Impossible de se connecter \xE0 no-such-host.invalid sur le port 4567"},
    };
    for (const auto& c : cases) {
        std::vector<char> err(32767, 0);
        unsigned char flag = 255;
        EXPECT_EQ(zinicom(c.host, c.port, "U", "P", &flag, err.data()), -1);
        EXPECT_EQ(std::string(err.data()), c.text);
    }
}

TEST(Session, WorkFolderNamesCutToTheArea)
{
    TempFolder base("wf2");
    std::string expected = base.path.string() + "/tmp" + std::to_string(::gettid());
    char small[8];
    EXPECT_EQ(zreptmp2(small, sizeof small, base.path.c_str()), int(expected.size()));
    EXPECT_EQ(std::string(small), expected.substr(0, 7));
    EXPECT_TRUE(fs::is_directory(expected));

}
