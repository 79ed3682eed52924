// The package's files for every user (what assocreg_export writes below /usr/share)
// against the real desktop tools: types known, zep and zepxfer the openers of their
// files, found on the PATH, zep in the applications menu.

#include "fixture.h"

#include "utilities/assocreg/datafiles.h"
#include "utilities/assocreg/templates.h"

namespace assoctest {
namespace {

class SystemFiles : public PrivateDesktop {
protected:
    void SetUp() override
    {
        PrivateDesktop::SetUp();
        share_ = root_ / "usr/share";
        setenv("XDG_DATA_DIRS", (share_.string() + ":" + (root_ / "system").string()).c_str(), 1);
        const char* path = std::getenv("PATH");
        path_ = path ? path : "/usr/bin:/bin";
    }
    void TearDown() override
    {
        setenv("PATH", path_.c_str(), 1);
        PrivateDesktop::TearDown();
    }
    fs::path share_;
    std::string path_;
};

TEST_F(SystemFiles, TypesOpenersAndMenuForEveryUser)
{
    ASSERT_EQ(zep::assocreg::writeSystemFiles(share_.string()), "");
    // What the triggers of shared-mime-info and desktop-file-utils run after an install.
    int status = -1;
    std::string said = output({"update-mime-database", (share_ / "mime").string()}, &status);
    ASSERT_EQ(status, 0) << said;
    said = output({"update-desktop-database", (share_ / "applications").string()}, &status);
    ASSERT_EQ(status, 0) << said;

    struct Entry {
        const char* file;
        bool inMenu;
    };
    for (const Entry& e : {Entry{"zep.desktop", true}, Entry{"zepxfer.desktop", false}}) {
        said = output({"desktop-file-validate", (share_ / "applications" / e.file).string()}, &status);
        EXPECT_EQ(status, 0) << e.file << ": " << said;
        const std::string text = read(share_ / "applications" / e.file);
        EXPECT_EQ(text.find("NoDisplay=true") == std::string::npos, e.inMenu) << text;
        EXPECT_EQ(text.find("Categories=") != std::string::npos, e.inMenu) << text;
    }
    for (const auto& t : zep::assocreg::kFileTypes)
        EXPECT_EQ(output({"xdg-mime", "query", "default", std::string(t.mime)}), t.desktopId) << t.mime;
    EXPECT_EQ(read(share_ / "icons/hicolor/128x128/apps/zep.png").substr(1, 3), "PNG");

    // A double-click starts the program of the PATH with the file.
    fs::path bin = makeProgramFolder("bin");
    setenv("PATH", (bin.string() + ":" + path_).c_str(), 1);
    struct Sample {
        const char* file;
        const char* program;
    };
    for (const Sample& s : {Sample{"poste.zep", "zep"}, Sample{"VENTES.DLC", "zepxfer"}, Sample{"stock.ulc", "zepxfer"}}) {
        fs::path doc = root_ / "docs" / s.file;
        write(doc, "[hote]\n");
        EXPECT_EQ(output({"xdg-mime", "query", "filetype", doc.string()}).rfind("application/x-zep", 0), 0u) << s.file;
        said = output({"gio", "open", doc.string()}, &status);
        ASSERT_EQ(status, 0) << said;
        EXPECT_EQ(waitLaunch(s.program), (Launch{(bin / s.program).string(), doc.string()})) << s.file;
    }
}

} // namespace
} // namespace assoctest
