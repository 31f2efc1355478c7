/*
 * Turns the library's status codes and socket error numbers into text for traces. Library codes
 * run from 0 down to -54, and each one indexes a fixed table by its negated value. Socket errors
 * are handled in two steps. wsaFromErrno first maps an errno of this platform onto the Windows
 * Sockets number. socketErrorText or winsockErrorString then look that number up. Every lookup is
 * a linear scan over a small constant table, so the order of entries matters only where one key
 * appears twice.
 */
#include "errors.h"

#include <cerrno>
#include <cstdio>
#include <iterator>

namespace qov {

namespace {

// Index i holds the text for status code -i, so entry 17 answers QOV_ERR_TOO_BIG (-17).
const char* const kErrorTexts[] = {
    "no error, successful",
    "parameter not valid",
    "can't create socket or file",
    "can't set socket to broadcast mode",
    "can't bind socket",
    "can't send data",
    "Timeout reached",
    "can't read broadcast",
    "can't set socket to dontlinger",
    "can't connect socket",
    "can't disconnect socket",
    "can't load winsock.dll",
    "no more service(s) available",
    "service is not connected",
    "service has no buffer space",
    "file not found",
    "read error in file or size = 0",
    "Data size too big for send structure or buffer",
    "can't receive data",
    "disconnect from network manager",
    "received invalid data",
    "can't write data to file",
    "incomplete receive / transmit",
    "communication was not initialized",
    "can't open serial device",
    "got data for non connected service",
    "can't set socket to nonblocking",
    "no such serial device",
    "serial device is in use",
    "internal serial error (supercom)",
    "unknown error",
    "collision on serial communication",
    "not last block in 3964 protocol",
    "no more memory available",
    "new data for service, but no read",
    "function not compiled (small lib)",
    "function not implemented",
    "message received",
    "field contains no number",
    "field contains no time",
    "call to select() failed",
    "no more communication channels",
    "data for other service received",
    "can't shutdown socket",
    "parse error",
    "buffer size is invalid (too small)",
    "invalid unicode format to load data, only UTF - 16 supported",
    "Network manager is outdated, version 3.0 or later is required",
    "Reference ID is invalid",
    "Header ID is invalid",
    "Header DId is invalid",
    "Header DLoc is invalid",
    "Header version is invalid",
    "Referenced field is empty",
    "Operation is invalid",
};
// Ties the table to the range errorText accepts: 55 entries cover codes 0 through -54, and a new
// code needs a new entry here.
static_assert(std::size(kErrorTexts) == 55);

struct SocketError {
    int code;
    const char* text;
};

// Searched linearly, so the ascending order is for reading only; a number missing here falls to
// the unknown text.
const SocketError kSocketErrors[] = {
    {10004, "(WSAEINTR): Interrupted system call"},
    {10009, "(WSAEBADF): Bad file number"},
    {10013, "(WSAEACCES): Permission denied"},
    {10014, "(WSAEFAULT): Bad address passed"},
    {10022, "(WSAEINVAL): Invalid parameter passed"},
    {10024, "(WSAEMFILE): Too many open files"},
    {10035, "(WSAEWOULDBLOCK): Operation would block"},
    {10036, "(WSAEINPROGRESS): Operation is now in progress"},
    {10037, "(WSAEALREADY): Operation is already in progress"},
    {10038, "(WSAENOTSOCK): Socket operation on non-socket"},
    {10039, "(WSAEDESTADDRREQ): Destination address required"},
    {10040, "(WSAEMSGSIZE): Message is too long"},
    {10041, "(WSAEPROTOTYPE): The protocol is of the wrong type for the socket"},
    {10042, "(WSAENOPROTOOPT): The requested protocol is not available"},
    {10043, "(WSAEPROTONOSUPPORT): The requested protocol is not supported"},
    {10044, "(WSAESOCKTNOSUPPORT): The specified socket type is not supported"},
    {10045, "(WSAEOPNOTSUPP): The specified operation is not supported"},
    {10046, "(WSAEPFNOSUPPORT): The specified protocol family is not supported"},
    {10047, "(WSAEAFNOSUPPORT): The specified address family is not supported"},
    {10048, "(WSAEADDRINUSE): The specified address is already in use"},
    {10049, "(WSAEADDRNOTAVAIL): The requested address is unassignable"},
    {10050, "(WSAENETDOWN): The network appears to be down"},
    {10051, "(WSAENETUNREACH): The network is unreachable"},
    {10052, "(WSAENETRESET): The network dropped the connection on reset"},
    {10053, "(WSAECONNABORTED): Software caused a connection abort"},
    {10054, "(WSAECONNRESET): Connection was reset by peer"},
    {10055, "(WSAENOBUFS): Out of buffer space"},
    {10056, "(WSAEISCONN): Socket is already connected"},
    {10057, "(WSAENOTCONN): Socket is not presently connected"},
    {10058, "(WSAESHUTDOWN): Can't send data because socket is shut down"},
    {10059, "(WSAETOOMANYREFS): Too many references, unable to splice"},
    {10060, "(WSAETIMEDOUT): The connection timed out"},
    {10061, "(WSAECONNREFUSED): The connection was refused"},
    {10062, "(WSAELOOP): Too many symbolic link levels"},
    {10063, "(WSAENAMETOOLONG): File name is too long"},
    {10064, "(WSAEHOSTDOWN): The host appears to be down"},
    {10065, "(WSAEHOSTUNREACH): The host is unreachable"},
    {10066, "(WSAENOTEMPTY): The directory is not empty"},
    {10067, "(WSAEPROCLIM): There are too many processes"},
    {10068, "(WSAEUSERS): There are too many users"},
    {10069, "(WSAEDQUOT): The disk quota is exceeded"},
    {10070, "(WSAESTALE): Bad NFS file handle"},
    {10071, "(WSAEREMOTE): There are too many levels of remote in the path"},
    {10091, "(WSASYSNOTREADY): Network sub-system is not ready or unusable"},
    {10092, "(WSAVERNOTSUPPORTED): The requested version is not supported"},
    {10093, "(WSANOTINITIALISED): Socket system is not initialized"},
    {10101, "(WSAEDISCO): Disconnect"},
    {11001, "(WSAHOST_NOT_FOUND): The host was not found"},
    {11002, "(WSATRY_AGAIN): Non-authoritative host not found"},
    {11003, "(WSANO_RECOVERY): Non-recoverable error"},
    {11004, "(WSANO_DATA): No information of the requested type was available"},
};

// errno values of this platform and the Windows Sockets numbers that mean the same.
const int kErrnoToWsa[][2] = {
    {EINTR, 10004},         {EBADF, 10009},        {EACCES, 10013},          {EFAULT, 10014},
    {EINVAL, 10022},        {EMFILE, 10024},       {EWOULDBLOCK, 10035},     {EINPROGRESS, 10036},
    {EALREADY, 10037},      {ENOTSOCK, 10038},     {EDESTADDRREQ, 10039},    {EMSGSIZE, 10040},
    {EPROTOTYPE, 10041},    {ENOPROTOOPT, 10042},  {EPROTONOSUPPORT, 10043}, {ESOCKTNOSUPPORT, 10044},
    {EOPNOTSUPP, 10045},    {EPFNOSUPPORT, 10046}, {EAFNOSUPPORT, 10047},    {EADDRINUSE, 10048},
    {EADDRNOTAVAIL, 10049}, {ENETDOWN, 10050},     {ENETUNREACH, 10051},     {ENETRESET, 10052},
    {ECONNABORTED, 10053},  {ECONNRESET, 10054},   {ENOBUFS, 10055},         {EISCONN, 10056},
    {ENOTCONN, 10057},      {ESHUTDOWN, 10058},    {ETOOMANYREFS, 10059},    {ETIMEDOUT, 10060},
    {ECONNREFUSED, 10061},  {ELOOP, 10062},        {ENAMETOOLONG, 10063},    {EHOSTDOWN, 10064},
    {EHOSTUNREACH, 10065},  {ENOTEMPTY, 10066},    {EUSERS, 10068},          {EDQUOT, 10069},
    {ESTALE, 10070},        {EREMOTE, 10071},      {EPIPE, 10058},           {EAGAIN, 10035},
};

}  // namespace

// Rejects positive codes and codes below -(entries - 1) before indexing. For example, 3 and -55
// both give the undefined text, while -17 reads entry 17.
const char* errorText(int32_t code)
{
    if (code > 0 || code < -static_cast<int32_t>(std::size(kErrorTexts) - 1))
        return "undefined error code";
    return kErrorTexts[-code];
}

int wsaFromErrno(int err)
{
    // The first matching pair wins. Where EAGAIN and EWOULDBLOCK share a value, both lead to 10035
    // anyway, and EPIPE is folded onto the shutdown number 10058.
    for (const auto& pair : kErrnoToWsa)
        if (pair[0] == err)
            return pair[1];
    // An errno with no Windows Sockets counterpart passes through unchanged, so the text lookup
    // later reports it as unknown.
    return err;
}

const char* socketErrorText(int wsaCode)
{
    for (const SocketError& e : kSocketErrors)
        if (e.code == wsaCode)
            return e.text;
    return "(?\?\?): Unknown error or no error";
}

const char* winsockErrorString(int wsaCode)
{
    // The buffer lives per thread, so parallel callers do not overwrite each other's text, but a
    // second call on the same thread replaces the first result.
    thread_local char buffer[160];
    // snprintf truncates rather than overflows. The longest table text plus the prefix and a
    // five-digit number stays well under 160 characters.
    std::snprintf(buffer, sizeof buffer, "Winsock Error %d %s", wsaCode, socketErrorText(wsaCode));
    return buffer;
}

}  // namespace qov
