// lib_VantaWord.so against a real headless LibreOffice, shared by every case.

#include "docbridge/docrun/export.h"
#include "docbridge/office/officeprocess.h"
#include "testkit.h"

#include "common/text.h"

#include <gtest/gtest.h>

#include <dlfcn.h>
#include <filesystem>
#include <memory>
#include <sys/wait.h>
#include <thread>
#include <chrono>
#include <unistd.h>

namespace zep::word {
namespace {

using office::testkit::Component;
using office::testkit::PrivateOffice;

class WordOffice : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        office_ = std::make_unique<PrivateOffice>("word");
        library_ = dlopen(ZEP_BIN_DIR "/interne/lib_VantaWord.so", RTLD_NOW | RTLD_LOCAL);
        ASSERT_NE(library_, nullptr) << dlerror();
        execute_ = reinterpret_cast<ExecuteXMLDocumentFn>(dlsym(library_, kExecuteXMLDocumentName));
        ASSERT_NE(execute_, nullptr);
    }
    static void TearDownTestSuite() { office_.reset(); }
    void TearDown() override { office_->closeAll(); }

    // Runs a document written in UTF-8 here, handed over in windows-1252 as docrun does.
    int run(const std::string& utf8Xml) { return execute_(utf8ToCp1252(utf8Xml).c_str()); }
    std::string file(const std::string& name) { return office_->folder() + "/" + name; }

    static std::unique_ptr<PrivateOffice> office_;
    static void* library_;
    static ExecuteXMLDocumentFn execute_;
};

std::unique_ptr<PrivateOffice> WordOffice::office_;
void* WordOffice::library_ = nullptr;
ExecuteXMLDocumentFn WordOffice::execute_ = nullptr;

// The document the terminal writes for a WOR object.
std::string terminalDocument(const std::string& templatePath,
                             const std::vector<std::pair<std::string, std::string>>& variables)
{
    std::string xml = "<?xml version = \"1.0\" encoding = \"ISO-8859-1\"?><Word Visible=\"True\">"
                      "<?NewDocument Template=\"" + templatePath + "\"?>";
    for (const auto& [name, value] : variables)
        xml += "<Variable Name=\"" + name + "\">" + value + "</Variable>";
    return xml + "</Word>";
}

TEST_F(WordOffice, TerminalDocumentFillsTheTemplateAndAddsUnknownVariables)
{
    struct Case {
        const char* name;
        const char* filter;
    } cases[] = {
        {"modèle lettre.ott", office::testkit::kWriterTemplate},
        {"modèle Word.docx", office::testkit::kWordDocument}, // DOCVARIABLE fields
    };
    for (const Case& c : cases) {
        std::string tpl = file(c.name);
        office_->makeWriterFile(tpl, {{"Nom", "?"}, {"Code", "avant"}, {"Ville", "?"}}, c.filter);
        auto before = office_->documents();
        ASSERT_EQ(run(terminalDocument(tpl, {{"Nom", "Dupont & fils"},
                                              {"Ville", "Orléans"},
                                              {"Code", ""},
                                              {"Inconnue", "ajoutée"}})),
                  0)
            << c.name;
        Component doc = office_->newDocument(before);
        ASSERT_TRUE(doc.is()) << c.name;
        EXPECT_EQ(office::testkit::documentUrl(doc), "") << c.name << ": a new untitled document";
        std::map<std::string, std::string> expected{
            {"Nom", "Dupont & fils"}, {"Ville", "Orléans"}, {"Code", ""}, {"Inconnue", "ajoutée"}};
        EXPECT_EQ(office::testkit::userFields(doc), expected) << c.name;
        EXPECT_EQ(office::testkit::bodyText(doc), "[Nom=Dupont & fils][Code=][Ville=Orléans]")
            << c.name << ": the fields show the new values";
        office_->closeAll();
    }
    EXPECT_TRUE(office::officeListening(office_->settings())) << "the word processor stays open";
}

