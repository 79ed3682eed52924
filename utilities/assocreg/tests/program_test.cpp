// The built registrar run as a user would: a copy beside zep and zepxfer in a folder
// whose name has a blank, on Qt's offscreen platform.

#include "fixture.h"

#include <cstdlib>

namespace assoctest {
namespace {

class Program : public PrivateDesktop {};

TEST_F(Program, RegistersThenRemovesItsOwnCopy)
{
    fs::path prog = makeProgramFolder("Mes programmes Zep");
    fs::copy_file(fs::path(ZEP_BIN_DIR) / "assocreg", prog / "assocreg");
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    int status = -1;
    std::string said = output({(prog / "assocreg").string()}, &status);
    EXPECT_EQ(status, 0) << said;
    EXPECT_FALSE(fs::exists(prog / "assocreg"));
    EXPECT_TRUE(fs::exists(prog / "zep"));

    fs::path doc = root_ / "docs" / "ventes.DLC";
    write(doc, "[hote]\n");
    said = output({"gio", "open", doc.string()}, &status);
    EXPECT_EQ(status, 0) << said;
    EXPECT_EQ(waitLaunch("zepxfer"), (Launch{(prog / "zepxfer").string(), doc.string()}));
}

} // namespace
} // namespace assoctest
