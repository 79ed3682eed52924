#pragma once
// The post-it notes the demo host keeps, per user and screen, in the demo database.

#include <cstdint>
#include <string>
#include <vector>

namespace demohost {

struct StoredNote {
    std::string name;             // UTF-8, trimmed
    std::string date;             // the 8 characters of its date, UTF-8
    std::vector<uint8_t> content; // the RTF as the PC sent it (host code)
};

class NoteStore {
public:
    // dbPath: its own database, apart from the one the SQL extraction reads.
    explicit NoteStore(std::string dbPath) : dbPath_(std::move(dbPath)) {}

    // A note of the same name on that screen is replaced.
    bool save(const std::string& user, const std::string& screen, const StoredNote& note);
    bool remove(const std::string& user, const std::string& screen, const std::string& name);
    // In the order they were saved.
    std::vector<StoredNote> list(const std::string& user, const std::string& screen) const;

private:
    std::string dbPath_;
};

} // namespace demohost
