#include "fixture.h"

#include "zepxfer/batch.h"
#include "zepxfer/binding.h"
#include "zepxfer/password.h"

#include "common/inifile.h"
#include "common/secret.h"

using namespace zepxfer;
using XferFiles = xfertest::XferScratch;
namespace fs = std::filesystem;

namespace {
const std::string kHote = "[hote]\nadresse=as400\nport=8889\nuser=QUSER\n";
}

TEST_F(XferFiles, BatchRefusals)
{
    struct Case { const char* name; std::string text; int code; };
    const Case cases[] = {
        {"a.txt", kHote + "[transfert]\nquoi=10\n", kExitBadExtension},
        {"a.dlc", kHote + "[transfert]\nquoi=abc\n", kExitQuoiNotNumber},
        {"a.dlc", kHote + "[transfert]\nquoi=40\n", kExitBadQuoi},
        {"a.ulc", kHote + "[transfert]\n", kExitBadQuoi},
        {"a.dlc", kHote + "[transfert]\nquoi=10\nreqsql=\"select 1\"\nnficout=\"/tmp/o\"\n", kExitBadOutputType},
        {"a.dlc", kHote + "[transfert]\nquoi=10\ntypout=6\n", kExitBadOutputType},
        {"a.dlc", kHote + "[transfert]\nquoi=10\ntypout=12\n", kExitBadOutputType},
        {"a.ulc", kHote + "[transfert]\nquoi=10\nbib=\"L\"\nfichier=\"F\"\nmembre=\"M\"\nmbropt=\"MERGE\"\n",
         kExitBadValue},
        {"a.ulc", kHote + "[transfert]\nquoi=10\nbib=\"ABCDEFGHIJK\"\nfichier=\"F\"\nmembre=\"M\"\nmbropt=\"ADD\"\n",
         kExitBadValue},
    };
    for (const Case& c : cases) {
        BatchJob job = prepareBatch(write(c.name, c.text));
        EXPECT_EQ(job.exitCode, c.code) << c.text;
        EXPECT_FALSE(job.error.empty());
    }
    EXPECT_EQ(prepareBatch(path("missing.dlc")).exitCode, kExitNotFound);
    EXPECT_EQ(prepareBatch(dir_.string()).exitCode, kExitNotFound) << "a folder is not a configuration";
}

TEST_F(XferFiles, BatchRecordsOfTheSixKinds)
{
    std::string mop = protectPassword("PW");
    std::string hote = kHote + "mop=" + mop + "\n";
    struct Case {
        const char* name;
        std::string transfert;
        Kind kind;
        std::string hostObject, pcFile, library, saveFile;
        char type, first, second;
    };
    const Case cases[] = {
        {"s.dlc", "quoi=10\nreqsql=\"select \"\"A\"\" from t\"\ntypout=3\nnficout =\"/tmp/o.txt\"\nzipper=o\nentete=N\n",
         Kind::SqlDownload, "select \"A\" from t", "/tmp/o.txt", "", "", '3', 'O', 'N'},
        {"i.dlc", "quoi=20\nreqsql=\"/home/a.txt\"\nnficout=\"/tmp/a.txt\"\nzipper=N\nentete=o\n", Kind::IfsDownload,
         "/home/a.txt", "/tmp/a.txt", "", "", 0, 'N', 'O'},
        {"v.dlc", "quoi=30\nbib=\" QGPL \"\nsavf=\"SAVE1\"\nnficout=\"/tmp/s.savf\"\nzipper=O\n", Kind::SavfDownload,
         "/qsys.lib/QGPL.lib/SAVE1.file", "/tmp/s.savf", "QGPL", "SAVE1", 0, 'O', 'N'},
        {"t.ulc",
         "quoi=10\nnficout=\"/tmp/in.txt\"\ntypfic=\"EXCEL\"\nbib=\"MYLIB\"\nfichier=\"CLIENTS\"\nmembre=\"*FIRST\"\n"
         "mbropt=\"REPLACE\"\n",
         Kind::TableUpload, "*FIRST    ", "/tmp/in.txt", "MYLIB     ", "CLIENTS   ", 0, 'O', '0'},
        {"f.ulc", "quoi=20\nreqsql=\"dir/b.txt\"\nnficout=\"/tmp/b.txt\"\nentete=\"o\"\n", Kind::IfsUpload, "dir/b.txt",
         "/tmp/b.txt", "", "", 0, 'N', 'O'},
        {"u.ulc", "quoi=30\nbib=\"L\"\nsavf=\"S\"\nnficout=\"/tmp/s\"\n", Kind::SavfUpload, "/qsys.lib/L.lib/S.file",
         "/tmp/s", "L", "S", 0, 'N', 'N'},
    };
    for (const Case& c : cases) {
        BatchJob job = prepareBatch(write(c.name, hote + "[transfert]\n" + c.transfert));
        ASSERT_EQ(job.exitCode, kExitOk) << c.name << ": " << job.error;
        const TransferRecord& r = job.record;
        EXPECT_EQ(job.kind, c.kind) << c.name;
        EXPECT_EQ(r.host, "as400");
        EXPECT_EQ(r.port, "8889");
        EXPECT_EQ(r.user, "QUSER");
        EXPECT_EQ(r.password, "PW") << c.name;
        EXPECT_EQ(r.hostObject, c.hostObject) << c.name;
        EXPECT_EQ(r.pcFile, c.pcFile) << c.name;
        EXPECT_EQ(r.library, c.library) << c.name;
        EXPECT_EQ(r.saveFile, c.saveFile) << c.name;
        EXPECT_EQ(r.typeLetter, c.type) << c.name;
        EXPECT_EQ(r.firstLetter, c.first) << c.name;
        EXPECT_EQ(r.secondLetter, c.second) << c.name;
    }
}

TEST_F(XferFiles, TransfersRefuseALibraryThatDoesNotLoadOrLacksAnExport)
{
    // A library without our exports: the zlib of the system.
    std::string foreign;
    for (const char* p : {"/lib/x86_64-linux-gnu/libz.so.1", "/usr/lib/x86_64-linux-gnu/libz.so.1"})
        if (fs::exists(p))
            foreign = p;
    write("libzeplink.so", "not a library");
    struct Case { std::string library; std::string text; };
    std::vector<Case> cases = {
        {path("libzeplink.so"), "Probl\xE8me chargement DLL"},
        {path("none.so"), "Probl\xE8me chargement DLL"},
    };
    if (!foreign.empty())
        cases.push_back({foreign, "Probl\xE8me chargement DLL : fonction zenvoi absente de libzeplink.so"});
    TransferRecord r;
    r.pcFile = write("in.txt", "a\tb\n");
    for (const Case& c : cases) {
        for (Kind kind : {Kind::SqlDownload, Kind::IfsDownload, Kind::TableUpload, Kind::IfsUpload}) {
            ResultArea result;
            result.fill('x');
            EXPECT_EQ(runTransfer(kind, Context{dir_.string(), c.library}, r, result), -1);
            EXPECT_EQ(outcomeText(result), c.text) << c.library;
            EXPECT_EQ(result.back(), 0);
        }
    }
}

TEST_F(XferFiles, LibraryFoundDepthFirst)
{
    EXPECT_EQ(findLibrary(dir_.string()), "");
    fs::create_directories(dir_ / "a" / "b");
    write("a/b/libzeplink.so", "");
    EXPECT_EQ(findLibrary(dir_.string()), path("a/b/libzeplink.so"));
}
