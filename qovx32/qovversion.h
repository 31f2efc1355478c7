// The library's own version; the creation comment of every written document carries it.
#pragma once

namespace qovx {

constexpr int kVersionMajor = 1;
constexpr int kVersionMinor = 6;
constexpr int kVersionPatch = 0;
constexpr int kVersionBuild = 0;

}  // namespace qovx
