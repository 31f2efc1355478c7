// Any bytes as an INI file: parsing never crashes, an unchanged file is written back
// byte for byte, and a written value reads back unchanged.
#include "platform/IniFile.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    korvel::IniFile ini;
    ini.parse(QByteArray(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size)));
    const QByteArray input(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    if (ini.serialize() != input)
        std::abort();
    const QStringList sections = ini.sections();
    if (!sections.isEmpty() && ini.writeRaw(sections.first().toUtf8(), "FuzzKey", "a=b ")) {
        korvel::IniFile again;
        again.parse(ini.serialize());
        if (again.readRaw(sections.first().toUtf8(), "FuzzKey") != "a=b ")
            std::abort();
    }
    return 0;
}
