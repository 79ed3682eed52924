#include "hostlink/frames.h"
#include "hostlink/socket.h"
#include "hostlink/tls.h"
#include "hostlink/connection.h"
#include "hostlink/testing/testcerts.h"
#include "peer.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <future>
#include <thread>

using namespace hostlink;
namespace fs = std::filesystem;

namespace {

// A folder of certificates and an authority that stands for the system store.
class Tls : public ::testing::Test {
protected:
    void SetUp() override
    {
        folder = fs::temp_directory_path() / ("zep-tls-" + std::to_string(::getpid()));
        fs::create_directories(folder);
        tlstest::writeText(folder / "store.pem", authority.certificate());
        const char* old = std::getenv("SSL_CERT_FILE");
        savedStore = old ? std::optional<std::string>(old) : std::nullopt;
        ::setenv("SSL_CERT_FILE", (folder / "store.pem").c_str(), 1);
    }
    void TearDown() override
    {
        if (savedStore)
            ::setenv("SSL_CERT_FILE", savedStore->c_str(), 1);
        else
            ::unsetenv("SSL_CERT_FILE");
        fs::remove_all(folder);
    }

    std::unique_ptr<TlsServer> server(const tlstest::Pem& pem)
    {
        auto files = tlstest::write(pem, folder, "host" + std::to_string(++servers));
        std::string why;
        auto s = TlsServer::load(files.certificate, files.key, why);
        EXPECT_TRUE(s) << why;
        return s;
    }

    // Both ends of one handshake over a socket pair: a is the client, b the host.
    struct Outcome {
        bool client = false, host = false;
        std::string clientError, hostError;
    };
    Outcome shake(SocketPair& p, const TlsServer& host, const std::string& name, const TlsChoice& choice)
    {
        Outcome o;
        std::thread h([&] { o.host = host.accept(p.b, std::chrono::steady_clock::now() + std::chrono::seconds(10),
                                                 o.hostError); });
        o.client = startTls(p.a, name, "4000", choice, o.clientError);
        h.join();
        return o;
    }

    static TlsChoice pinned(const std::string& certificate)
    {
        TlsChoice c;
        c.on = c.pinned = true;
        c.pin = tlstest::fingerprintOf(certificate);
        return c;
    }
    // A pin a file added on top of tls.ini's authority check: both must hold.
    static TlsChoice pinnedAndIssued(const std::string& certificate)
    {
        TlsChoice c = pinned(certificate);
        c.authority = true;
        return c;
    }
    static TlsChoice systemStore()
    {
        TlsChoice c;
        c.on = true;
        return c;
    }

    fs::path folder;
    tlstest::Authority authority;
    std::optional<std::string> savedStore;
    int servers = 0;
};

std::vector<uint8_t> frameOf(std::size_t n, uint8_t seed)
{
    std::vector<uint8_t> v(n);
    for (std::size_t i = 0; i < n; ++i)
        v[i] = uint8_t(seed + i * 7);
    return v;
}

} // namespace

