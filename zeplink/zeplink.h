#pragma once
/* libzeplink.so: sessions with the host-side server, SQL extractions and file
   transfers. Every text is a zero-terminated windows-1252 byte string. */

#ifdef __cplusplus
extern "C" {
#endif

/* Opens a session: the socket, or -1 with the reason in errtext (a cleared
   area of at least 32767 bytes, written without a terminating zero). */
int zinicom(const char* host, const char* port, const char* user, const char* password,
            unsigned char* flag, char* errtext);
/* Sends a text up to its first zero (at most 32766 bytes): 0, or an errno value. */
int zenvoi(int sock, const char* text);
/* Receives a text into an area of at least 32768 bytes, zero-terminated:
   the bytes received, or 0 / -1 when the connection is lost. */
int zrecoi(int sock, char* text);
/* Announces an operation (10 SQL, 20 host file to PC, 40 table upload, 50 PC file to host). */
void zquoi(int sock, int code);
/* Puts 255 into the flag byte. */
void zferme(int sock, unsigned char* flag);
/* Installs the host-to-PC and PC-to-host tables (256 bytes each). */
void zebcdic(const unsigned char* tabhote, const unsigned char* tabpc);
/* Work folder: base + "/tmp" + thread id, created; base itself when it cannot be. */
void zreptmp(const char* base);
/* As zreptmp; writes the folder zero-terminated, cut to capacity - 1; returns its full length. */
int zreptmp2(char* result, int capacity, const char* base);
/* Finds name below folder and keeps it as the spreadsheet script; writes its path
   (empty when not found) as zreptmp2 does and returns its full length. */
int zexcelvbs(char* result, int capacity, const char* folder, const char* name);
void zsql(int sock);
void zficpc(int sock);
void zficas(int sock, const char* pcfile, char letter);
void zusql(int sock, const char* pcfile);
/* How the last zsql, zficpc, zficas or zusql of this process ended: 0 when it ran
   to its end, -1 when the host refused or stopped it (a one-byte preparation,
   readiness or block answer), the connection was lost or the PC file could not
   be read or written. The server's closing message (zrecoi) says why. */
int zetat(void);
/* TLS keys of the caller's own configuration for the next zinicom calls of this
   process: the values of "tls" ("O" or "N") and "empreinte" (SHA-256 of the
   host's certificate, hexadecimal) as written, NULL for a key the configuration
   does not have. They may only make $XDG_CONFIG_HOME/zep/tls.ini stricter (turn
   TLS on, pin where it has no pin); zinicom refuses keys that would loosen it.
   ztls(NULL, NULL) leaves the choice to tls.ini again. */
void ztls(const char* tls, const char* empreinte);

#ifdef __cplusplus
}
#endif
