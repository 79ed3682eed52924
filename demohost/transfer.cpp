#include "demohost/transfer.h"

#include "demohost/database.h"
#include "demohost/hostpath.h"
#include "demohost/peer.h"
#include "demohost/users.h"
#include "common/safefile.h"
#include "hostlink/frames.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>

namespace fs = std::filesystem;

namespace demohost {

namespace {
constexpr std::size_t kMaxName = hostlink::kMaxFileName;
constexpr uint8_t kNothing = 0x00;
constexpr std::size_t kTableParamsSize = 31;

void refuse(Peer& peer, const std::string& why, const char* what)
{
    uint8_t nothing = kNothing;
    peer.send(&nothing, 1, what);
    peer.sendText(why, "message de fin");
}

using zep::File;
} // namespace

void serveDownload(Peer& peer, const std::string& dataFolder)
{
    std::vector<uint8_t> pathFrame, params;
    if (peer.receive(pathFrame, "chemin hôte") != Rx::Ok || peer.receive(params, "paramètres de réception") != Rx::Ok)
        return;
    HostPath hp = resolveHostPath(dataFolder, peer.text(pathFrame));
    std::string p = peer.text(params);
    if (p.size() < 2 || (p[0] != 'O' && p[0] != 'N') || (p[1] != 'O' && p[1] != 'N')) {
        peer.fault("paramètres de réception mal formés: \"" + p + "\"");
        refuse(peer, "Paramètres de réception incorrects", "préparation: rien à transférer");
        return;
    }
    if (!hp.ok) {
        peer.note(hp.error);
        refuse(peer, hp.error, "préparation: rien à transférer");
        return;
    }
    if (params.size() - 2 > kMaxName) {
        refuse(peer, "Nom du fichier PC trop long (499 caractères au plus)", "préparation: rien à transférer");
        return;
    }
    std::error_code ec;
    if (!fs::is_regular_file(hp.local, ec)) {
        refuse(peer, "Fichier introuvable : " + hp.shown, "préparation: rien à transférer");
        return;
    }
    File f(std::fopen(hp.local.c_str(), "rb"));
    if (!f) {
        refuse(peer, "Lecture impossible : " + hp.shown, "préparation: rien à transférer");
        return;
    }
    // Translation letter first, then the ZIP letter: the reverse of the request.
    std::vector<uint8_t> prep{params[1], params[0]};
    prep.insert(prep.end(), params.begin() + 2, params.end());
    if (!peer.send(prep.data(), prep.size(), "préparation"))
        return;
    std::vector<uint8_t> answer;
    if (peer.receive(answer, "réponse à la préparation") != Rx::Ok)
        return;
    if (peer.text(answer) != "OK") {
        peer.sendText("Transfert abandonné par le PC : " + peer.text(answer), "message de fin");
        return;
    }
    std::vector<uint8_t> block(kMaxFrame);
    uint64_t total = 0;
    bool readError = false;
    for (;;) {
        std::size_t n = std::fread(block.data(), 1, block.size(), f.get());
        if (n > 0) {
            uint8_t ann[2];
            hostlink::putBE16(ann, uint16_t(n));
            if (!peer.send(ann, 2, "annonce de bloc") || !peer.send(block.data(), n, "données"))
                return;
            total += n;
        }
        if (n < block.size()) {
            readError = std::ferror(f.get()) != 0;
            break;
        }
    }
    uint8_t end[2] = {0, 0};
    if (!peer.send(end, 2, "fin des blocs") || peer.receive(answer, "fin de réception") != Rx::Ok)
        return;
    if (readError)
        peer.sendText("Erreur de lecture de " + hp.shown + " après " + std::to_string(total) + " octets",
                      "message de fin");
    else if (peer.text(answer) != "OK")
        peer.sendText("Transfert terminé avec une erreur du PC : " + peer.text(answer), "message de fin");
    else
        peer.sendText("Transfert terminé : " + std::to_string(total) + " octets", "message de fin");
}

void serveUpload(Peer& peer, const std::string& dataFolder)
{
    std::vector<uint8_t> pathFrame;
    if (peer.receive(pathFrame, "chemin hôte") != Rx::Ok)
        return;
    HostPath hp = resolveHostPath(dataFolder, peer.text(pathFrame));
    if (!hp.ok) {
        peer.note(hp.error);
        refuse(peer, hp.error, "refus");
        return;
    }
    std::error_code ec;
    fs::path target(hp.local);
    fs::create_directories(target.parent_path(), ec);
    if (fs::is_directory(target, ec)) {
        refuse(peer, "Un dossier porte déjà ce nom : " + hp.shown, "refus");
        return;
    }
    // Written beside the target and renamed at the end: a failed upload leaves the old file.
    std::string tmp = hp.local + ".part" + std::to_string(peer.id());
    File f(std::fopen(tmp.c_str(), "wb"));
    if (!f) {
        refuse(peer, "Écriture impossible : " + hp.shown, "refus");
        return;
    }
    auto drop = [&]() {
        f.reset();
        ::unlink(tmp.c_str());
    };
    if (!peer.sendText("OK", "prêt")) {
        drop();
        return;
    }
    std::vector<uint8_t> frame;
    if (peer.receive(frame, "taille du fichier") != Rx::Ok) {
        drop();
        return;
    }
    if (frame.size() != 4) {
        peer.fault("taille du fichier sur " + std::to_string(frame.size()) + " octets au lieu de 4");
        drop();
        peer.sendText("Taille du fichier mal transmise", "message de fin");
        return;
    }
    uint64_t size = hostlink::getBE32(frame.data());
    uint64_t got = 0;
    bool writeError = false;
    for (;;) {
        Rx r = peer.receive(frame, "données");
        if (r != Rx::Ok) {
            drop();
            return;
        }
        got += frame.size();
        if (!frame.empty() && std::fwrite(frame.data(), 1, frame.size(), f.get()) != frame.size())
            writeError = true;
        if (frame.size() < kMaxFrame)
            break;
        if (got > size) {
            peer.fault("plus de données que la taille annoncée (" + std::to_string(size) + ")");
            break;
        }
    }
    if (std::fflush(f.get()) != 0)
        writeError = true;
    if (writeError) {
        drop();
        peer.sendText("Erreur d'écriture de " + hp.shown, "message de fin");
        return;
    }
    if (got != size) {
        peer.fault("reçu " + std::to_string(got) + " octets pour une taille annoncée de " + std::to_string(size));
        drop();
        peer.sendText("Transfert incomplet : " + std::to_string(got) + " octets reçus sur " + std::to_string(size),
                      "message de fin");
        return;
    }
    f.reset();
    if (std::rename(tmp.c_str(), hp.local.c_str()) != 0) {
        ::unlink(tmp.c_str());
        peer.sendText("Écriture impossible : " + hp.shown, "message de fin");
        return;
    }
    peer.sendText("Transfert terminé : " + std::to_string(got) + " octets écrits dans " + hp.shown, "message de fin");
}

std::string memberTable(const std::string& lib, const std::string& file, const std::string& member)
{
    std::string l = normaliseUser(lib), f = normaliseUser(file), m = normaliseUser(member);
    if (m.empty())
        m = f;
    if (!validObjectName(l) || !validObjectName(f) || !validObjectName(m))
        return {};
    return l + "_" + f + "_" + m;
}

namespace {
// Splits host-coded lines and tab-separated fields into UTF-8 values.
std::vector<std::vector<std::string>> splitLines(const std::vector<uint8_t>& block, const HostCodec& codec)
{
    const uint8_t lf = codec.hostByte(U'\n'), cr = codec.hostByte(U'\r'), tab = codec.hostByte(U'\t');
    std::vector<std::vector<std::string>> lines;
    std::size_t start = 0;
    while (start <= block.size()) {
        std::size_t end = start;
        while (end < block.size() && block[end] != lf)
            ++end;
        std::size_t stop = end;
        if (stop > start && block[stop - 1] == cr)
            --stop;
        if (stop > start) {
            std::vector<std::string> fields;
            std::size_t f = start;
            for (std::size_t i = start; i <= stop; ++i)
                if (i == stop || block[i] == tab) {
                    fields.push_back(codec.toUtf8(block.data() + f, i - f));
                    f = i + 1;
                }
            lines.push_back(std::move(fields));
        }
        start = end + 1;
    }
    return lines;
}

std::string sqlName(const std::string& id) { return "\"" + id + "\""; }

class TableLoader {
public:
    bool begin(const std::string& dbPath, const std::string& table, bool replace, std::string& error)
    {
        db_ = openReadWrite(dbPath, &error);
        if (!db_)
            return false;
        table_ = table;
        if (!exec("BEGIN IMMEDIATE", error))
            return false;
        columns_ = columnCount();
        if (replace && columns_ > 0 && !exec("DELETE FROM " + sqlName(table_), error))
            return false;
        return true;
    }
    bool add(const std::vector<std::string>& fields, std::string& error)
    {
        if (columns_ == 0 && !create(int(fields.size()), error))
            return false;
        if (int(fields.size()) != columns_) {
            error = "ligne " + std::to_string(lines_ + 1) + " : " + std::to_string(fields.size())
                + " zone(s) pour une table de " + std::to_string(columns_) + " colonne(s)";
            return false;
        }
        sqlite3_reset(insert_.get());
        for (int i = 0; i < columns_; ++i)
            sqlite3_bind_text(insert_.get(), i + 1, fields[i].c_str(), int(fields[i].size()), SQLITE_TRANSIENT);
        if (sqlite3_step(insert_.get()) != SQLITE_DONE) {
            error = "ligne " + std::to_string(lines_ + 1) + " : " + sqlite3_errmsg(db_.get());
            return false;
        }
        ++lines_;
        return true;
    }
    bool commit(std::string& error) { return exec("COMMIT", error); }
    int lines() const { return lines_; }

private:
    bool exec(const std::string& sql, std::string& error)
    {
        char* msg = nullptr;
        if (sqlite3_exec(db_.get(), sql.c_str(), nullptr, nullptr, &msg) != SQLITE_OK) {
            error = msg ? msg : "erreur SQLite";
            sqlite3_free(msg);
            return false;
        }
        return true;
    }
    int columnCount()
    {
        sqlite3_stmt* raw = nullptr;
        sqlite3_prepare_v2(db_.get(), ("PRAGMA table_info(" + sqlName(table_) + ")").c_str(), -1, &raw, nullptr);
        Stmt st(raw);
        int n = 0;
        while (st && sqlite3_step(st.get()) == SQLITE_ROW)
            ++n;
        if (n > 0)
            prepareInsert(n);
        return n;
    }
    bool create(int n, std::string& error)
    {
        if (n < 1 || n > 999) {
            error = "nombre de zones incorrect";
            return false;
        }
        std::string sql = "CREATE TABLE " + sqlName(table_) + " (";
        for (int i = 1; i <= n; ++i)
            sql += (i > 1 ? ", C" : "C") + std::to_string(i) + " TEXT";
        if (!exec(sql + ")", error))
            return false;
        columns_ = n;
        prepareInsert(n);
        return true;
    }
    void prepareInsert(int n)
    {
        std::string sql = "INSERT INTO " + sqlName(table_) + " VALUES (";
        for (int i = 0; i < n; ++i)
            sql += i ? ",?" : "?";
        sqlite3_stmt* raw = nullptr;
        sqlite3_prepare_v2(db_.get(), (sql + ")").c_str(), -1, &raw, nullptr);
        insert_.reset(raw);
    }