TEST_F(Tls, CertificateChecks)
{
    const auto good = authority.issue({"localhost", "127.0.0.1"});
    const auto otherName = authority.issue({"autre.example"});
    const auto expired = authority.issue({"localhost", "127.0.0.1"}, -30, -1);
    const auto future = authority.issue({"localhost", "127.0.0.1"}, 2, 30);
    tlstest::Authority stranger("Unknown CA");
    const auto foreign = stranger.issue({"localhost", "127.0.0.1"});
    const auto self = tlstest::selfSigned({"localhost"});
    const auto selfExpired = tlstest::selfSigned({"localhost"}, -30, -1);

    struct Case {
        const char* what;
        const tlstest::Pem& cert;
        std::string host;
        TlsChoice choice;
        std::string error; // empty: the connection is made
    } cases[] = {
        {"issued for the address", good, "127.0.0.1", systemStore(), ""},
        {"issued for the name", good, "localhost", systemStore(), ""},
        {"another name", otherName, "127.0.0.1", systemStore(), "n'est pas au nom de 127.0.0.1"},
        {"another name, by name", otherName, "localhost", systemStore(), "n'est pas au nom de localhost"},
        {"expired", expired, "127.0.0.1", systemStore(), "a expir\xE9"},
        {"not yet valid", future, "127.0.0.1", systemStore(), "pas encore valable"},
        {"unknown issuer", foreign, "127.0.0.1", systemStore(), "autorit\xE9 inconnue"},
        {"self-signed without a pin", self, "127.0.0.1", systemStore(), "autorit\xE9 inconnue"},
        {"self-signed and pinned", self, "127.0.0.1", pinned(self.certificate), ""},
        {"pinned, whatever the name", self, "ailleurs.example", pinned(self.certificate), ""},
        {"pinned to another certificate", self, "127.0.0.1", pinned(good.certificate), "empreinte"},
        {"issued, but pinned to another", good, "127.0.0.1", pinned(self.certificate), "empreinte"},
        {"pinned but expired", selfExpired, "127.0.0.1", pinned(selfExpired.certificate), "a expir\xE9"},
        {"pinned and issued", good, "127.0.0.1", pinnedAndIssued(good.certificate), ""},
        {"pinned and issued, another certificate", good, "127.0.0.1", pinnedAndIssued(self.certificate), "empreinte"},
        {"pinned self-signed where an issuer is due", self, "127.0.0.1", pinnedAndIssued(self.certificate),
         "autorit\xE9 inconnue"},
        {"pinned and issued for another name", otherName, "127.0.0.1", pinnedAndIssued(otherName.certificate),
         "n'est pas au nom de 127.0.0.1"},
    };
    for (const auto& c : cases) {
        auto host = server(c.cert);
        SocketPair p;
        Outcome o = shake(p, *host, c.host, c.choice);
        if (c.error.empty()) {
            EXPECT_TRUE(o.client && o.host) << c.what << ": " << o.clientError << " / " << o.hostError;
            EXPECT_TRUE(p.a.secured()) << c.what;
            continue;
        }
        EXPECT_FALSE(o.client) << c.what;
        EXPECT_FALSE(o.host) << c.what << ": the host must not take the connection";
        EXPECT_FALSE(p.a.secured()) << c.what;
        EXPECT_EQ(o.clientError.rfind("Connexion TLS \xE0 " + c.host + " sur le port 4000 refus\xE9" "e : ", 0), 0u)
            << c.what << ": " << o.clientError;
        EXPECT_NE(o.clientError.find(c.error), std::string::npos) << c.what << ": " << o.clientError;
    }
}

TEST_F(Tls, PeersThatDoNotSpeakTls)
{
    struct Case {
        const char* what;
        std::vector<uint8_t> hostSends;
        bool hangUp;
        std::string error;
    } cases[] = {
        {"a plain host's ready byte", {0, 0, 0, 1, 0}, false, "ne r\xE9pond pas en TLS"},
        {"a host that hangs up", {}, true, "a coup\xE9 la connexion"},
    };
    for (const auto& c : cases) {
        SocketPair p;
        if (!c.hostSends.empty()) {
            ASSERT_EQ(::send(p.b.fd(), c.hostSends.data(), c.hostSends.size(), 0), ssize_t(c.hostSends.size()));
        }
        if (c.hangUp)
            p.closeB();
        std::string why;
        EXPECT_FALSE(startTls(p.a, "127.0.0.1", "4000", systemStore(), why)) << c.what;
        EXPECT_NE(why.find(c.error), std::string::npos) << c.what << ": " << why;
        EXPECT_FALSE(p.a.secured());
    }

    // A client that sends plain frames to a TLS host is not taken either.
    auto host = server(authority.issue({"127.0.0.1"}));
    SocketPair p;
    uint8_t codePage[4] = {0, 0, 0x04, 0xE4};
    envtrame(p.a, codePage, 4, 0);
    ::shutdown(p.a.fd(), SHUT_WR);
    std::string why;
    EXPECT_FALSE(host->accept(p.b, std::chrono::steady_clock::now() + std::chrono::seconds(5), why));
    EXPECT_EQ(why, "le client ne parle pas TLS");
}

