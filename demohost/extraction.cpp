#include "demohost/extraction.h"

#include "demohost/hostcode.h"
#include "demohost/peer.h"
#include "hostlink/frames.h"

#include <sys/socket.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstring>

namespace demohost {

namespace {
constexpr std::size_t kMaxName = hostlink::kMaxFileName;
constexpr int kMaxChar = int(kMaxFrame - kBlockHeaderSize - 2);
constexpr std::size_t kNameWidth = 30;
constexpr uint8_t kNothing = 0x00; // a one-byte preparation message: nothing to extract

std::string upper(std::string s)
{
    for (char& c : s)
        c = char(std::toupper(uint8_t(c)));
    return s;
}

// "DECIMAL ( 9 , 2 )" -> name DECIMAL, args {9, 2}.
void splitType(const std::string& t, std::string& name, std::vector<int>& args)
{
    std::size_t open = t.find('(');
    name = t.substr(0, open);
    while (!name.empty() && name.back() == ' ')
        name.pop_back();
    if (open == std::string::npos)
        return;
    std::size_t pos = open + 1;
    while (pos < t.size() && args.size() < 2) {
        while (pos < t.size() && t[pos] == ' ')
            ++pos;
        std::size_t start = pos;
        while (pos < t.size() && std::isdigit(uint8_t(t[pos])))
            ++pos;
        if (pos == start || pos - start > 5)
            break;
        args.push_back(std::stoi(t.substr(start, pos - start)));
        while (pos < t.size() && (t[pos] == ' ' || t[pos] == ','))
            ++pos;
    }
}

int digitCount(int64_t v)
{
    uint64_t u = v < 0 ? uint64_t(-(v + 1)) + 1 : uint64_t(v);
    int d = 1;
    while (u >= 10) {
        u /= 10;
        ++d;
    }
    return d;
}

// Decides the undeclared columns from the values of a first pass.
bool scanColumns(sqlite3_stmt* st, std::vector<ColumnSpec>& cols, std::string* error)
{
    struct Seen {
        bool text = false, real = false, integer = false;
        int intDigits = 1;
        std::size_t textLength = 1;
    };
    std::vector<Seen> seen(cols.size());
    int rc;
    while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
        for (std::size_t i = 0; i < cols.size(); ++i) {
            if (!cols[i].scan)
                continue;
            Seen& s = seen[i];
            int t = sqlite3_column_type(st, int(i));
            if (t == SQLITE_INTEGER) {
                s.integer = true;
                s.intDigits = std::max(s.intDigits, digitCount(sqlite3_column_int64(st, int(i))));
            } else if (t == SQLITE_FLOAT) {
                s.real = true;
            } else if (t != SQLITE_NULL) {
                s.text = true;
            }
            if (t != SQLITE_NULL) {
                auto txt = reinterpret_cast<const char*>(sqlite3_column_text(st, int(i)));
                std::size_t bytes = txt ? std::size_t(sqlite3_column_bytes(st, int(i))) : 0;
                s.textLength = std::max(s.textLength, utf8Chars(std::string_view(txt ? txt : "", bytes)));
            }
        }
    }
    if (rc != SQLITE_DONE) {
        if (error)
            *error = sqlite3_errmsg(sqlite3_db_handle(st));
        return false;
    }
    sqlite3_reset(st);
    for (std::size_t i = 0; i < cols.size(); ++i) {
        ColumnSpec& c = cols[i];
        if (!c.scan)
            continue;
        const Seen& s = seen[i];
        if (s.text || (!s.integer && !s.real)) {
            c.type = kTypeVarchar;
            c.length = int(std::min<std::size_t>(s.textLength, kMaxChar)) + 2;
        } else if (s.real) {
            c.type = kTypePacked;
            c.digits = 31;
            c.decimals = 6;
            c.length = packedLength(c.digits);
        } else {
            c.type = kTypePacked;
            c.digits = s.intDigits;
            c.length = packedLength(c.digits);
        }
    }
    return true;
}

void putDescriptor(std::vector<uint8_t>& out, const ColumnSpec& c, const HostCodec& codec)
{
    uint8_t d[kDescriptorSize];
    d[0] = c.type;
    hostlink::putBE16(d + 1, uint16_t(c.length));
    hostlink::putBE16(d + 3, uint16_t(c.digits));
    hostlink::putBE16(d + 5, uint16_t(c.decimals));
    auto name = fixedChars(codec.fromUtf8(c.name), kNameWidth);
    std::memcpy(d + 7, name.data(), kNameWidth);
    out.insert(out.end(), d, d + kDescriptorSize);
}

bool refuse(Peer& peer, const std::string& why)
{
    uint8_t nothing = kNothing;
    peer.send(&nothing, 1, "préparation: rien à extraire");
    return peer.sendText(why, "message de fin");
}
} // namespace

