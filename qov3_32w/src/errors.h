// Error codes of the library, their texts and the socket error texts.
#pragma once

#include <cstdint>

namespace qov {

enum QovError : int32_t {
    QOV_OK = 0,
    QOV_ERR_PARAM = -1,
    QOV_ERR_CREATE = -2,
    QOV_ERR_SEND = -5,
    QOV_ERR_TIMEOUT = -6,
    QOV_ERR_DONTLINGER = -8,
    QOV_ERR_CONNECT = -9,
    QOV_ERR_NOT_CONNECTED = -13,
    QOV_ERR_FILE_NOT_FOUND = -15,
    QOV_ERR_READ = -16,
    QOV_ERR_TOO_BIG = -17,
    QOV_ERR_RECEIVE = -18,
    QOV_ERR_DISCONNECT = -19,
    QOV_ERR_INVALID_DATA = -20,
    QOV_ERR_WRITE = -21,
    QOV_ERR_INCOMPLETE = -22,
    QOV_ERR_NO_MEMORY = -33,
    QOV_ERR_NOT_READ = -34,
    QOV_ERR_NOT_IMPLEMENTED = -36,
    QOV_ERR_NO_NUMBER = -38,
    QOV_ERR_NO_TIME = -39,
    QOV_ERR_SELECT = -40,
    QOV_ERR_BUFFER_SIZE = -45,
    QOV_ERR_UNICODE = -46,
    QOV_ERR_OUTDATED = -47,
    QOV_ERR_REFERENCE_ID = -48,
    QOV_ERR_HEADER_ID = -49,
    QOV_ERR_HEADER_DID = -50,
    QOV_ERR_HEADER_DLOC = -51,
    QOV_ERR_HEADER_VERSION = -52,
    QOV_ERR_EMPTY_KEY = -53,
    QOV_ERR_OPERATION = -54,
};

// Text of a status code; "undefined error code" outside 0 to -54.
const char* errorText(int32_t code);

// Windows Sockets error numbers are kept so that traces read the same on every platform.
int wsaFromErrno(int err);
// "(WSAE...): ..." for a Windows Sockets number, "(???): Unknown error or no error" otherwise.
const char* socketErrorText(int wsaCode);
// "Winsock Error %d %s", formatted into a buffer of the calling thread.
const char* winsockErrorString(int wsaCode);

}  // namespace qov