TEST_F(WordOffice, FailuresReturnMinusOneAndKeepWhatWasDone)
{
    std::string tpl = file("simple.ott");
    office_->makeWriterFile(tpl, {{"A", "0"}});
    struct Case {
        const char* what;
        std::string xml;
        bool makesDocument;
    } cases[] = {
        {"variable before any document", "<Word><Variable Name=\"A\">1</Variable></Word>", false},
        {"missing template", terminalDocument(file("absent.ott"), {{"A", "1"}}), false},
        {"document instruction before any document", "<Word><?SaveDocument ?></Word>", false},
        {"syntax error after a variable",
         "<Word><?NewDocument Template=\"" + tpl + "\"?><Variable Name=\"A\">1</Variable><B></Word>", true},
        {"variable without a name", "<Word><?NewDocument Template=\"" + tpl + "\"?><Variable>1</Variable></Word>",
         true},
    };
    for (const Case& c : cases) {
        auto before = office_->documents();
        EXPECT_EQ(run(c.xml), -1) << c.what;
        Component doc = office_->newDocument(before);
        EXPECT_EQ(doc.is(), c.makesDocument) << c.what;
        if (doc.is() && std::string(c.what).starts_with("syntax")) {
            EXPECT_EQ(office::testkit::userFields(doc).at("A"), "1") << "what was done stays done";
        }
        office_->closeAll();
    }
}

TEST_F(WordOffice, CloseDocumentSavesUnlessTold)
{
    struct Case {
        const char* closing;
        const char* expected;
    } cases[] = {
        {"<?CloseDocument ?>", "neuf"},
        {"<?closedocument SaveChanges=\"NO\"?>", "ancien"},
    };
    for (const Case& c : cases) {
        std::string path = file("lettre.odt");
        office_->makeWriterFile(path, {{"Nom", "ancien"}}, office::testkit::kWriterDocument);
        auto before = office_->documents();
        ASSERT_EQ(run("<Word><?OpenDocument Name=\"" + path + "\"?><Variable Name=\"Nom\">neuf</Variable>" +
                      c.closing + "</Word>"),
                  0)
            << c.closing;
        EXPECT_FALSE(office_->newDocument(before).is()) << "closed: " << c.closing;
        Component reread = office_->load(path);
        EXPECT_EQ(office::testkit::userFields(reread).at("Nom"), c.expected) << c.closing;
        office_->closeAll();
    }
}

TEST_F(WordOffice, SavedDocumentAndBlankDocument)
{
    std::string path = file("lu.odt");
    office_->makeWriterFile(path, {{"X", "1"}}, office::testkit::kWriterDocument);
    auto before = office_->documents();
    ASSERT_EQ(run("<word><?opendocument name=\"" + path + "\"?><variable NAME=\"X\">2</variable>"
                  "<?savedocument?></word>"),
              0)
        << "names in any letter case";
    Component doc = office_->newDocument(before);
    ASSERT_TRUE(doc.is()) << "left open after saving";
    EXPECT_FALSE(office::testkit::isModified(doc));
    office_->closeAll();
    EXPECT_EQ(office::testkit::userFields(office_->load(path)).at("X"), "2");
    office_->closeAll();

    before = office_->documents();
    ASSERT_EQ(run("<Word><?NewDocument ?><Variable Name=\"Seule\">v</Variable></Word>"), 0)
        << "no template: a blank document";
    doc = office_->newDocument(before);
    ASSERT_TRUE(doc.is());
    EXPECT_EQ(office::testkit::userFields(doc).at("Seule"), "v");
    office_->closeAll();

    before = office_->documents();
    ASSERT_EQ(run("<?NewDocument ?><Word><Variable Name=\"Avant\">w</Variable></Word>"), 0)
        << "an instruction before the root element connects as well";
    doc = office_->newDocument(before);
    ASSERT_TRUE(doc.is());
    EXPECT_EQ(office::testkit::userFields(doc).at("Avant"), "w");
}

