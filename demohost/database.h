#pragma once
// The demo database: SQLite in the data folder, seeded on first start.

#include <sqlite3.h>

#include <memory>
#include <string>

namespace demohost {

struct DbCloser {
    void operator()(sqlite3* db) const { sqlite3_close_v2(db); }
};
using Db = std::unique_ptr<sqlite3, DbCloser>;
struct StmtCloser {
    void operator()(sqlite3_stmt* s) const { sqlite3_finalize(s); }
};
using Stmt = std::unique_ptr<sqlite3_stmt, StmtCloser>;

std::string databasePath(const std::string& dataFolder);
// Creates the tables and their demo rows when the database is new.
bool seedDatabase(const std::string& path, std::string* error);
// A connection for a client's query: read-only, no ATTACH nor PRAGMA, only the
// functions of an allow-list, values of at most 1 MB.
Db openReadOnly(const std::string& path, std::string* error);
Db openReadWrite(const std::string& path, std::string* error);

} // namespace demohost