    Db db_;
    Stmt insert_;
    std::string table_;
    int columns_ = 0;
    int lines_ = 0;
};
} // namespace

void serveTableUpload(Peer& peer, const std::string& dbPath)
{
    std::vector<uint8_t> params;
    if (peer.receive(params, "paramètres de la table") != Rx::Ok)
        return;
    std::string p = peer.text(params);
    if (params.size() != kTableParamsSize || (p.back() != '0' && p.back() != '1')) {
        peer.fault("paramètres de la table mal formés (" + std::to_string(params.size()) + " octets, 31 attendus)");
        refuse(peer, "Paramètres de la table incorrects", "refus");
        return;
    }
    auto field = [&](int i) { return peer.codec().toUtf8(params.data() + 10 * i, 10); };
    std::string table = memberTable(field(0), field(1), field(2));
    if (table.empty()) {
        refuse(peer, "Nom de bibliothèque, de fichier ou de membre incorrect", "refus");
        return;
    }
    bool replace = p.back() == '0';
    TableLoader loader;
    std::string error;
    if (!loader.begin(dbPath, table, replace, error)) {
        refuse(peer, "Table " + table + " inaccessible : " + error, "refus");
        return;
    }
    if (!peer.sendText("OK", "prêt"))
        return;
    std::vector<uint8_t> block;
    int blocks = 0;
    for (;;) {
        if (peer.receive(block, "bloc de lignes") != Rx::Ok)
            return; // the transaction is rolled back
        if (blocks > 0 && block.size() == 1 && block[0] == kBlockAnswerMark)
            break; // end message
        ++blocks;
        for (auto& fields : splitLines(block, peer.codec()))
            if (!loader.add(fields, error))
                break;
        if (!error.empty()) {
            uint8_t stop = kNothing;
            peer.send(&stop, 1, "arrêt");
            peer.sendText("Chargement annulé, " + table + " inchangée : " + error, "message de fin");
            return;
        }
        std::vector<uint8_t> ans{kBlockAnswerMark};
        auto text = peer.codec().fromUtf8("OK " + std::to_string(loader.lines()));
        ans.insert(ans.end(), text.begin(), text.end());
        if (!peer.send(ans.data(), ans.size(), "réponse au bloc"))
            return;
    }
    if (!loader.commit(error)) {
        peer.sendText("Chargement annulé : " + error, "message de fin");
        return;
    }
    peer.sendText(std::to_string(loader.lines()) + " ligne(s) " + (replace ? "remplacent le contenu de " : "ajoutée(s) à ")
                      + table,
                  "message de fin");
}

} // namespace demohost
