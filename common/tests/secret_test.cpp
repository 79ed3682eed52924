#include "common/secret.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;

class Secret : public ::testing::Test {
protected:
    void SetUp() override
    {
        home_ = fs::temp_directory_path() / ("zep-secret-" + std::to_string(getpid()));
        fs::remove_all(home_);
        setenv("XDG_CONFIG_HOME", home_.c_str(), 1);
    }
    void TearDown() override { fs::remove_all(home_); }
    fs::path home_;
};

TEST_F(Secret, SealsAndOpensWithAPrivateKeyMadeOnFirstUse)
{
    EXPECT_FALSE(zep::openSecret(std::string(80, 'A'))) << "no key yet: nothing opens";
    std::string hex = zep::sealSecret("mot de passe\xE9");
    ASSERT_FALSE(hex.empty());
    EXPECT_EQ(hex.find_first_not_of("0123456789ABCDEF"), std::string::npos);
    EXPECT_EQ(zep::openSecret(hex), "mot de passe\xE9");
    EXPECT_NE(zep::sealSecret("mot de passe\xE9"), hex) << "a fresh nonce each time";

    struct stat st {};
    ASSERT_EQ(stat(zep::secretKeyPath().c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    EXPECT_EQ(st.st_size, 32);
}

TEST_F(Secret, RefusesWhatDoesNotAuthenticate)
{
    std::string hex = zep::sealSecret("secret");
    std::string tampered = hex;
    tampered.back() = tampered.back() == '0' ? '1' : '0';
    const std::string cases[] = {"", "0A1B2C3D", hex.substr(0, hex.size() - 1), tampered, "ZZ" + hex.substr(2)};
    for (const std::string& c : cases)
        EXPECT_FALSE(zep::openSecret(c)) << c;

    // Another user's key (another configuration home) does not open it.
    fs::path other = home_ / "other";
    setenv("XDG_CONFIG_HOME", other.c_str(), 1);
    zep::sealSecret("x");
    EXPECT_FALSE(zep::openSecret(hex));
}

TEST_F(Secret, KeyOthersCouldReadOrReplaceIsNeverUsed)
{
    std::string hex = zep::sealSecret("secret");
    ASSERT_FALSE(hex.empty());
    const fs::path key = zep::secretKeyPath();
    const fs::path folder = key.parent_path();
    struct Case {
        const char* what;
        fs::path path;
        fs::perms rights;
        bool giveAway; // to another user (only root can)
    } cases[] = {
        {"key others may read", key, fs::perms(0644), false},
        {"folder others may write in", folder, fs::perms(0777), false},
        {"key of another user", key, fs::perms(0600), true},
    };
    for (const Case& c : cases) {
        if (c.giveAway && geteuid() != 0)
            continue;
        const fs::perms before = fs::status(c.path).permissions();
        fs::permissions(c.path, c.rights);
        if (c.giveAway) {
            ASSERT_EQ(chown(c.path.c_str(), 65534, 65534), 0);
        }
        EXPECT_FALSE(zep::openSecret(hex)) << c.what;
        EXPECT_EQ(zep::sealSecret("x"), "") << c.what;
        fs::permissions(c.path, before);
        if (c.giveAway) {
            ASSERT_EQ(chown(c.path.c_str(), geteuid(), getegid()), 0);
        }
        EXPECT_EQ(zep::openSecret(hex), "secret") << c.what << ": put right, the key serves again";
    }
}

TEST(Hex, RoundTrip)
{
    EXPECT_EQ(zep::toHex(std::string("\x00\x7F\xFF", 3)), "007FFF");
    EXPECT_EQ(zep::fromHex("007fFf"), std::string("\x00\x7F\xFF", 3));
    EXPECT_FALSE(zep::fromHex("0"));
    EXPECT_FALSE(zep::fromHex("0G"));
}
