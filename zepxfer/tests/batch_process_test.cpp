#include "program.h"

using XferBatch = xfertest::XferProgram;
namespace fs = std::filesystem;

namespace {
const std::string kHote = "[hote]\nadresse=127.0.0.1\nport=1\nuser=U\n";
}

TEST_F(XferBatch, ExitCodesAsProcessStatuses)
{
    write("prog/named.dlc", kHote + "[transfert]\nquoi=40\n");
    struct Case { std::vector<std::string> args; std::string file, text; int status; };
    const Case cases[] = {
        {{"/B"}, "", "", 0},
        {{"/b"}, "", "", 0},
        {{"/B", "a.dlc", "extra"}, "", "", 0},
        {{"-x", "a.dlc"}, "", "", 0},
        {{"/B", path("missing.dlc")}, "", "", 255},
        {{"/b", path("a.txt")}, "a.txt", kHote + "[transfert]\nquoi=10\n", 254},
        {{"/B", path("a.dlc")}, "a.dlc", kHote + "[transfert]\nquoi=40\n", 253},
        {{"/B", path("a.dlc")}, "a.dlc", kHote + "[transfert]\nquoi=\n", 253},
        {{"/B", path("a.ulc")}, "a.ulc", kHote + "[transfert]\nquoi=dix\n", 252},
        {{"/B", path("a.dlc")}, "a.dlc", kHote + "[transfert]\nquoi=10\nreqsql=\"select 1\"\n", 251},
        {{"/B", path("a.ulc")}, "a.ulc", kHote + "[transfert]\nquoi=10\nmbropt=\"X\"\n", 250},
        // A name without folder is taken from the program's folder.
        {{"/B", " named.dlc "}, "", "", 253},
        {{"/B", "\"named.dlc\""}, "", "", 253},
    };
    for (const Case& c : cases) {
        if (!c.file.empty())
            write(c.file, c.text);
        xfertest::Outcome o = run(c.args);
        EXPECT_EQ(o.status, c.status) << c.args.back() << " " << c.text << "\n" << o.err;
        if (c.status != 0) {
            EXPECT_FALSE(o.err.empty()) << "the refusal is told on standard error";
        }
    }
}

TEST_F(XferBatch, MissingLibraryEndsTheBatch)
{
    fs::remove(prog_ / "libzeplink.so");
    write("a.dlc", kHote + "[transfert]\nquoi=20\nreqsql=\"/a\"\nnficout=\"" + path("a") + "\"\n");
    xfertest::Outcome o = run({"/B", path("a.dlc")});
    EXPECT_EQ(o.status, 249);
    EXPECT_EQ(o.err, "DLL ZEPLINK introuvable\n");
    // Found depth first below the program's folder.
    fs::create_directories(prog_ / "lib" / "deep");
    std::ofstream(prog_ / "lib" / "deep" / "libzeplink.so") << "not a library";
    o = run({"/B", path("a.dlc")});
    EXPECT_EQ(o.status, 1);
    EXPECT_EQ(o.err, "Probl\xC3\xA8me chargement DLL\n") << "a failed transfer is told on standard error";
    EXPECT_EQ(o.out, "");
}
