#include "demohost/notes.h"

#include "demohost/database.h"

namespace demohost {

namespace {

constexpr int kBusyMs = 2000;
constexpr const char* kCreate = "CREATE TABLE IF NOT EXISTS postits (user TEXT NOT NULL, screen TEXT NOT NULL, "
                                "name TEXT NOT NULL, date TEXT NOT NULL, content BLOB NOT NULL, "
                                "PRIMARY KEY (user, screen, name))";

Db open(const std::string& path)
{
    std::string err;
    Db db = openReadWrite(path, &err);
    if (db) {
        sqlite3_busy_timeout(db.get(), kBusyMs);
        sqlite3_exec(db.get(), kCreate, nullptr, nullptr, nullptr);
    }
    return db;
}

Stmt prepare(const Db& db, const char* sql)
{
    sqlite3_stmt* raw = nullptr;
    sqlite3_prepare_v2(db.get(), sql, -1, &raw, nullptr);
    return Stmt(raw);
}

void bindText(const Stmt& st, int i, const std::string& s)
{
    sqlite3_bind_text(st.get(), i, s.data(), int(s.size()), SQLITE_TRANSIENT);
}

} // namespace

bool NoteStore::save(const std::string& user, const std::string& screen, const StoredNote& note)
{
    Db db = open(dbPath_);
    if (!db)
        return false;
    // Deleted first, so a replaced note takes its place at the end.
    Stmt del = prepare(db, "DELETE FROM postits WHERE user = ? AND screen = ? AND name = ?");
    Stmt ins = prepare(db, "INSERT INTO postits (user, screen, name, date, content) VALUES (?, ?, ?, ?, ?)");
    if (!del || !ins)
        return false;
    bindText(del, 1, user);
    bindText(del, 2, screen);
    bindText(del, 3, note.name);
    bindText(ins, 1, user);
    bindText(ins, 2, screen);
    bindText(ins, 3, note.name);
    bindText(ins, 4, note.date);
    sqlite3_bind_blob(ins.get(), 5, note.content.data(), int(note.content.size()), SQLITE_TRANSIENT);
    sqlite3_exec(db.get(), "BEGIN", nullptr, nullptr, nullptr);
    bool ok = sqlite3_step(del.get()) == SQLITE_DONE && sqlite3_step(ins.get()) == SQLITE_DONE;
    sqlite3_exec(db.get(), ok ? "COMMIT" : "ROLLBACK", nullptr, nullptr, nullptr);
    return ok;
}

bool NoteStore::remove(const std::string& user, const std::string& screen, const std::string& name)
{
    Db db = open(dbPath_);
    if (!db)
        return false;
    Stmt del = prepare(db, "DELETE FROM postits WHERE user = ? AND screen = ? AND name = ?");
    if (!del)
        return false;
    bindText(del, 1, user);
    bindText(del, 2, screen);
    bindText(del, 3, name);
    return sqlite3_step(del.get()) == SQLITE_DONE;
}

std::vector<StoredNote> NoteStore::list(const std::string& user, const std::string& screen) const
{
    std::vector<StoredNote> out;
    Db db = open(dbPath_);
    if (!db)
        return out;
    Stmt st = prepare(db, "SELECT name, date, content FROM postits WHERE user = ? AND screen = ? ORDER BY rowid");
    if (!st)
        return out;
    bindText(st, 1, user);
    bindText(st, 2, screen);
    while (sqlite3_step(st.get()) == SQLITE_ROW) {
        StoredNote n;
        n.name = reinterpret_cast<const char*>(sqlite3_column_text(st.get(), 0));
        n.date = reinterpret_cast<const char*>(sqlite3_column_text(st.get(), 1));
        auto* blob = static_cast<const uint8_t*>(sqlite3_column_blob(st.get(), 2));
        n.content.assign(blob, blob + sqlite3_column_bytes(st.get(), 2));
        out.push_back(std::move(n));
    }
    return out;
}

} // namespace demohost
