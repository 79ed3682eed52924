#pragma once
// SQL extraction (operation 10): the query runs on the demo database and its
// result goes out as a host would send it: column descriptions, then rows in
// blocks of at most 32,767 bytes.

#include "demohost/codec.h"
#include "demohost/database.h"

#include <atomic>
#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

namespace demohost {

class Peer;

struct ColumnSpec {
    uint8_t type = 0;   // kTypeBinary, kTypeChar, ...
    int length = 0;     // bytes in each row
    int digits = 0;     // P and Z
    int decimals = 0;   // P and Z
    std::string name;   // UTF-8
    bool scan = false;  // no declared type: decided from the values
};

// The host form of a declared SQL type: CHAR(n) C, VARCHAR(n) V, DECIMAL and
// NUMERIC(p,s) P, ZONED(p,s) Z, SMALLINT B2, INTEGER B4, DATE/TIME/TIMESTAMP C.
// A missing or other type is left to a scan of the values (scan = true).
ColumnSpec columnFromDeclared(const char* declared);

constexpr std::size_t kDescriptorSize = 37;
constexpr std::size_t kBlockHeaderSize = 8;

// The column-description block.
std::vector<uint8_t> descriptionBlock(const std::vector<ColumnSpec>& cols, const HostCodec& codec);
// Appends the host form of column i of the current row; false with a reason.
bool encodeValue(const ColumnSpec& col, sqlite3_stmt* st, int i, const HostCodec& codec,
                 std::vector<uint8_t>& row, std::string* error);

// Serves one extraction after the operation code. A query is interrupted when
// stopping turns true, when it has run longer than longest, or when the client
// has gone.
void serveExtraction(Peer& peer, const std::string& dbPath, const std::atomic<bool>* stopping = nullptr,
                     std::chrono::seconds longest = std::chrono::seconds(60));

} // namespace demohost
