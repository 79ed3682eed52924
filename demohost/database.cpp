#include "demohost/database.h"

#include "hostlink/protocol.h"

#include <algorithm>
#include <cctype>
#include <iterator>
#include <string_view>

namespace demohost {

namespace {
const char* const kSeed = R"SQL(
CREATE TABLE customers (
  ID INTEGER PRIMARY KEY,
  NAME CHAR(30) NOT NULL,
  CITY VARCHAR(30),
  BALANCE DECIMAL(11,2),
  CATEGORY CHAR(1),
  ZIP CHAR(5),
  CREATED DATE,
  NOTE VARCHAR(60)
);
CREATE TABLE orders (
  ID INTEGER PRIMARY KEY,
  CUSTOMER INTEGER NOT NULL,
  ORDERED DATE,
  AMOUNT DECIMAL(9,2),
  QTY ZONED(5,0),
  LINES SMALLINT,
  LABEL VARCHAR(40)
);
INSERT INTO customers VALUES
 (1, 'Dupont et Fils', 'Paris', 1520.75, 'A', '75011', '2019-03-14', 'Client historique'),
 (2, 'Boulangerie Lefèvre', 'Lyon', -230.40, 'B', '69002', '2020-11-02', 'Règlement à 30 jours'),
 (3, 'Société Générale d''Équipement', 'Marseille', 0, 'A', '13001', '2018-01-09', 'Dit "SGE"'),
 (4, 'Garage Müller', 'Strasbourg', 98765.43, 'C', '67000', '2021-06-30', NULL),
 (5, 'Café de la Gare', 'Nîmes', 12.5, 'B', '30000', '2022-02-28', 'Ouvert le dimanche'),
 (6, 'Atelier Noël', 'Rennes', 310.00, 'A', '35000', '2017-12-24', 'Fermé en août'),
 (7, 'Hôtel du Lac', 'Annecy', 4450.10, 'A', '74000', '2016-05-05', 'Vue sur le lac'),
 (8, 'Pâtisserie Ganache', 'Bordeaux', 77.70, 'B', '33000', '2023-03-01', NULL),
 (9, 'Imprimerie L''Écritoire', 'Lille', -1.99, 'C', '59000', '2015-09-15', 'Devis en cours'),
 (10, 'Ferme des Épis', 'Chartres', 640.00, 'B', '28000', '2020-07-14', 'Bio'),
 (11, 'Librairie L''Îlot', 'Nantes', 89.90, 'A', '44000', '2019-10-10', 'Commandes "urgent"'),
 (12, 'Menuiserie Bâti', 'Tours', 2300.00, 'C', '37000', '2018-04-01', NULL),
 (13, 'Pharmacie Centrale', 'Dijon', 150.25, 'A', '21000', '2021-01-20', 'Livraison le matin'),
 (14, 'Fromagerie Comté', 'Besançon', 999.99, 'B', '25000', '2022-08-08', NULL),
 (15, 'Transports Rhône', 'Valence', 12000.00, 'A', '26000', '2017-03-03', 'Flotte de 12 camions'),
 (16, 'Fleuriste Églantine', 'Nice', 45.00, 'B', '06000', '2023-05-12', NULL),
 (17, 'Quincaillerie Vieux-Port', 'Marseille', 0.01, 'C', '13002', '2016-11-11', 'Petit client'),
 (18, 'Cave à Vins Gaël', 'Beaune', 3300.30, 'A', '21200', '2019-09-09', 'Grand cru'),
 (19, 'Studio Zoé', 'Montpellier', -500.00, 'C', '34000', '2024-01-15', 'Relance envoyée'),
 (20, 'Boucherie Dubreuil', 'Limoges', 275.80, 'B', '87000', '2020-02-29', NULL),
 (21, 'Épicerie Fine Côté Sud', 'Toulon', 60.60, 'A', '83000', '2021-12-01', 'Produits "maison"'),
 (22, 'Opticien Regard', 'Reims', 810.00, 'B', '51100', '2018-06-18', NULL),
 (23, 'Salon Coiffure Élise', 'Metz', 33.33, 'C', '57000', '2022-04-04', 'Rendez-vous'),
 (24, 'Bureau d''Études Ampère', 'Grenoble', 7777.77, 'A', '38000', '2017-07-07', NULL),
 (25, 'Crêperie Ty Breizh', 'Quimper', 18.00, 'B', '29000', '2023-10-31', 'Galettes');
INSERT INTO orders VALUES
 (1001, 1, '2024-01-05', 1250.00, 10, 3, 'Commande "urgente"'),
 (1002, 2, '2024-01-07', 89.90, 2, 1, 'Farine de blé noir'),
 (1003, 3, '2024-02-11', 15000.50, 150, 12, 'Équipement d''atelier'),
 (1004, 1, '2024-02-20', -45.00, 1, 1, 'Avoir sur facture'),
 (1005, 5, '2024-03-01', 12.34, 4, 2, 'Cafés et crèmes'),
 (1006, 7, '2024-03-15', 999.99, 99999, 7, 'Nuitées été'),
 (1007, 9, '2024-04-02', 0.00, 0, 1, 'Épreuve gratuite'),
 (1008, 4, '2024-04-18', 7200.00, 3, 3, 'Pièces détachées Müller');
)SQL";

// Names of earlier seeds that the host code page cannot carry (it has no Œ).
const char* const kRenames = R"SQL(
UPDATE customers SET NAME = 'Imprimerie L''Écritoire' WHERE ID = 9 AND NAME = 'Imprimerie Œuvre';
UPDATE customers SET NAME = 'Boucherie Dubreuil' WHERE ID = 20 AND NAME = 'Boucherie Dubœuf';
)SQL";

