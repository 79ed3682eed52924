#pragma once
// File operations: host file to PC (20), PC file to host (50) and PC file
// into a database table member (40).

#include <string>

namespace demohost {

class Peer;

void serveDownload(Peer& peer, const std::string& dataFolder);
void serveUpload(Peer& peer, const std::string& dataFolder);
void serveTableUpload(Peer& peer, const std::string& dbPath);

// The first byte of every block answer of a table upload; the PC's end
// message repeats it, which tells it apart from a block of one character.
constexpr uint8_t kBlockAnswerMark = 0x01;

// The SQLite table of a library, file and member: LIB_FILE_MEMBER (the
// member defaults to the file). Empty when a name is not a host name.
std::string memberTable(const std::string& lib, const std::string& file, const std::string& member);

} // namespace demohost
