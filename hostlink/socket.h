#pragma once
// Socket preparation, the sockets-layer start and stop, and the error-name table.

#include "connection.h"

#include <netinet/in.h>
#include <string>

namespace hostlink {

// Filled by ouvresock: the connection and the server's IPv4 address.
struct SocketRecord {
    Connection conn;
    sockaddr_in addr{};
};

// Results of ouvresock.
enum : int {
    kSockOk = 0,
    kSockNoSocket = -1,
    kSockNoReuse = -2,
    kSockNoHost = -3, // also: keep-alive could not be set
};

// Creates a TCP socket and fills rec's address from host (dotted when it holds
// only digits and dots, else looked up by name). On -2 and -3 the socket is closed.
int ouvresock(int port, const std::string& host, SocketRecord& rec);
// Connects rec's socket to its address. False on failure (errno says why).
bool connectSocket(const SocketRecord& rec);
// The dotted form of rec's address.
std::string dottedAddress(const SocketRecord& rec);
// Local port of a connected socket, or 0.
int localPort(int sock);

// Builds the error-name table when missing and counts one start of the layer.
void initsock();
// Counts one stop and destroys the table, so the next initsock builds it again.
void finsock();
// Name of an errno value ("ECONNRESET"), empty when not in the table.
std::string errorName(int code);
// How many times the table has been built in this process (for tests).
int errorTableBuilds();

} // namespace hostlink