ColumnSpec columnFromDeclared(const char* declared)
{
    ColumnSpec c;
    std::string name;
    std::vector<int> args;
    splitType(upper(declared ? declared : ""), name, args);
    auto arg = [&](std::size_t i, int dflt) { return i < args.size() ? args[i] : dflt; };
    if (name == "CHAR" || name == "CHARACTER") {
        c.type = kTypeChar;
        c.length = std::clamp(arg(0, 1), 1, kMaxChar);
    } else if (name == "VARCHAR" || name == "CHARACTER VARYING") {
        c.type = kTypeVarchar;
        c.length = std::clamp(arg(0, 1), 1, kMaxChar) + 2;
    } else if (name == "DECIMAL" || name == "DEC" || name == "NUMERIC" || name == "ZONED") {
        c.type = name == "ZONED" ? kTypeZoned : kTypePacked;
        c.digits = std::clamp(arg(0, 5), 1, 63);
        c.decimals = std::clamp(arg(1, 0), 0, c.digits);
        c.length = c.type == kTypeZoned ? c.digits : packedLength(c.digits);
    } else if (name == "SMALLINT") {
        c.type = kTypeBinary;
        c.length = 2;
    } else if (name == "INTEGER" || name == "INT") {
        c.type = kTypeBinary;
        c.length = 4;
    } else if (name == "BIGINT") {
        // The client decodes binary columns of 2 and 4 bytes only.
        c.type = kTypePacked;
        c.digits = 19;
        c.length = packedLength(19);
    } else if (name == "DATE" || name == "TIME" || name == "TIMESTAMP") {
        c.type = kTypeChar;
        c.length = name == "DATE" ? 10 : name == "TIME" ? 8 : 26;
    } else {
        c.scan = true;
    }
    return c;
}

std::vector<uint8_t> descriptionBlock(const std::vector<ColumnSpec>& cols, const HostCodec& codec)
{
    std::vector<uint8_t> out(kBlockHeaderSize, 0);
    hostlink::putBE32(out.data() + 4, uint32_t(cols.size()));
    for (auto& c : cols)
        putDescriptor(out, c, codec);
    return out;
}

bool encodeValue(const ColumnSpec& c, sqlite3_stmt* st, int i, const HostCodec& codec,
                 std::vector<uint8_t>& row, std::string* error)
{
    bool null = sqlite3_column_type(st, i) == SQLITE_NULL;
    auto fail = [&](const char* what) {
        if (error)
            *error = std::string(what) + " pour la colonne " + c.name;
        return false;
    };
    if (c.type == kTypeBinary) {
        int64_t v = null ? 0 : sqlite3_column_int64(st, i);
        uint8_t b[4];
        bool ok = c.length == 2 ? binary16(v, b) : binary32(v, b);
        if (!ok)
            return fail("Valeur hors limites");
        row.insert(row.end(), b, b + c.length);
        return true;
    }
    if (c.type == kTypePacked || c.type == kTypeZoned) {
        Scaled v;
        const char* txt = null ? "0" : reinterpret_cast<const char*>(sqlite3_column_text(st, i));
        if (!scaleDecimal(txt ? txt : "0", c.digits, c.decimals, v))
            return fail("Valeur non numérique ou trop grande");
        auto bytes = c.type == kTypePacked ? packDecimal(v, c.digits) : zoneDecimal(v, c.digits);
        row.insert(row.end(), bytes.begin(), bytes.end());
        return true;
    }
    std::vector<uint8_t> text;
    if (!null) {
        auto txt = reinterpret_cast<const char*>(sqlite3_column_text(st, i));
        text = codec.fromUtf8(std::string_view(txt ? txt : "", std::size_t(sqlite3_column_bytes(st, i))));
    }
    auto bytes = c.type == kTypeVarchar ? varChars(text, std::size_t(c.length - 2)) : fixedChars(text, std::size_t(c.length));
    row.insert(row.end(), bytes.begin(), bytes.end());
    return true;
}

