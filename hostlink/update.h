#pragma once
// The program update list sent during the terminal login, and the download of
// each file that is missing or older on the PC.
//
// A host may replace program files only when the user allows it for that host,
// and then only the files the program folder is made of: regular files, reached
// without a link, of a bounded size, written beside and renamed once whole.

#include "link.h"
#include "protocol.h"

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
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
    // The host offered an update that this installed program does not take.
    virtual void updatesFromPackageManager() {}
};

struct UpdateEntry {
    std::string hostName; // as sent, translated to the PC code page
    uint32_t size = 0;
    uint32_t time = 0;    // seconds since 1970
};

constexpr const char* kUpdateMarker = "zepmaj.dat";
constexpr std::size_t kMaxUpdateName = 199;
// Larger files are never taken from a host.
constexpr uint32_t kMaxUpdateSize = kMaxHostFile;
// The running program's replacement is written beside it under its name and this.
constexpr const char* kReplacementSuffix = "_";

// One file of the program folder, by its path relative to the folder.
struct ProgramFile {
    std::string_view name;
    bool executable;
};
// The files the installed program folder is made of: the only ones an update may write.
std::span<const ProgramFile> programFiles();
const ProgramFile* findProgramFile(std::string_view name);

// Parses the list frame (already received). Stops at a zero name length or at an
// entry that does not fit the frame; names longer than 199 bytes are dropped.
std::vector<UpdateEntry> parseUpdateList(const uint8_t* frame, int length, const uint8_t* tabhote);

struct UpdateSettings {
    bool allowed = false;       // the user lets this host update the program (maj=O in tls.ini)
    std::string programFolder;  // where updates land and the marker lives
    std::string programPath;    // the running program, written beside itself
};

// Whether a host may write into the program folder: a folder of this user that
// the user may write (by its mode and its mount). Never in a build made for the
// package manager: the updates of an installed program come from it.
bool programFolderUpdatable(const std::string& programFolder);

enum class Fetch {
    None,    // not needed or not allowed: nothing asked for
    File,    // asked for; put in place when it came whole
    Program, // the running program's replacement, written whole beside it
    Lost,    // the connection ended during the file: the file in place is untouched
};

// Whether the entry would be downloaded with the user's leave: one of the program
// folder's files, missing or older there.
bool updateWanted(const UpdateEntry& entry, const UpdateSettings& settings);

// Downloads one entry when it is allowed and needed (rcvfic).
Fetch rcvfic(const LinkState& link, const UpdateEntry& entry, const UpdateSettings& settings, UpdateUi& ui);

// Answers a received list frame of more than one byte: without the user's leave,
// or into a program folder the user may not update, no file is asked for; either
// way the final byte goes out, so the stream stays in step. Returns true when the program itself was replaced. The walk stops at
// a lost connection; the marker is removed unless the program was replaced, as
// every file in the folder is then either the old one or the whole new one.
bool processUpdateList(const LinkState& link, const uint8_t* frame, int length, const UpdateSettings& settings,
                       UpdateUi& ui);

} // namespace hostlink
