#pragma once
// Names and captions the whole gateway shares.

namespace korvel {

inline constexpr const char* kApplicationTitle = "Korvel";
inline constexpr const char* kProgramCaption = "Korvel RVL";
inline constexpr const char* kProgramVersion = "5.0.31";
inline constexpr const char* kSettingsFileName = "Korvel.ini";
inline constexpr const char* kErrorFileName = "Error.INI";
inline constexpr const char* kDataRootName = "Korvel RVL";
inline constexpr const char* kDataRootEnvironment = "KORVEL_DATA_ROOT";
// Text returned for a language key that is missing.
inline constexpr const char* kMissingText = "Error";

}  // namespace korvel
