/*
 * Maps results-document element names to the ids 6..47 and decides which ids may appear directly
 * under which. kNames lists the names in id order for vocabularyId. The local Id enum gives the
 * same ids names for building kRules, where each parent has a 64-bit mask with bit n set for each
 * child id n it accepts. childAllowed finds the parent's rule with ruleFor and tests the child's
 * bit; a parent without a rule accepts any child.
 */
#include "qovvocabulary.h"

#include <array>
#include <cstdint>
#include <initializer_list>

namespace qovx {
namespace {

// Entry i is the name of id kFirstVocabularyId + i, giving 42 entries. The order must match the Id
// enum exactly, because the two lists are kept separately.
constexpr std::array<std::string_view, kLastVocabularyId - kFirstVocabularyId + 1> kNames = {"RESULTS",
                                                                                             "RESULTSHEADER",
                                                                                             "RESULT",
                                                                                             "COUNTRY",
                                                                                             "LANGUAGE",
                                                                                             "REGULATION",
                                                                                             "CUSTOMER",
                                                                                             "NAME",
                                                                                             "ADDRESS",
                                                                                             "VEHICLE",
                                                                                             "HEADER",
                                                                                             "SECTION",
                                                                                             "SUMMARY",
                                                                                             "IDENT",
                                                                                             "DATA",
                                                                                             "EQUIPMENT",
                                                                                             "START_TEST",
                                                                                             "END_TEST",
                                                                                             "OPERATOR",
                                                                                             "CONTROL_NO",
                                                                                             "STEP",
                                                                                             "MEAS",
                                                                                             "VALUE",
                                                                                             "TITLE",
                                                                                             "ORDER",
                                                                                             "ADDITIONALIDENT",
                                                                                             "WORKSHOP",
                                                                                             "HUMIDITY",
                                                                                             "TEMPERATURE",
                                                                                             "ATMOSPHERIC_PRESSURE",
                                                                                             "RESPONSIBLE_OPERATOR",
                                                                                             "DEFECT",
                                                                                             "DRIVER",
                                                                                             "REF",
                                                                                             "PROTOCOL_NO",
                                                                                             "MEAS_ROW",
                                                                                             "DIAGRAM",
                                                                                             "GRAPH",
                                                                                             "X_AXIS",
                                                                                             "Y_AXIS",
                                                                                             "Z_AXIS",
                                                                                             "ARRAY"};

// Starting at 6 lines the enum up with kFirstVocabularyId; vocabularyId reserves 0 for names
// outside the vocabulary.
enum Id : int {
    RESULTS = 6,
    RESULTSHEADER,
    RESULT,
    COUNTRY,
    LANGUAGE,
    REGULATION,
    CUSTOMER,
    NAME,
    ADDRESS,
    VEHICLE,
    HEADER,
    SECTION,
    SUMMARY,
    IDENT,
    DATA,
    EQUIPMENT,
    START_TEST,
    END_TEST,
    OPERATOR,
    CONTROL_NO,
    STEP,
    MEAS,
    VALUE,
    TITLE,
    ORDER,
    ADDITIONALIDENT,
    WORKSHOP,
    HUMIDITY,
    TEMPERATURE,
    ATMOSPHERIC_PRESSURE,
    RESPONSIBLE_OPERATOR,
    DEFECT,
    DRIVER,
    REF,
    PROTOCOL_NO,
    MEAS_ROW,
    DIAGRAM,
    GRAPH,
    X_AXIS,
    Y_AXIS,
    Z_AXIS,
    ARRAY
};
// Catches a changed count of enumerators, but not two names swapped against kNames.
static_assert(ARRAY == kLastVocabularyId);

// Each id must be below 64 for its shift; the largest vocabulary id, 47, fits. For example,
// bits({COUNTRY, CUSTOMER}) is (1 << 9) | (1 << 12).
constexpr std::uint64_t bits(std::initializer_list<int> ids)
{
    std::uint64_t mask = 0;
    for (int id : ids)
        mask |= std::uint64_t{1} << id;
    return mask;
}

struct Rule {
    int parent;
    std::uint64_t children;
};

// Elements with no entry here, such as LANGUAGE, VALUE or ARRAY, are unrestricted as parents.
// ruleFor takes the first matching entry, so a second entry for the same parent would never be
// consulted.
constexpr Rule kRules[] = {
    {RESULTS, bits({RESULTSHEADER, RESULT, SUMMARY, TITLE})},
    {RESULTSHEADER, bits({COUNTRY, CUSTOMER, VEHICLE, WORKSHOP, DRIVER, REF})},
    {RESULT, bits({HEADER, SECTION, SUMMARY, TITLE})},
    {COUNTRY, bits({LANGUAGE, REGULATION})},
    {VEHICLE, bits({IDENT, DATA, ADDITIONALIDENT})},
    {HEADER, bits({COUNTRY, EQUIPMENT, START_TEST, END_TEST, OPERATOR, CONTROL_NO, ORDER, HUMIDITY, TEMPERATURE,
                   ATMOSPHERIC_PRESSURE, RESPONSIBLE_OPERATOR, PROTOCOL_NO})},
    {SECTION, bits({SUMMARY, STEP, MEAS, TITLE, DEFECT, MEAS_ROW, DIAGRAM})},
    {STEP, bits({SUMMARY, MEAS, TITLE, MEAS_ROW})},
    {DEFECT, bits({SUMMARY, MEAS, TITLE, MEAS_ROW})},
    {MEAS, bits({VALUE, TITLE})},
    {X_AXIS, bits({VALUE, TITLE})},
    {Y_AXIS, bits({VALUE, TITLE})},
    {Z_AXIS, bits({VALUE, TITLE})},
    {MEAS_ROW, bits({TITLE, X_AXIS, Y_AXIS, Z_AXIS, ARRAY})},
    {DIAGRAM, bits({TITLE, X_AXIS, Y_AXIS, Z_AXIS, ARRAY})},
    {GRAPH, bits({TITLE, X_AXIS, Y_AXIS, Z_AXIS, ARRAY})},
};

// A linear scan over the 16 rules; a null result means the parent has no rule.
const Rule* ruleFor(int parentType)
{
    for (const Rule& rule : kRules)
        if (rule.parent == parentType)
            return &rule;
    return nullptr;
}

}  // namespace

int vocabularyId(std::string_view name)
{
    // Exact, case-sensitive comparison, so "RESULTS" gives 6 while "results" gives 0.
    for (std::size_t i = 0; i < kNames.size(); ++i)
        if (kNames[i] == name)
            return kFirstVocabularyId + static_cast<int>(i);
    return 0;
}

bool childAllowed(int parentType, int childType)
{
    const Rule* rule = ruleFor(parentType);
    // No rule means no restriction; this also covers a parent id of 0 or any other id outside the
    // vocabulary.
    if (!rule)
        return true;
    // The range test runs before the shift, so no int outside 6..47 is ever shifted, and such
    // children are refused under a ruled parent. Example: under COUNTRY (9), LANGUAGE (10) has its
    // bit set and passes, while VEHICLE (15) does not and fails.
    return childType >= kFirstVocabularyId && childType <= kLastVocabularyId && (rule->children >> childType & 1) != 0;
}

}  // namespace qovx
