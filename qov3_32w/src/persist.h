// Saved form of a SEND record: its raw image, starting with the header ('S' and version).
// Written as UTF-16LE; read back in UTF-16LE or UTF-16BE, with or without byte-order mark,
// or as 8-bit text.
#pragma once

#include <cstddef>
#include <cstdint>

#include "qov3.h"

namespace qov::persist {

// Image of the record: 4096 bytes for version "02.00", else 2048. Returns its size.
size_t saveImage(const char16_t* record, uint8_t* out);

// Reads an image through fl; on success fills units (at most 2048) and count, else returns
// -16 (short or empty read) or -46 (not a record image) and leaves units unspecified.
int32_t loadImage(LOADPROC fl, void* user, char16_t* units, size_t* count);

}  // namespace qov::persist
