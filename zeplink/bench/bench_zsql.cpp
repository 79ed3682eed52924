// zsql on 10,000 and 1,000,000 rows of mixed columns from a peer that only
// replays prepared frames, against a raw receiver of the same frames; the
// 1,000,000 rows also through TLS (self-signed certificate, pinned), side by
// side with the same frames in plain TCP.
// Throughput is the frame bytes a second; peak_rss_kb is the process's peak;
// all_threads_cpu_ms is the CPU time of an iteration over every thread, the
// peer's included: on a machine with few cores it bounds the wall time;
// pc_cpu_ms leaves the peer out (what the PC spends: with TLS, decryption but
// not the host's encryption).

#include "zeplink/extraction.h"

#include "../tests/blocks.h"

#include "common/paths.h"
#include "hostlink/scramble.h"
#include "hostlink/testing/testcerts.h"
#include "hostlink/tls.h"
#include "hostlink/connection.h"

#include <benchmark/benchmark.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <cstdio>
#include <ctime>
#include <thread>
#include <unistd.h>

using namespace zeplinktest;

namespace {

constexpr std::size_t kRowsPerBlock = 360;

// Mixed columns: binary, fixed and varying text, packed, zoned, date as text.
Bytes description()
{
    using namespace zeplink;
    return descriptionBlock({{kTypeBinary, 4, 0, 0, "ID"},
                             {kTypeChar, 30, 0, 0, "NAME"},
                             {kTypeVarchar, 32, 0, 0, "CITY"},
                             {kTypePacked, 6, 11, 2, "BALANCE"},
                             {kTypeZoned, 5, 5, 0, "QTY"},
                             {kTypeBinary, 2, 0, 0, "LINES"},
                             {kTypeChar, 10, 0, 0, "CREATED"}});
}

Bytes row(uint32_t i)
{
    Bytes r(4);
    hostlink::putBE32(r.data(), i);
    // One name in ten holds quotes, which CSV doubles.
    std::string name = "Client " + std::to_string(i) + (i % 10 == 0 ? " \"SA\"" : " SA");
    name.resize(30, ' ');
    Bytes city = concat({{0x00, 0x05}, toHost("Paris")});
    city.resize(32, 0x40);
    Bytes balance{0x00, 0x00, 0x01, 0x23, 0x45, uint8_t(i % 2 ? 0x6D : 0x6C)};
    Bytes qty{0xF0, 0xF0, 0xF1, 0xF2, uint8_t(i % 3 ? 0xF3 : 0xD3)};
    Bytes lines{0x00, uint8_t(i)};
    return concat({r, toHost(name), city, balance, qty, lines, toHost("2024-01-05")});
}

// One frame on the wire: length, scramble header when asked, body.
Bytes frame(Bytes body, bool scrambled)
{
    Bytes f(4);
    hostlink::putBE32(f.data(), uint32_t(body.size()));
    if (scrambled) {
        hostlink::ScrambleParams p{37, 11, 7, 2};
        hostlink::brouilleWith(body.data(), body.size(), p);
        f.insert(f.end(), {p.p0, p.p1, p.period, p.mode});
    }
    f.insert(f.end(), body.begin(), body.end());
    return f;
}

struct Script {
    Bytes prep, descBlock, fullBlock, lastBlock, end;
    std::size_t fullBlocks = 0;
    std::size_t wireBytes = 0;
};

Script script(std::size_t rows, bool scrambled, const std::string& output)
{
    Script s;
    s.prep = frame(toHost("1ON" + output), scrambled);
    Bytes ann(2);
    hostlink::putBE16(ann.data(), 1);
    Bytes annFrame = frame(ann, scrambled);
    s.descBlock = concat({annFrame, frame(description(), scrambled)});
    std::vector<Bytes> block;
    for (std::size_t i = 0; i < kRowsPerBlock; ++i)
        block.push_back(row(uint32_t(i)));
    s.fullBlock = concat({annFrame, frame(rowBlock(block), scrambled)});
    s.fullBlocks = rows / kRowsPerBlock;
    block.resize(rows % kRowsPerBlock);
    if (!block.empty())
        s.lastBlock = concat({annFrame, frame(rowBlock(block), scrambled)});
    s.end = frame({0, 0}, scrambled);
    s.wireBytes = s.prep.size() + s.descBlock.size() + s.fullBlock.size() * s.fullBlocks + s.lastBlock.size() +
                  s.end.size();
    return s;
}

void sendAll(const hostlink::Connection& fd, const Bytes& b)
{
    if (!b.empty())
        fd.send(b.data(), b.size(), nullptr, 0);
}

double threadCpuMs()
{
    timespec t{};
    ::clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return t.tv_sec * 1e3 + t.tv_nsec / 1e6;
}

void replay(const hostlink::Connection& fd, const Script& s, bool scrambled, double& cpuMs)
{
    const double start = threadCpuMs();
    struct Count {
        double start;
        double& total;
        ~Count() { total += threadCpuMs() - start; }
    } count{start, cpuMs};
    hostlink::MessageBuffer buf;
    sendAll(fd, s.prep);
    hostlink::rcvtrame(fd, buf.data(), hostlink::kMessageCapacity, scrambled);
    sendAll(fd, s.descBlock);
    for (std::size_t i = 0; i < s.fullBlocks; ++i)
        sendAll(fd, s.fullBlock);
    sendAll(fd, s.lastBlock);
    sendAll(fd, s.end);
    hostlink::rcvtrame(fd, buf.data(), hostlink::kMessageCapacity, scrambled);
}

// The demo host's side of TLS: a self-signed certificate, written once.
struct TlsHost {
    hostlink::Fingerprint pin{};
    std::unique_ptr<hostlink::TlsServer> server;
    TlsHost()
    {
        const auto pem = tlstest::selfSigned({"127.0.0.1"});
        const std::string folder = zep::tempFolder();
        const auto files = tlstest::write(pem, folder, "bench-zsql-" + std::to_string(::getpid()));
        std::string why;
        server = hostlink::TlsServer::load(files.certificate, files.key, why);
        pin = tlstest::fingerprintOf(pem.certificate);
        ::unlink(files.certificate.c_str());
        ::unlink(files.key.c_str());
    }
};

// A connected loopback TCP pair, through TLS when asked.
struct Pair {
    hostlink::Connection client, server;
    explicit Pair(const TlsHost* tls)
    {
        int l = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(l, reinterpret_cast<sockaddr*>(&a), sizeof a);
        ::listen(l, 1);
        socklen_t len = sizeof a;
        ::getsockname(l, reinterpret_cast<sockaddr*>(&a), &len);
        client = hostlink::Connection(::socket(AF_INET, SOCK_STREAM, 0));
        ::connect(client.fd(), reinterpret_cast<sockaddr*>(&a), sizeof a);
        int one = 1; // as the library's own connections
        ::setsockopt(client.fd(), IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
        server = hostlink::Connection(::accept(l, nullptr, nullptr));
        ::close(l);
        if (!tls)
            return;
        std::string why;
        std::thread host([&] { tls->server->accept(server, std::chrono::steady_clock::now() + std::chrono::seconds(10), why); });
        hostlink::TlsChoice choice;
        choice.on = choice.pinned = true;
        choice.pin = tls->pin;
        std::string error;
        if (!hostlink::startTls(client, "127.0.0.1", "0", choice, error))
            std::fprintf(stderr, "TLS: %s\n", error.c_str());
        host.join();
    }
};

// The same exchange with no decoding and no file.
void rawReceive(const hostlink::Connection& fd, bool scrambled)
{
    hostlink::MessageBuffer buf;
    uint8_t ok[2] = {'O', 'K'};
    hostlink::rcvtrame(fd, buf.data(), hostlink::kMessageCapacity, scrambled);
    hostlink::envtrame(fd, ok, 2, scrambled);
    for (;;) {
        int n = hostlink::rcvtrame(fd, buf.data(), 2, scrambled);
        if (n <= 1 || hostlink::getBE16(buf.data()) == 0)
            break;
        if (hostlink::rcvtrame(fd, buf.data(), hostlink::kMessageCapacity, scrambled) <= 0)
            break;
        benchmark::DoNotOptimize(buf.data());
    }
    uint8_t ok2[2] = {'O', 'K'};
    hostlink::envtrame(fd, ok2, 2, scrambled);
}

// CPU time of every thread of the process (peer, receiver, writer), in ms.
double processCpuMs()
{
    rusage u{};
    ::getrusage(RUSAGE_SELF, &u);
    return (u.ru_utime.tv_sec + u.ru_stime.tv_sec) * 1e3 + (u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e3;
}

long peakRssKb()
{
    rusage u{};
    ::getrusage(RUSAGE_SELF, &u);
    return u.ru_maxrss;
}

std::string outputPath()
{
    return zep::tempFolder() + "/bench-zsql-" + std::to_string(::getpid()) + ".csv";
}

void run(benchmark::State& state, bool decode)
{
    const std::size_t rows = std::size_t(state.range(0));
    const bool scrambled = state.range(1) != 0;
    static const TlsHost tlsHost;
    const TlsHost* tls = state.range(2) != 0 ? &tlsHost : nullptr;
    const std::string out = outputPath();
    const Script s = script(rows, scrambled, out);

    zeplink::Session session;
    auto tab = ebcdicTable();
    std::copy(tab.begin(), tab.end(), session.link.tabhote.begin());
    auto inv = inverse(tab);
    std::copy(inv.begin(), inv.end(), session.link.tabpc.begin());
    session.link.brouillage = scrambled ? 1 : 0;
    session.defaultWorkFolder = zep::tempFolder() + "/bench-zsql-work-" + std::to_string(::getpid());

    const double cpuBefore = processCpuMs();
    double peerCpu = 0;
    for (auto _ : state) {
        Pair c(tls);
        std::thread peer(replay, std::cref(c.server), std::cref(s), scrambled, std::ref(peerCpu));
        if (decode) {
            session.hasRequestedName = true;
            session.requestedName = out;
            zeplink::zsql(session, c.client);
        } else {
            rawReceive(c.client, scrambled);
        }
        peer.join();
    }
    ::unlink(out.c_str());
    state.SetBytesProcessed(int64_t(state.iterations() * s.wireBytes));
    state.counters["rows"] = double(rows);
    const double allCpu = processCpuMs() - cpuBefore;
    state.counters["all_threads_cpu_ms"] = allCpu / double(state.iterations());
    state.counters["pc_cpu_ms"] = (allCpu - peerCpu) / double(state.iterations());
    state.counters["peak_rss_kb"] = double(peakRssKb());
}

// The decoder alone on one block of rows, for the cost of a row.
void BM_formatBlock(benchmark::State& state)
{
    struct Count : zeplink::TextSink {
        std::size_t bytes = 0;
        void drain(const char*, std::size_t n) override { bytes += n; }
    } sink;
    std::vector<Bytes> rows;
    for (std::size_t i = 0; i < kRowsPerBlock; ++i)
        rows.push_back(row(uint32_t(i)));
    Bytes block = rowBlock(rows);
    auto tab = ebcdicTable();
    zeplink::RowFormatter f(char(state.range(0)), zeplink::parseColumns(description()), tab.data(), ',');
    for (auto _ : state)
        f.rows(block, sink);
    benchmark::DoNotOptimize(sink.bytes);
    state.SetItemsProcessed(int64_t(state.iterations() * kRowsPerBlock));
}

void BM_raw(benchmark::State& state) { run(state, false); }
void BM_zsql(benchmark::State& state) { run(state, true); }

} // namespace

BENCHMARK(BM_formatBlock)->Arg('1')->Arg('2');
// Rows, scrambled frames, TLS.
BENCHMARK(BM_raw)
    ->Args({10000, 0, 0})->Args({1000000, 0, 0})->Args({1000000, 1, 0})->Args({1000000, 1, 1})->Args({1000000, 0, 1})
    ->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_zsql)
    ->Args({10000, 0, 0})->Args({1000000, 0, 0})->Args({1000000, 1, 0})->Args({1000000, 1, 1})->Args({1000000, 0, 1})
    ->Unit(benchmark::kMillisecond)->UseRealTime();

BENCHMARK_MAIN();
