// Where a received file is written. Its name is predictable (a counter), so it is created
// exclusively, never through a symbolic link, readable by this user alone, and in a folder
// that nobody else can write to.
#pragma once

#include <string>

namespace qov {

// Folder for received files: the first set of QOVTMP, TMP, TEMP, TMPDIR, TEMPDIR, else ".",
// one trailing separator removed. It is used as it is when it belongs to this user and no one
// else may write to it; otherwise (a shared folder such as /tmp) its subfolder "qov-<uid>"
// (mode 0700) is used, created when missing and refused when it is not this user's own.
// Returns the folder, or an empty string with err set to the errno value.
std::string receivedFileFolder(int& err);

// Creates the next free "%08ld.qov" ("%08ld.exe" for an installation file, reference 'X')
// with O_CREAT | O_EXCL | O_NOFOLLOW and mode 0600 in that folder. The counter is shared by
// the process and keeps counting across transfers. Returns the open descriptor and sets path,
// or returns -errno.
int createReceivedFile(char16_t referenceId, std::string& path);

}  // namespace qov