namespace {
bool sendBlock(Peer& peer, const std::vector<uint8_t>& block, const char* what)
{
    uint8_t ann[2];
    hostlink::putBE16(ann, uint16_t(block.size()));
    return peer.send(ann, 2, "annonce de bloc") && peer.send(block.data(), block.size(), what);
}

bool endBlocks(Peer& peer)
{
    uint8_t end[2] = {0, 0};
    return peer.send(end, 2, "fin des blocs");
}
} // namespace

namespace {
// Watches a running query from SQLite's progress handler.
struct QueryWatch {
    using Clock = std::chrono::steady_clock;
    static constexpr std::chrono::milliseconds kLookEvery{100};
    static constexpr int kSteps = 10000; // virtual machine steps between two calls

    const std::atomic<bool>* stopping = nullptr;
    int sock = -1;
    Clock::time_point deadline;
    Clock::time_point nextLook;
    bool tooLong = false;
    bool clientGone = false;

    // A client waiting for its answer sends nothing: a read that finds the end
    // of the stream means it has left.
    bool gone() const
    {
        char c;
        ssize_t r = ::recv(sock, &c, 1, MSG_PEEK | MSG_DONTWAIT);
        return r == 0 || (r < 0 && errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR);
    }
    static int check(void* self)
    {
        auto& w = *static_cast<QueryWatch*>(self);
        if (w.stopping && w.stopping->load())
            return 1;
        Clock::time_point now = Clock::now();
        if (now < w.nextLook)
            return 0;
        w.nextLook = now + kLookEvery;
        w.tooLong = now > w.deadline;
        w.clientGone = w.gone();
        return w.tooLong || w.clientGone ? 1 : 0;
    }
};
} // namespace

