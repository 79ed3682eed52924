// The registration against the real desktop tools (shared-mime-info, desktop-file-utils,
// xdg-utils, GIO), each test on a private XDG data and config folder.

#include "fixture.h"

#include "utilities/assocreg/templates.h"

namespace assoctest {
namespace {

using zep::assocreg::kFileTypes;

struct Sample {
    const char* file;
    const char* mime;
    const char* program;
};
const Sample kSamples[] = {
    {"poste.zep", "application/x-zep", "zep"},         {"POSTE2.ZEP", "application/x-zep", "zep"},
    {"ventes.dlc", "application/x-zep-dlc", "zepxfer"}, {"VENTES2.DLC", "application/x-zep-dlc", "zepxfer"},
    {"stock.ulc", "application/x-zep-ulc", "zepxfer"},  {"STOCK2.ULC", "application/x-zep-ulc", "zepxfer"},
};

class Registration : public PrivateDesktop {};

TEST_F(Registration, FileTypesAndDefaultsAreKnownToTheDesktop)
{
    fs::path prog = makeProgramFolder("Zep prog");
    std::string failure;
    ASSERT_TRUE(registerFolder(prog, &failure)) << failure;

    fs::path docs = root_ / "docs";
    for (const Sample& s : kSamples) {
        write(docs / s.file, "[hote]\nadresse=127.0.0.1\n");
        // GNOME and its kin ask GIO; a plain desktop asks the mimetype tool.
        for (const char* desktop : {"XDG_CURRENT_DESKTOP=GNOME", "XDG_CURRENT_DESKTOP="})
            EXPECT_EQ(output({"env", desktop, "xdg-mime", "query", "filetype", (docs / s.file).string()}), s.mime)
                << s.file << " " << desktop;
    }
    for (const auto& t : kFileTypes)
        EXPECT_EQ(output({"xdg-mime", "query", "default", std::string(t.mime)}), t.desktopId) << t.mime;

    for (const char* entry : {"zep.desktop", "zepxfer.desktop"}) {
        int status = -1;
        std::string said = output({"desktop-file-validate", (data_ / "applications" / entry).string()}, &status);
        EXPECT_EQ(status, 0) << entry << ": " << said;
        EXPECT_EQ(said.find("error"), std::string::npos) << entry << ": " << said;
    }
    for (const char* icon : {"48x48/apps/zep.png", "48x48/apps/zepxfer.png", "128x128/mimetypes/application-x-zep.png",
                             "48x48/mimetypes/application-x-zep-dlc.png", "48x48/mimetypes/application-x-zep-ulc.png"})
        EXPECT_EQ(read(data_ / "icons/hicolor" / icon).substr(1, 3), "PNG") << icon;
    EXPECT_NE(read(data_ / "mime/application/x-zep.xml").find("Configuration ZEP"), std::string::npos);
}

// A double-click: GIO finds the type, its default entry, expands Exec and starts the
// program with the file, whatever the program folder is called.
TEST_F(Registration, OpeningAFileStartsItsProgramWithIt)
{
    const char* folders[] = {"Zep prog", "l'été \"5250\" $HOME `id` a\\b;c&d"};
    int n = 0;
    for (const char* name : folders) {
        fs::path prog = makeProgramFolder(name);
        std::string failure;
        ASSERT_TRUE(registerFolder(prog, &failure)) << name << ": " << failure;
        for (const Sample& s : kSamples) {
            fs::path doc = root_ / ("docs " + std::to_string(n++)) / s.file;
            write(doc, "[hote]\n");
            int status = -1;
            std::string said = output({"gio", "open", doc.string()}, &status);
            ASSERT_EQ(status, 0) << said;
            EXPECT_EQ(waitLaunch(s.program), (Launch{(prog / s.program).string(), doc.string()}))
                << name << " " << s.file;
        }
        // The entry started as a launcher that reads Exec itself would.
        fs::path doc = root_ / "avec blanc" / "x.zep";
        write(doc, "[hote]\n");
        output({"gio", "launch", (data_ / "applications/zep.desktop").string(), doc.string()});
        EXPECT_EQ(waitLaunch("zep"), (Launch{(prog / "zep").string(), doc.string()})) << name;
    }
}

TEST_F(Registration, RegisteringAgainKeepsOneDefaultAndTheUsersOtherChoices)
{
    write(config_ / "mimeapps.list", "[Default Applications]\ntext/plain=gedit.desktop\n");
    fs::path first = makeProgramFolder("first");
    fs::path second = makeProgramFolder("second");
    ASSERT_TRUE(registerFolder(first));
    ASSERT_TRUE(registerFolder(second));
    std::string list = read(config_ / "mimeapps.list");
    EXPECT_NE(list.find("text/plain=gedit.desktop"), std::string::npos) << list;
    EXPECT_EQ(list.find("application/x-zep="), list.rfind("application/x-zep=")) << list;
    EXPECT_NE(read(data_ / "applications/zep.desktop").find("Exec=" + (second / "zep").string() + " %f"),
              std::string::npos);
}

TEST_F(Registration, AFailureNamesItsStepAndItsCause)
{
    struct Case {
        const char* name;
        std::function<void(fs::path& prog)> arrange;
        const char* step;
        const char* detail;
    };
    const char* realPath = std::getenv("PATH");
    const std::string path = realPath ? realPath : "/usr/bin:/bin";
    const Case cases[] = {
        {"program missing", [](fs::path& prog) { fs::remove(prog / "zepxfer"); },
         "Programmes zep et zepxfer", "Programme introuvable : "},
        {"data folder is a file", [&](fs::path&) { write(data_, "x"); },
         "Types de fichiers .zep, .dlc et .ulc", "Écriture impossible de "},
        {"entry path taken by a folder", [&](fs::path&) { fs::create_directories(data_ / "applications/zep.desktop"); },
         "Entrées zep.desktop et zepxfer.desktop", "Écriture impossible de "},
        {"tool missing", [&](fs::path&) { fs::create_directories(root_ / "empty"); setenv("PATH", (root_ / "empty").c_str(), 1); },
         "Base des types de fichiers", "Programme update-mime-database introuvable : installez le paquet shared-mime-info."},
        {"tool fails",
         [&](fs::path&) {
             write(root_ / "bin/update-desktop-database", "#!/bin/sh\necho 'cache illisible' >&2\nexit 3\n");
             fs::permissions(root_ / "bin/update-desktop-database", fs::perms::owner_all);
             setenv("PATH", ((root_ / "bin").string() + ":" + path).c_str(), 1);
         },
         "Base des applications", "update-desktop-database a échoué (code 3) : cache illisible"},
        {"defaults not written", [&](fs::path&) { write(config_, "x"); },
         "Programmes par défaut", "Le programme par défaut des fichiers .zep n'a pas été enregistré dans "},
    };
    for (const Case& c : cases) {
        fs::remove_all(root_);
        fs::create_directories(root_);
        setenv("PATH", path.c_str(), 1);
        fs::path prog = makeProgramFolder("prog");
        c.arrange(prog);
        std::string failure;
        EXPECT_FALSE(registerFolder(prog, &failure)) << c.name;
        EXPECT_EQ(failure.rfind(std::string(c.step) + " | " + c.detail, 0), 0u) << c.name << ": " << failure;
        // No temporary file is left behind.
        if (fs::is_directory(data_)) {
            for (const auto& e : fs::recursive_directory_iterator(data_)) {
                const std::string name = e.path().filename().string();
                for (const char* kind : {".desktop.", ".xml.", ".png."})
                    EXPECT_EQ(name.find(kind), std::string::npos) << c.name << ": " << e.path();
            }
        }
    }
    setenv("PATH", path.c_str(), 1);
}

} // namespace
} // namespace assoctest
