#include "hostlink/tlsconfig.h"

#include "common/inifile.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sys/stat.h>

using namespace hostlink;
namespace fs = std::filesystem;

namespace {

const std::string kPin = "0123456789ABCDEF0123456789ABCDEF0123456789ABCDEF0123456789ABCDEF";
const std::string kPinColons =
    "01:23:45:67:89:ab:cd:ef:01:23:45:67:89:ab:cd:ef:01:23:45:67:89:ab:cd:ef:01:23:45:67:89:ab:cd:ef";
const std::string kOtherPin = std::string(64, 'F');

} // namespace

// tls.ini decides; a file (profile, configuration, the library's caller) may
// only make the link stricter.
TEST(TlsSettings, ChoicePerHost)
{
    const std::string ini = "[demo.example:4000]\ntls=O\nempreinte=" + kPinColons
                            + "\n[demo.example]\ntls=O\n"
                              "[clair.example]\ntls=N\nempreinte=" + kPin + "\n"
                              "[epingle.example]\nempreinte=" + kPin + "\n"
                              "[faux.example]\ntls=oui\n"
                              "[court.example]\nempreinte=0123\n"
                              "[jumeau.example]\nempreinte=" + kPin + "\n"
                              "[jumeau.example:4000]\nempreinte=" + kOtherPin + "\n"
                              "[127.0.0.1:4000]\ntls=O\n"
                              "[localhost:7000]\ntls=O\n";
    zep::IniDocument settings(ini);
    const std::optional<std::string> none;
    struct Case {
        const char* what;
        std::string host, port;
        TlsKeys own;
        bool on, pinned;
        std::string pin, error;
        bool authority = false;
    } cases[] = {
        {"host and port", "demo.example", "4000", {}, true, true, kPin, ""},
        {"sections match without case", "DEMO.example", "4000", {}, true, true, kPin, ""},
        {"host for every other port", "demo.example", "5000", {}, true, false, "", ""},
        {"host not listed", "ailleurs.example", "4000", {}, false, false, "", ""},
        {"tls=N wins over a fingerprint", "clair.example", "4000", {}, false, true, kPin, ""},
        {"a fingerprint alone asks for TLS", "epingle.example", "4000", {}, true, true, kPin, ""},
        {"an entry for the address covers the name", "localhost", "4000", {}, true, false, "", ""},
        {"an entry for the name covers the address", "127.0.0.1", "7000", {}, true, false, "", ""},
        {"the file's tls=N against tls.ini's tls=O", "demo.example", "4000", {std::string("N"), none}, false, false, "",
         "tls.ini exige TLS"},
        {"the file's tls=N against an address entry", "localhost", "4000", {std::string("N"), none}, false, false, "",
         "tls.ini exige TLS"},
        {"the file's other fingerprint", "demo.example", "4000", {none, kOtherPin}, false, false, "",
         "une autre empreinte"},
        {"the file's same fingerprint", "demo.example", "4000", {none, kPinColons}, true, true, kPin, ""},
        {"an empty fingerprint changes nothing", "demo.example", "4000", {none, std::string("")}, true, true, kPin, ""},
        {"the file turns TLS on", "ailleurs.example", "1", {std::string(" o "), none}, true, false, "", ""},
        {"the file's tls=N where tls.ini says nothing", "ailleurs.example", "1", {std::string("N"), none}, false, false,
         "", ""},
        {"the file pins a host tls.ini does not name", "ailleurs.example", "1", {none, kPin}, true, true, kPin, ""},
        {"the file's pin comes on top of the authorities", "demo.example", "5000", {none, kOtherPin}, true, true,
         kOtherPin, "", true},
        {"tls neither O nor N", "faux.example", "4000", {}, false, false, "", "tls=oui (O ou N attendu)"},
        {"short fingerprint", "court.example", "4000", {}, false, false, "", "64 chiffres"},
        {"two fingerprints for one host", "jumeau.example", "4000", {}, false, false, "", "deux empreintes"},
        {"not hexadecimal", "x", "1", {none, std::string(63, '0') + "G"}, false, false, "", "64 chiffres"},
        {"too long", "x", "1", {none, kPin + "00"}, false, false, "", "64 chiffres"},
    };
    for (const auto& c : cases) {
        TlsChoice out;
        std::string error;
        bool ok = chooseTls(settings, c.host, c.port, c.own, out, error);
        if (!c.error.empty()) {
            EXPECT_FALSE(ok) << c.what;
            EXPECT_NE(error.find(c.error), std::string::npos) << c.what << ": " << error;
            continue;
        }
        ASSERT_TRUE(ok) << c.what << ": " << error;
        EXPECT_EQ(out.on, c.on) << c.what;
        EXPECT_EQ(out.pinned, c.pinned) << c.what;
        EXPECT_EQ(out.authority, c.authority) << c.what;
        if (c.pinned) {
            EXPECT_EQ(fingerprintText(out.pin), fingerprintText(*parseFingerprint(c.pin))) << c.what;
        }
    }
}

// Whoever may write tls.ini chooses which host is trusted.
TEST(TlsSettings, FileOthersMayWriteIsRefused)
{
    fs::path home = fs::temp_directory_path() / ("zep-tlsini-" + std::to_string(::getpid()));
    fs::create_directories(home / "zep");
    const char* old = std::getenv("XDG_CONFIG_HOME");
    std::string saved = old ? old : "";
    ::setenv("XDG_CONFIG_HOME", home.c_str(), 1);
    const fs::path file = home / "zep" / "tls.ini";
    std::ofstream(file) << "[demo.example]\ntls=O\n";

    struct Case {
        mode_t mode;
        bool accepted;
    } cases[] = {{0600, true}, {0644, true}, {0620, false}, {0602, false}};
    for (const auto& c : cases) {
        ::chmod(file.c_str(), c.mode);
        TlsChoice out;
        std::string error;
        EXPECT_EQ(chooseTls("demo.example", "4000", {}, out, error), c.accepted) << std::oct << c.mode;
        if (c.accepted) {
            EXPECT_TRUE(out.on);
        } else {
            EXPECT_NE(error.find("R\xE9glages TLS refus\xE9s"), std::string::npos) << error;
        }
    }
    fs::remove(file);
    TlsChoice out;
    std::string error;
    EXPECT_TRUE(chooseTls("demo.example", "4000", {}, out, error)) << "no file: nothing to refuse";
    EXPECT_FALSE(out.on);

    if (old)
        ::setenv("XDG_CONFIG_HOME", saved.c_str(), 1);
    else
        ::unsetenv("XDG_CONFIG_HOME");
    fs::remove_all(home);
}