TEST_F(Tls, FramesThroughTls)
{
    const auto cert = tlstest::selfSigned({"localhost"});
    auto host = server(cert);
    SocketPair p;
    ASSERT_TRUE(shake(p, *host, "127.0.0.1", pinned(cert.certificate)).client);

    struct Case {
        std::size_t length;
        uint8_t scrambled;
        int capacity;
    } cases[] = {{1, 0, kMessageCapacity}, {1, 1, kMessageCapacity}, {0, 1, kMessageCapacity},
                 {kMessageCapacity, 0, kMessageCapacity}, {kMessageCapacity, 1, kMessageCapacity},
                 {20000, 0, 100} /* cut to the capacity, the rest drained */};
    for (const auto& c : cases) {
        for (auto [from, to] : {std::pair{&p.a, &p.b}, std::pair{&p.b, &p.a}}) {
            auto body = frameOf(c.length, uint8_t(c.length));
            auto sent = body;
            ASSERT_EQ(envtrame(*from, sent.data(), int(sent.size()), c.scrambled), 0);
            uint8_t marker = 0x5A;
            ASSERT_EQ(envtrame(*from, &marker, 1, 0), 0);
            MessageBuffer buf{};
            int n = rcvtrame(*to, buf.data(), c.capacity, c.scrambled);
            std::size_t expect = std::min<std::size_t>(c.length, std::size_t(c.capacity));
            ASSERT_EQ(n, int(expect)) << c.length;
            EXPECT_TRUE(std::equal(body.begin(), body.begin() + long(expect), buf.begin())) << c.length;
            ASSERT_EQ(rcvtrame(*to, buf.data(), 1, 0), 1) << "the next frame starts at its length";
            EXPECT_EQ(buf[0], 0x5A);
        }
    }

    // The peer closing ends a receive as a lost connection.
    p.b.close();
    uint8_t b;
    EXPECT_LE(rcvtrame(p.a, &b, 1, 0), 0);
}

// A session's receive thread waits for the host while its window thread sends.
TEST_F(Tls, SendsWhileAnotherThreadReceives)
{
    const auto cert = tlstest::selfSigned({"localhost"});
    auto host = server(cert);
    SocketPair p;
    ASSERT_TRUE(shake(p, *host, "127.0.0.1", pinned(cert.certificate)).client);

    constexpr int kFrames = 300;
    std::thread echo([&] {
        MessageBuffer buf;
        for (int i = 0; i < kFrames; ++i) {
            int n = rcvtrame(p.b, buf.data(), kMessageCapacity, 1);
            if (n <= 0 || envtrame(p.b, buf.data(), n, 1) != 0)
                return;
        }
    });
    std::atomic<int> received{0};
    std::atomic<bool> intact{true};
    std::thread receiver([&] {
        MessageBuffer buf;
        for (int i = 0; i < kFrames; ++i) {
            if (p.a.wait(-1, 10000) != Wait::Input)
                return;
            int n = rcvtrame(p.a, buf.data(), kMessageCapacity, 1);
            auto expect = frameOf(std::size_t(1 + i * 97 % 5000), uint8_t(i));
            if (n != int(expect.size()) || !std::equal(expect.begin(), expect.end(), buf.begin()))
                intact = false;
            ++received;
        }
    });
    for (int i = 0; i < kFrames; ++i) {
        auto f = frameOf(std::size_t(1 + i * 97 % 5000), uint8_t(i));
        ASSERT_EQ(envtrame(p.a, f.data(), int(f.size()), 1), 0);
    }
    receiver.join();
    echo.join();
    EXPECT_EQ(received, kFrames);
    EXPECT_TRUE(intact);
}

TEST_F(Tls, WaitSeesInputAlreadyDecrypted)
{
    const auto cert = tlstest::selfSigned({"localhost"});
    auto host = server(cert);
    SocketPair p;
    ASSERT_TRUE(shake(p, *host, "127.0.0.1", pinned(cert.certificate)).client);

    EXPECT_EQ(p.a.wait(-1, 50), Wait::Timeout);
    // Two frames in one record: once the first is read the socket is empty,
    // but the second is there.
    uint8_t two[] = {0, 0, 0, 1, 'A', 0, 0, 0, 1, 'B'};
    ASSERT_TRUE(p.b.send(two, sizeof two, nullptr, 0));
    EXPECT_EQ(p.a.wait(-1, 5000), Wait::Input);
    uint8_t b = 0;
    ASSERT_EQ(rcvtrame(p.a, &b, 1, 0), 1);
    EXPECT_EQ(p.a.wait(-1, 0), Wait::Input);
    ASSERT_EQ(rcvtrame(p.a, &b, 1, 0), 1);
    EXPECT_EQ(b, 'B');

    // The other descriptor still wakes the wait.
    SocketPair wake;
    ::send(wake.b.fd(), "x", 1, 0);
    EXPECT_EQ(p.a.wait(wake.a.fd(), 5000), Wait::Other);
}