Db open(const std::string& path, int flags, std::string* error)
{
    sqlite3* raw = nullptr;
    int rc = sqlite3_open_v2(path.c_str(), &raw, flags, nullptr);
    Db db(raw);
    if (rc != SQLITE_OK) {
        if (error)
            *error = raw ? sqlite3_errmsg(raw) : "base de données inaccessible";
        return nullptr;
    }
    sqlite3_busy_timeout(raw, 10000);
    sqlite3_limit(raw, SQLITE_LIMIT_ATTACHED, 0);
    return db;
}

int denyAttach(void*, int action, const char*, const char*, const char*, const char*)
{
    return action == SQLITE_ATTACH || action == SQLITE_DETACH ? SQLITE_DENY : SQLITE_OK;
}

// The functions a client's query may call: text, numbers, dates, aggregates
// and windows. Nothing that reaches past the values (fts3_tokenizer hands out
// a pointer, load_extension loads code) or makes large values from nothing.
constexpr std::string_view kAllowedFunctions[] = {
    "abs", "avg", "ceil", "ceiling", "char", "coalesce", "concat", "concat_ws", "count", "cume_dist", "date",
    "datetime", "dense_rank", "exp", "first_value", "floor", "format", "glob", "group_concat", "hex", "ifnull",
    "iif", "instr", "julianday", "lag", "last_value", "lead", "length", "like", "likelihood", "likely", "ln", "log",
    "log10", "lower", "ltrim", "max", "min", "mod", "nth_value", "ntile", "nullif", "octet_length", "percent_rank",
    "pi", "pow", "power", "printf", "quote", "rank", "replace", "round", "row_number", "rtrim", "sign", "sqrt",
    "strftime", "string_agg", "substr", "substring", "sum", "time", "timediff", "total", "trim", "trunc", "typeof",
    "unicode", "unixepoch", "unlikely", "upper",
};

bool allowedFunction(const char* name)
{
    if (!name)
        return false;
    std::string lower(name);
    for (char& c : lower)
        c = char(std::tolower(static_cast<unsigned char>(c)));
    return std::find(std::begin(kAllowedFunctions), std::end(kAllowedFunctions), lower) != std::end(kAllowedFunctions);
}

// Queries of clients: reading tables, through the allowed functions only.
int authorizeQuery(void*, int action, const char*, const char* arg2, const char*, const char*)
{
    switch (action) {
    case SQLITE_ATTACH:
    case SQLITE_DETACH:
    case SQLITE_PRAGMA:
        return SQLITE_DENY;
    case SQLITE_FUNCTION:
        return allowedFunction(arg2) ? SQLITE_OK : SQLITE_DENY;
    default:
        return SQLITE_OK;
    }
}

// Bounds on what one query may ask of the server.
constexpr int kMaxValueLength = 1 << 20;
constexpr int kMaxSqlLength = hostlink::kMessageCapacity;
constexpr int kMaxExprDepth = 100;
} // namespace

std::string databasePath(const std::string& dataFolder) { return dataFolder + "/demo.sqlite"; }

bool seedDatabase(const std::string& path, std::string* error)
{
    Db db = openReadWrite(path, error);
    if (!db)
        return false;
    sqlite3_stmt* raw = nullptr;
    sqlite3_prepare_v2(db.get(), "SELECT count(*) FROM sqlite_master", -1, &raw, nullptr);
    Stmt st(raw);
    if (!st || sqlite3_step(st.get()) != SQLITE_ROW) {
        if (error)
            *error = sqlite3_errmsg(db.get());
        return false;
    }
    bool seeded = sqlite3_column_int(st.get(), 0) > 0;
    st.reset();
    if (seeded) {
        // A database without these rows or tables is left as it is.
        sqlite3_exec(db.get(), kRenames, nullptr, nullptr, nullptr);
        return true;
    }
    char* msg = nullptr;
    std::string script = std::string("BEGIN;") + kSeed + "COMMIT;";
    if (sqlite3_exec(db.get(), script.c_str(), nullptr, nullptr, &msg) != SQLITE_OK) {
        if (error)
            *error = msg ? msg : "création de la base impossible";
        sqlite3_free(msg);
        return false;
    }
    return true;
}

Db openReadOnly(const std::string& path, std::string* error)
{
    Db db = open(path, SQLITE_OPEN_READONLY | SQLITE_OPEN_NOMUTEX, error);
    if (!db)
        return db;
    sqlite3* raw = db.get();
    sqlite3_db_config(raw, SQLITE_DBCONFIG_DEFENSIVE, 1, nullptr);
    sqlite3_db_config(raw, SQLITE_DBCONFIG_TRUSTED_SCHEMA, 0, nullptr);
    sqlite3_db_config(raw, SQLITE_DBCONFIG_ENABLE_LOAD_EXTENSION, 0, nullptr);
    sqlite3_limit(raw, SQLITE_LIMIT_LENGTH, kMaxValueLength);
    sqlite3_limit(raw, SQLITE_LIMIT_SQL_LENGTH, kMaxSqlLength);
    sqlite3_limit(raw, SQLITE_LIMIT_EXPR_DEPTH, kMaxExprDepth);
    sqlite3_set_authorizer(raw, authorizeQuery, nullptr);
    return db;
}

Db openReadWrite(const std::string& path, std::string* error)
{
    Db db = open(path, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX, error);
    if (db)
        sqlite3_set_authorizer(db.get(), denyAttach, nullptr);
    return db;
}

} // namespace demohost