TEST_F(WordOffice, VisibleAttributeIsReadTooLateAndVisibleElementHides)
{
    struct Case {
        const char* xml;
        bool visible;
    } cases[] = {
        {"<Word Visible=\"false\"><?NewDocument ?></Word>", true},
        {"<Word><?NewDocument ?><Visible>FALSE</Visible></Word>", false},
        {"<Word><Visible>false</Visible><?NewDocument ?><visible>oui</visible></Word>", true},
    };
    for (const Case& c : cases) {
        auto before = office_->documents();
        ASSERT_EQ(run(c.xml), 0) << c.xml;
        Component doc = office_->newDocument(before);
        ASSERT_TRUE(doc.is()) << c.xml;
        EXPECT_EQ(office::testkit::isVisible(doc), c.visible) << c.xml;
        office_->closeAll();
    }
}

TEST_F(WordOffice, SavingADocumentWithoutFileNeedsTheUsersAnswer)
{
    // The office asks where to save; a headless office answers Cancel.
    auto before = office_->documents();
    EXPECT_EQ(run("<Word><?NewDocument ?><Variable Name=\"A\">1</Variable><?SaveDocument ?></Word>"), -1);
    Component doc = office_->newDocument(before);
    ASSERT_TRUE(doc.is()) << "the document stays open";
    EXPECT_TRUE(office::testkit::isModified(doc)) << "and unsaved";
}

TEST_F(WordOffice, ReachesTheOfficeAlreadyRunningOnItsProfile)
{
    // As with a user's LibreOffice that is open without listening: the start
    // request is handed to it, and it listens on the new pipe.
    std::string otherPipe = office_->settings().pipeName + "_autre";
    setenv("ZEP_OFFICE_PIPE", otherPipe.c_str(), 1);
    auto before = office_->documents();
    int rc = run("<Word><?NewDocument ?><Variable Name=\"V\">1</Variable></Word>");
    setenv("ZEP_OFFICE_PIPE", office_->settings().pipeName.c_str(), 1);
    ASSERT_EQ(rc, 0);
    Component doc = office_->newDocument(before);
    ASSERT_TRUE(doc.is()) << "the document is in the office already running";
    EXPECT_EQ(office::testkit::userFields(doc).at("V"), "1");
}

TEST(WordColdStart, StartsLibreOfficeWhenNoneListens)
{
    std::string root = (std::filesystem::temp_directory_path() / "zep-wordcold-XXXXXX").string();
    ASSERT_NE(mkdtemp(root.data()), nullptr);
    office::Settings s;
    s.pipeName = "zep_test_wordcold_" + std::to_string(getpid());
    s.profileDir = root + "/profile";
    s.headless = true;
    setenv("ZEP_OFFICE_PIPE", s.pipeName.c_str(), 1);
    setenv("ZEP_OFFICE_PROFILE", s.profileDir.c_str(), 1);
    setenv("ZEP_OFFICE_HEADLESS", "1", 1);
    ASSERT_FALSE(office::officeListening(s));

    void* library = dlopen(ZEP_BIN_DIR "/interne/lib_VantaWord.so", RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(library, nullptr);
    auto execute = reinterpret_cast<ExecuteXMLDocumentFn>(dlsym(library, kExecuteXMLDocumentName));
    EXPECT_EQ(execute("<Word><?NewDocument ?><Variable Name=\"V\">1</Variable></Word>"), 0);
    EXPECT_TRUE(office::officeListening(s)) << "the office stays after the call";

    EXPECT_TRUE(office::stopOffice(s));
    // The office was started by the library: it is a child of this process.
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    pid_t r = 0;
    while ((r = waitpid(-1, nullptr, WNOHANG)) >= 0 && std::chrono::steady_clock::now() < deadline)
        if (r == 0)
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_LT(r, 0) << "the office process ended";
    std::error_code ec;
    std::filesystem::remove_all(root, ec);
}

} // namespace
} // namespace zep::word
