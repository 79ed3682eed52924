// Trace dumps, reading them back, and zepdump replaying messages.

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "fixture.h"
#include "zep/core/terminal/trace.h"

namespace zep::core::test {
namespace {

namespace fs = std::filesystem;

TEST(TraceDump, SixteenBytesALineAndAPaddedLastLine)
{
    std::array<uint8_t, 256> ident;
    for (int k = 0; k < 256; ++k)
        ident[k] = uint8_t(k);
    std::vector<uint8_t> bytes = {0x04, 0x11, 0x41, 0x42, 0xF9, 0xFA, 0x40, 0x10, 0x43, 0x44,
                                  0x45, 0x46, 0x47, 0x48, 0x49, 0x4A, 0x4B, 0x4C};
    std::string dump = traceDump(bytes, ident);
    EXPECT_EQ(dump, " 04 11 41 42 F9 FA 40 10 43 44 45 46 47 48 49 4A = @@AB\xF9@@@CDEFGHIJ\r\n"
                    " 4B 4C" + std::string(14 * 3, ' ') + " = KL\r\n");
}

TEST(TraceFile, MadeNewAndPrivateWhateverStoodAtItsName)
{
    fs::path dir = fs::temp_directory_path() / ("zep_tracefile" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    std::ofstream(dir / "victim.txt") << "victim";
    std::ofstream(dir / "old.txt") << "old trace";
    fs::permissions(dir / "old.txt", fs::perms(0644));
    fs::create_symlink(dir / "victim.txt", dir / "link.txt");
    for (const char* name : {"old.txt", "link.txt", "new.txt"}) {
        fs::path path = dir / name;
        int fd = createTraceFile(path.string());
        ASSERT_GE(fd, 0) << name;
        EXPECT_EQ(::write(fd, "T", 1), 1);
        ::close(fd);
        EXPECT_FALSE(fs::is_symlink(path)) << name;
        EXPECT_EQ(fs::file_size(path), 1u) << name;
        EXPECT_EQ(fs::status(path).permissions(), fs::perms(0600)) << name;
    }
    std::ifstream victim(dir / "victim.txt");
    std::string content;
    victim >> content;
    EXPECT_EQ(content, "victim");
    fs::remove_all(dir);
}

TEST(TraceDump, HostMessagesAreReadBack)
{
    std::array<uint8_t, 256> ident;
    for (int k = 0; k < 256; ++k)
        ident[k] = uint8_t(k);
    std::vector<uint8_t> a(40), b = {0x04, 0x40};
    for (int k = 0; k < 40; ++k)
        a[k] = uint8_t(k * 7);
    std::string text = traceFromHost(0x00, a, ident) +
                       "\r\nClient=>Serveur 10:00:01 00 2\r\n" + traceDump(b, ident) +
                       traceFromHost(0x01, {}, ident) +
                       "\r\nKeep Alive Client=>Serveur 10:00:03 02\r\n" +
                       "\r\nServeur=>Client 10:00:04 00 2\r\n" + traceDump(b, ident) +
                       "\r\nServeur=>Client 10:00:05 00 30\r\n 01 02\r\n"; // cut short: dropped
    auto msgs = hostMessagesFromTrace(text);
    ASSERT_EQ(msgs.size(), 2u);
    EXPECT_EQ(msgs[0], a);
    EXPECT_EQ(msgs[1], b);
}

TEST(TraceFile, ReplacesAnOldFileAndWritesTypeLinesDumpsAndKeepAlives)
{
    std::array<uint8_t, 256> ident;
    for (int k = 0; k < 256; ++k)
        ident[k] = uint8_t(k);
    fs::path path = fs::temp_directory_path() / ("trace-file-test-" + std::to_string(getpid()) + ".txt");
    std::ofstream(path, std::ios::binary) << "old content";
    TraceFile t;
    ASSERT_TRUE(t.open(path.string()));
    const std::vector<uint8_t> frame = {0x04, 0x11, 0x40};
    t.append(traceFromHost(0x00, frame, ident, "10:11:12"));
    t.append(traceFromHost(0x05, {}, ident, "10:11:13"));
    t.append(traceKeepAlive("10:12:13"));
    t.close();
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    std::string expected = "\r\nServeur=>Client 10:11:12 00 3\r\n 04 11 40" + std::string(13 * 3, ' ')
                           + " = @@@\r\n\r\nServeur=>Client 10:11:13 05\r\n"
                             "\r\nKeep Alive Client=>Serveur 10:12:13 02\r\n";
    EXPECT_EQ(text.str(), expected);
    fs::remove(path);
}

TEST(TraceFile, NameStaysInItsFolder)
{
    EXPECT_EQ(traceFileName("as400", "23", "DSP01"), "as400_23_DSP01.txt");
    EXPECT_EQ(traceFileName("h", "1", "../../x/y"), "h_1_.._.._x_y.txt");
    EXPECT_EQ(traceFileName("a\\b", "1", std::string("d\nx", 3)), "a_b_1_d_x.txt");
}

// zepdump as a support engineer runs it.
class Zepdump : public TerminalTest {
protected:
    fs::path dir;
    void SetUp() override
    {
        TerminalTest::SetUp();
        dir = fs::temp_directory_path() / ("zepdump-test-" + std::to_string(getpid()));
        fs::create_directories(dir);
    }
    void TearDown() override { fs::remove_all(dir); }

    fs::path write(const std::string& name, const std::vector<uint8_t>& bytes)
    {
        fs::path p = dir / name;
        std::ofstream(p, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
        return p;
    }
    // Runs zepdump; returns the exit status, stdout in out.
    int zepdump(const std::string& args, std::string& out)
    {
        std::string cmd = std::string(ZEP_BIN_DIR) + "/zepdump " + args + " 2>" + (dir / "err").string();
        FILE* p = popen(cmd.c_str(), "r");
        if (!p)
            return -1;
        out.clear();
        char buf[4096];
        size_t n;
        while ((n = fread(buf, 1, sizeof buf, p)) > 0)
            out.append(buf, n);
        int st = pclose(p);
        return WIFEXITED(st) ? WEXITSTATUS(st) : -1;
    }
    std::vector<std::string> lines(const std::string& s)
    {
        std::vector<std::string> v;
        std::istringstream in(s);
        for (std::string l; std::getline(in, l);)
            v.push_back(l);
        return v;
    }
};

TEST_F(Zepdump, PrintsScreenCursorAndFields)
{
    Bytes one = stream();
    one({0x04, 0x40, 0x04, 0x11, 0, 0, 0x11, 1, 1}).text("Écran é");
    one({0x11, 5, 9, 0x1D, 0x48, 0x20, 0x24, 0x00, 0x05}).text("ABC");
    one({0x11, 6, 9, 0x1D, 0x40, 0x00, 0x27, 0x00, 0x04}).text("MDP!")({0x04, 0x52, 0x00, 0x00});
    Bytes two = stream();
    two({0x04, 0x20, 0x00});
    fs::path f1 = write("1.bin", one.bytes()), f2 = write("2.bin", two.bytes());

    std::string out;
    ASSERT_EQ(zepdump(f1.string() + " " + f2.string() + " --after 1", out), 0);
    auto v = lines(out);
    ASSERT_EQ(v.size(), 24u + 1 + 2);
    EXPECT_EQ(v[0], "Écran é" + std::string(73, ' '));
    EXPECT_EQ(v[4], "         ABC" + std::string(68, ' '));
    EXPECT_EQ(v[5], std::string(80, ' ')) << "non-display field shown blank";
    EXPECT_EQ(v[24], "cursor 5 10");
    EXPECT_EQ(v[25], "field 5 10 len 5 attr 24 ffw 4820 fcw 0000 mdt 1");
    EXPECT_EQ(v[26], "field 6 10 len 4 attr 27 ffw 4000 fcw 0000 mdt 0");

    ASSERT_EQ(zepdump(f1.string() + " " + f2.string(), out), 0);
    v = lines(out);
    ASSERT_EQ(v.size(), 27u + 1);
    EXPECT_EQ(v[0].size(), 132u);
}

TEST_F(Zepdump, ReadsASessionTraceAndTheUsCodePage)
{
    auto us = hostTableForCcsid(37);
    ASSERT_TRUE(us);
    // '[' is 0xBA in code page 37 and 0x90 in 297.
    std::vector<uint8_t> msg = {0x04, 0x40, 0x04, 0x11, 0, 0, 0x11, 1, 1, 0xBA, 0x04, 0x42, 0, 0};
    std::string trace = "\r\nServeur=>Client 09:00:00 00 " + std::to_string(msg.size()) + "\r\n" +
                        traceDump(msg, *us) + "\r\nClient=>Serveur 09:00:01 00 3\r\n 01 01 F1 = 11\xC1\r\n";
    fs::path tf = dir / "host_23_DSP01.txt";
    std::ofstream(tf, std::ios::binary) << trace;
    std::string out;
    ASSERT_EQ(zepdump("--ccsid 37 " + tf.string(), out), 0);
    EXPECT_EQ(lines(out)[0].substr(0, 1), "[");
    ASSERT_EQ(zepdump("--trace " + tf.string(), out), 0);
    EXPECT_NE(lines(out)[0].substr(0, 1), "[");
}

TEST_F(Zepdump, BadArgumentsAndMissingFiles)
{
    struct Case {
        std::string args;
        int status;
    };
    const Case cases[] = {
        {"--help", 0},
        {"", 2},
        {"--ccsid", 2},
        {"--ccsid abc x", 2},
        {"--ccsid 99999 x", 2},
        {"--after 0 x", 2},
        {"--frobnicate x", 2},
        {(dir / "absent.bin").string(), 1},
    };
    for (const Case& c : cases) {
        std::string out;
        EXPECT_EQ(zepdump(c.args, out), c.status) << c.args;
    }
    fs::path f = write("1.bin", {0x04, 0x40});
    std::string out;
    EXPECT_EQ(zepdump("--after 3 " + f.string(), out), 2);
}

} // namespace
} // namespace zep::core::test
