#pragma once
// Code-page translation tables: tabhote (host to PC, from the login) and tabpc,
// its inverse.

#include <cstdint>

namespace hostlink {

using CodeTable = uint8_t[256];

// tabpc[tabhote[i]] = i for i ascending: the higher host byte wins a collision;
// entries no position reaches keep their content.
void tabinverse(const uint8_t* tabhote, uint8_t* tabpc);
// True when every byte value appears exactly once in the 256 entries.
bool isOneToOne(const uint8_t* table);
// Replaces each of the first count bytes b of data by table[b].
void traduit(unsigned count, uint8_t* data, const uint8_t* table);

// The PC code page announced at login: ZEP_CODEPAGE when it holds a number, else 1252.
uint32_t announcedCodePage();

} // namespace hostlink
