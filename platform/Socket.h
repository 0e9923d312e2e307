#pragma once
// Small POSIX TCP helpers for the event paths. Every wait is bounded and can
// be cut short through a wake descriptor (CWakeEvent), so no thread blocks
// where its stop routine cannot reach it.
#include <string>
#include <vector>

struct sockaddr;

// Result of a wait.
enum class SockWait { Ready, Timeout, Woken, Error };

// Waits until fd is readable (or writable), the time-out passes (-1: none)
// or wakeFd (may be -1) becomes readable.
SockWait WaitSocket(int fd, bool bWrite, int nTimeoutMs, int wakeFd);

// Connects a TCP socket to host (name or literal) and port with a
// non-blocking connect bounded by nTimeoutMs. Returns the connected socket
// (non-blocking, close-on-exec) or -1 with nErr set to an errno value
// (ETIMEDOUT on time-out, ECANCELED when woken). Each resolved address is
// tried in turn within the one time-out.
int ConnectTcp(const std::string& strHost, int nPort, int nTimeoutMs, int wakeFd, int& nErr);

// Sends everything; false on error, time-out or wake.
bool SendAll(int fd, const void* data, size_t size, int nTimeoutMs, int wakeFd);

// A listening TCP socket on the address ("" or "0.0.0.0": every local
// address) and port. -1 with nErr (errno) and strError on failure.
int ListenTcp(const std::string& strBindAddress, int nPort, int nBacklog, int& nErr, std::string& strError);
// The port a bound socket has (for port 0).
int LocalPort(int fd);

// The numeric address of a socket address ("" for other families). IPv4
// mapped into IPv6 is given as the IPv4 text.
std::string AddressText(const sockaddr* sa);

// Every address a host name or literal stands for, as numeric texts. Literal
// addresses are not looked up.
std::vector<std::string> ResolveHostAddresses(const std::string& strHost);

// The source address the system would use to reach host: the address a peer
// there sees for us. Empty when there is no route.
std::string RouteSourceAddress(const std::string& strHost, int nPort);

// The first IPv4 address of an interface that is up and not loopback;
// empty when there is none.
std::string FirstInterfaceAddress();

// shutdown(SHUT_RDWR), ignoring errors: wakes a thread blocked on the socket.
void ShutdownSocket(int fd);
void CloseSocket(int fd);