void serveExtraction(Peer& peer, const std::string& dbPath, const std::atomic<bool>* stopping,
                     std::chrono::seconds longest)
{
    std::vector<uint8_t> sqlFrame, params;
    if (peer.receive(sqlFrame, "texte SQL") != Rx::Ok || peer.receive(params, "paramètres de sortie") != Rx::Ok)
        return;
    std::string sql = peer.text(sqlFrame);
    std::string p = peer.text(params);
    if (p.size() < 3 || p[0] < '1' || p[0] > '6' || (p[1] != 'O' && p[1] != 'N') || (p[2] != 'O' && p[2] != 'N')) {
        peer.fault("paramètres de sortie mal formés: \"" + p + "\"");
        refuse(peer, "Paramètres de sortie incorrects");
        return;
    }
    std::vector<uint8_t> nameBytes(params.begin() + 3, params.end());
    if (nameBytes.size() > kMaxName) {
        refuse(peer, "Nom du fichier PC trop long (499 caractères au plus)");
        return;
    }
    std::string error;
    Db db = openReadOnly(dbPath, &error);
    if (!db) {
        refuse(peer, error);
        return;
    }
    QueryWatch watch{stopping, peer.sock(), QueryWatch::Clock::now() + longest, {}};
    sqlite3_progress_handler(db.get(), QueryWatch::kSteps, QueryWatch::check, &watch);
    const std::string tooLongText = "Requête interrompue : plus de " + std::to_string(longest.count()) + " s";
    sqlite3_stmt* raw = nullptr;
    const char* tail = nullptr;
    if (sqlite3_prepare_v2(db.get(), sql.c_str(), int(sql.size()), &raw, &tail) != SQLITE_OK || !raw) {
        Stmt guard(raw);
        refuse(peer, raw || sqlite3_errcode(db.get()) != SQLITE_OK ? std::string(sqlite3_errmsg(db.get()))
                                                                    : std::string("Instruction SQL vide"));
        return;
    }
    Stmt st(raw);
    if (tail && std::string_view(tail).find_first_not_of(" \t\r\n;") != std::string_view::npos) {
        refuse(peer, "Une seule instruction SQL à la fois");
        return;
    }
    if (!sqlite3_stmt_readonly(st.get()) || sqlite3_column_count(st.get()) == 0) {
        refuse(peer, "Seule une requête SELECT peut être extraite");
        return;
    }
    int n = sqlite3_column_count(st.get());
    std::vector<ColumnSpec> cols;
    bool needScan = false;
    for (int i = 0; i < n; ++i) {
        ColumnSpec c = columnFromDeclared(sqlite3_column_decltype(st.get(), i));
        const char* name = sqlite3_column_name(st.get(), i);
        c.name = name ? name : "";
        needScan |= c.scan;
        cols.push_back(c);
    }
    std::size_t rowLength = 0;
    for (auto& c : cols)
        rowLength += std::size_t(c.length);
    if (needScan && !scanColumns(st.get(), cols, &error)) {
        if (watch.clientGone) {
            peer.note("requête arrêtée : le client est parti");
            return;
        }
        refuse(peer, watch.tooLong ? tooLongText : error);
        return;
    }
    rowLength = 0;
    for (auto& c : cols)
        rowLength += std::size_t(c.length);
    if (kBlockHeaderSize + kDescriptorSize * cols.size() > kMaxFrame || kBlockHeaderSize + rowLength > kMaxFrame) {
        refuse(peer, "Ligne de résultat trop longue pour un bloc de 32767 octets");
        return;
    }

    // Preparation: type, header letter, ZIP letter (the reverse of the request), name.
    std::vector<uint8_t> prep{params[0], params[2], params[1]};
    prep.insert(prep.end(), nameBytes.begin(), nameBytes.end());
    if (!peer.send(prep.data(), prep.size(), "préparation"))
        return;
    std::vector<uint8_t> answer;
    if (peer.receive(answer, "réponse à la préparation") != Rx::Ok)
        return;
    std::string ans = peer.text(answer);
    if (ans != "OK") {
        peer.sendText("Extraction abandonnée par le PC : " + ans, "message de fin");
        return;
    }

    if (!sendBlock(peer, descriptionBlock(cols, peer.codec()), "description des colonnes"))
        return;
    std::vector<uint8_t> block(kBlockHeaderSize, 0);
    uint32_t inBlock = 0;
    uint64_t total = 0;
    auto flush = [&]() {
        if (inBlock == 0)
            return true;
        hostlink::putBE32(block.data(), inBlock);
        bool ok = sendBlock(peer, block, "lignes");
        block.assign(kBlockHeaderSize, 0);
        inBlock = 0;
        return ok;
    };
    std::vector<uint8_t> row;
    std::string failure;
    int rc;
    while ((rc = sqlite3_step(st.get())) == SQLITE_ROW) {
        row.clear();
        for (int i = 0; i < n && failure.empty(); ++i)
            encodeValue(cols[i], st.get(), i, peer.codec(), row, &failure);
        if (!failure.empty())
            break;
        if (block.size() + row.size() > kMaxFrame && !flush())
            return;
        block.insert(block.end(), row.begin(), row.end());
        ++inBlock;
        ++total;
    }
    // A server that stops drops the connection: the PC sees it lost, nothing more.
    if ((stopping && stopping->load()) || watch.clientGone) {
        if (watch.clientGone)
            peer.note("requête arrêtée : le client est parti");
        return;
    }
    if (failure.empty() && rc != SQLITE_DONE)
        failure = watch.tooLong ? tooLongText : std::string(sqlite3_errmsg(db.get()));
    if (failure.empty() && !flush())
        return;
    if (!endBlocks(peer))
        return;
    if (peer.receive(answer, "fin de réception") != Rx::Ok)
        return;
    ans = peer.text(answer);
    if (!failure.empty())
        peer.sendText("Extraction interrompue : " + failure, "message de fin");
    else if (ans != "OK")
        peer.sendText("Extraction terminée avec une erreur du PC : " + ans, "message de fin");
    else
        peer.sendText("Extraction terminée : " + std::to_string(total) + " ligne(s)", "message de fin");
}

} // namespace demohost
