// The results-document vocabulary and which element may stand directly under which.
#pragma once

#include <string_view>

namespace qovx {

constexpr int kFirstVocabularyId = 6;  // RESULTS
constexpr int kLastVocabularyId = 47;  // ARRAY

// The vocabulary id of an element name (exact, case-sensitive), or 0 if it is not in it.
int vocabularyId(std::string_view name);

// Whether a child of childType may stand under a parent of parentType.
bool childAllowed(int parentType, int childType);

}  // namespace qovx
