#pragma once
// The system's well-known folders, each with a trailing separator.

#include <QString>

namespace korvel {

enum class SpecialFolderId {
    CommonAppData,  // data shared by all users of this machine
    UserAppData,    // data of the current user
};

// Empty when the folder cannot be determined.
QString SpecialFolder(SpecialFolderId id);

}  // namespace korvel
