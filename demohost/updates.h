#pragma once
// The program update list a terminal login can be offered: the files of a folder
// with their sizes and times, and each file the client asks for, in frames.

#include "demohost/peer.h"

#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

namespace demohost {

struct UpdateFile {
    std::string name;              // relative path with '/' separators
    std::vector<uint8_t> hostName; // the name as listed, in the host code page
    uint32_t size = 0;
    uint32_t time = 0;             // modification time, seconds since 1970
};

// The regular files under folder (links are neither listed nor followed), in name
// order; a name of more than 199 host bytes and a file of 4 GiB or more are left out.
std::vector<UpdateFile> listUpdateFolder(const std::string& folder, const HostCodec& codec);

// The list frame: one entry per file, then a zero name length, within one frame.
// The files that did not fit are dropped from files.
std::vector<uint8_t> updateListFrame(std::vector<UpdateFile>& files);

// What one client did with its list.
struct UpdateExchange {
    std::vector<std::string> requested;
    int finalByte = -1; // -1: none came
};

// Sends the list of folder, then each file the client asks for (each at most once,
// and only listed ones) until its final byte. Every request must come within
// wait. False when the connection ended or the client asked for anything else.
bool offerUpdates(Peer& peer, const std::string& folder, std::chrono::seconds wait, UpdateExchange& out);

} // namespace demohost
