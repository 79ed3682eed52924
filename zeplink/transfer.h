#pragma once
// File transfers: a host file to the PC (zficpc), a PC file to the host
// (zficas) and a PC text file into a host table (zusql).

#include "session.h"

namespace zeplink {

// Preparation message of a download: translation letter, ZIP letter, file name.
constexpr int kDownTranslate = 0;
constexpr int kDownZip = 1;
constexpr int kDownName = 2;

// Size of the blocks read from a PC file.
constexpr std::size_t kBlock = hostlink::kMessageCapacity;

// Each returns true when the transfer ran to its end: the host did not refuse or
// stop it, and the PC side did its part (zetat reports it).
bool zficpc(Session& s, hostlink::Connection& conn);
bool zficas(Session& s, hostlink::Connection& conn, const char* pcfile, char letter);
bool zusql(Session& s, hostlink::Connection& conn, const char* pcfile);

} // namespace zeplink
