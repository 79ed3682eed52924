#pragma once
// The program update list sent during the terminal login, and the download of
// each file that is missing or older on the PC.

#include "link.h"

#include <cstdint>
#include <string>
#include <vector>

namespace hostlink {

// The progress window of the update.
class UpdateUi {
public:
    virtual ~UpdateUi() = default;
    virtual void showUpdateWindow(bool visible) { (void)visible; }
    // Gauge and label shown (with the label text) or hidden.
    virtual void showDownload(bool visible, const std::string& label, uint32_t size)
    {
        (void)visible; (void)label; (void)size;
    }
    virtual void setProgress(uint32_t received) { (void)received; }
};

struct UpdateEntry {
    std::string hostName; // as sent, translated to the PC code page
    uint32_t size = 0;
    uint32_t time = 0;    // seconds since 1970
};

constexpr const char* kUpdateMarker = "zepmaj.dat";
constexpr std::size_t kMaxUpdateName = 199;

// Parses the list frame (already received). Stops at a zero name length or at an
// entry that does not fit the frame; names longer than 199 bytes are dropped.
std::vector<UpdateEntry> parseUpdateList(const uint8_t* frame, int length, const uint8_t* tabhote);

// A host name that stays inside the program folder: relative, no ".." part.
bool isSafeUpdateName(const std::string& hostName);

// Downloads one entry when needed (rcvfic). Returns true when the running
// program was replaced (written beside it with its last character as '_').
bool rcvfic(const LinkState& link, const UpdateEntry& entry, const std::string& programFolder,
            const std::string& programPath, UpdateUi& ui);

// Walks a received list frame of more than one byte and sends the final byte.
// Returns true when the program itself was replaced.
bool processUpdateList(const LinkState& link, const uint8_t* frame, int length,
                       const std::string& programFolder, const std::string& programPath, UpdateUi& ui);

} // namespace hostlink
