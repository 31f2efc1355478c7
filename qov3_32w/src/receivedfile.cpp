/*
 * Picks the folder for received files and creates each file there under a counter-based name.
 * receivedFileFolder uses the configured folder as it is only when it is a directory owned by the
 * effective user and not writable by group or others. Otherwise it falls back to a per-user
 * subfolder, which is created with mode 0700 and checked again before use. createReceivedFile asks
 * for that folder first, then tries successive counter values until an exclusive open succeeds.
 */
#include "receivedfile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>

namespace qov {

namespace {

// The atomic increment gives each thread its own number, but other processes use the same names,
// so O_EXCL is still what claims a file.
std::atomic<long> fileCounter{0};
constexpr int kMaxNameTries = 100000;  // names taken by others are skipped, but not for ever

std::string configuredFolder()
{
    std::string dir = ".";
    for (const char* name : {"QOVTMP", "TMP", "TEMP", "TMPDIR", "TEMPDIR"}) {
        if (const char* v = std::getenv(name)) {
            dir = v;
            break;
        }
    }
    // The size test keeps a bare "/" as the root rather than turning it into an empty string.
    if (dir.size() > 1 && (dir.back() == '/' || dir.back() == '\\'))
        dir.pop_back();
    return dir;
}

bool ownedByUsAlone(const struct stat& st, mode_t forbidden)
{
    return S_ISDIR(st.st_mode) && st.st_uid == geteuid() && (st.st_mode & forbidden) == 0;
}

}  // namespace

std::string receivedFileFolder(int& err)
{
    err = 0;
    const std::string dir = configuredFolder();
    struct stat st {};
    if (stat(dir.c_str(), &st) == 0 && ownedByUsAlone(st, S_IWGRP | S_IWOTH))
        return dir;
    char name[32];  // not std::to_string: its digit table would be exported from the library
    std::snprintf(name, sizeof name, "/qov-%u", static_cast<unsigned>(geteuid()));
    const std::string own = dir + name;
    if (mkdir(own.c_str(), 0700) != 0 && errno != EEXIST) {
        err = errno;
        return {};
    }
    // lstat, not stat, so a symbolic link named qov-<uid> is seen as a link and fails the S_ISDIR
    // test instead of being followed.
    if (lstat(own.c_str(), &st) != 0) {
        err = errno;
        return {};
    }
    if (!ownedByUsAlone(st, S_IRWXG | S_IRWXO)) {
        err = EACCES;  // a link, or a folder someone else made or may write to
        return {};
    }
    return own;
}

int createReceivedFile(char16_t referenceId, std::string& path)
{
    int err = 0;
    const std::string dir = receivedFileFolder(err);
    if (dir.empty())
        return -err;
    const char* ext = referenceId == u'X' ? "exe" : "qov";
    for (int tries = 0; tries < kMaxNameTries; ++tries) {
        char name[64];
        std::snprintf(name, sizeof name, "%08ld.%s", fileCounter++, ext);
        std::string candidate = dir + "/" + name;
        int fd = open(candidate.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (fd >= 0) {
            path = std::move(candidate);
            return fd;
        }
        // Only a name already taken moves on to the next number; any other failure ends the
        // search.
        if (errno != EEXIST)
            return -errno;
    }
    return -EEXIST;
}

}  // namespace qov
