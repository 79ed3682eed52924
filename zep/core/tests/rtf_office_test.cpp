// What the note writer produces opens in LibreOffice Writer with its formatting.

#include "zep/core/channel/rtf.h"

#include "common/shell.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

namespace zep::core {
namespace {

namespace fs = std::filesystem;

TEST(RtfInWriter, OpensWithItsFormatting)
{
    const std::string office = findOnPath({"soffice", "libreoffice"});
    if (office.empty())
        GTEST_SKIP() << "LibreOffice is not installed";
    const fs::path dir = fs::temp_directory_path() / ("zep_rtf_office_" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);

    CharFormat arial;
    arial.font = "Arial";
    arial.halfPoints = 20;
    CharFormat bold = arial, red = arial, courier;
    bold.bold = true;
    red.colour = Rgb{200, 0, 0};
    courier.font = "Courier New";
    courier.halfPoints = 28;
    courier.underline = true;
    RichText note;
    note.paragraphs = {{Alignment::Center, {{arial, "R\xC3\xA9union "}, {bold, "gras"}, {red, " rouge"}}},
                       {Alignment::Left, {{courier, "soulign\xC3\xA9"}, {arial, "\t\xCE\xA9"}}}};
    {
        std::ofstream(dir / "note.rtf", std::ios::binary) << writeRtf(note);
    }
    ASSERT_EQ(runAndWait({office, "--headless", "-env:UserInstallation=file://" + (dir / "profile").string(),
                          "--convert-to", "html", "--outdir", dir.string(), (dir / "note.rtf").string()}),
              0);
    std::ifstream in(dir / "note.html");
    std::stringstream ss;
    ss << in.rdbuf();
    const std::string html = ss.str();
    for (const char* expected : {"align=\"center\"", "R\xC3\xA9union", "<b>gras</b>", "#c80000", "<u>",
                                 "soulign\xC3\xA9", "Courier New", "\t\xCE\xA9"})
        EXPECT_NE(html.find(expected), std::string::npos) << expected << "\n" << html;
    fs::remove_all(dir);
}

} // namespace
} // namespace zep::core
