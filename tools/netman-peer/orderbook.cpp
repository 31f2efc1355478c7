/*
 * Parses the order book text into fixed-width order records and answers lookups on them. parse
 * walks the lines and opens a position on each [ORDER/POS] section. It writes each FIELD = VALUE
 * into that position's blank record, at the offsets given in kFields, after formatValue has
 * checked and formatted the value for its kind. Results are staged in a local list and replace
 * positions_ and the (order, position) index only when the whole text parsed. match scans the list
 * linearly, update goes through the index to replace or append, and fieldNames lists each field
 * name once.
 */
#include "orderbook.h"

#include "records.h"

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <fstream>
#include <sstream>

namespace netman {

namespace {

// Kind selects how formatValue checks a value. Text is kept as given, Time must be now or 14
// digits, Amount must be a number and is printed with %f, Flag must be T or F, and Char may be any
// one character.
enum class Kind { Text, Time, Amount, Flag, Char };

// One field of the order record. pos and width count UTF-16 characters within the record that
// parse prepares with kOrderChars blanks.
struct Field {
    const char* name;
    size_t pos;
    size_t width;
    Kind kind;
};

// Positions within the order record; the long forms of worker and item number are written
// by the same name as their short forms.
constexpr Field kFields[] = {
    {"CustNr", 0, 10, Kind::Text},
    {"CustLastName", 10, 30, Kind::Text},
    {"CustFirstName", 40, 30, Kind::Text},
    {"CustAddress", 70, 30, Kind::Text},
    {"CustZip", 100, 9, Kind::Text},
    {"CustCity", 109, 30, Kind::Text},
    {"CustTel", 139, 20, Kind::Text},
    {"CustFax", 159, 20, Kind::Text},
    {"CustTxt", 179, 80, Kind::Text},
    {"OrderDId", 259, 10, Kind::Text},
    {"OrderPlannedDLoc", 269, 10, Kind::Text},
    {"OrderRealDLoc", 279, 10, Kind::Text},
    {"OrderPlannedStart", 289, 14, Kind::Time},
    {"OrderRealStart", 303, 14, Kind::Time},
    {"OrderPlannedEnd", 317, 14, Kind::Time},
    {"OrderRealEnd", 331, 14, Kind::Time},
    {"OrderPlannedWorker", 345, 10, Kind::Text},
    {"OrderRealWorker", 355, 10, Kind::Text},
    {"OrderTxt", 365, 79, Kind::Text},
    {"OrderState", 444, 1, Kind::Char},
    {"VehCustNr", 445, 10, Kind::Text},
    {"VehDbNr", 455, 10, Kind::Text},
    {"VehLicPlate", 465, 15, Kind::Text},
    {"VehIdentNr", 480, 25, Kind::Text},
    {"VehKbaNr", 505, 10, Kind::Text},
    {"VehManufac", 515, 20, Kind::Text},
    {"VehModell", 535, 40, Kind::Text},
    {"VehKm", 575, 10, Kind::Text},
    {"VehTime", 585, 14, Kind::Time},
    {"ResultCode", 599, 1, Kind::Char},
    {"Permission", 600, 1, Kind::Flag},
    {"NextInspection", 601, 14, Kind::Time},
    {"NominalAmount", 615, 8, Kind::Amount},
    {"ActualAmount", 623, 8, Kind::Amount},
    {"ItemNumber", 631, 15, Kind::Text},
    {"CustCompany", 646, 50, Kind::Text},
    {"CustTitle", 696, 6, Kind::Text},
    {"CustMobilePhone", 702, 18, Kind::Text},
    {"CustState", 720, 30, Kind::Text},
    {"VehCategory", 750, 3, Kind::Text},
    {"VehKbaNr1", 753, 4, Kind::Text},
    {"VehTypeKey", 757, 4, Kind::Text},
    {"VehTecDocKey", 761, 6, Kind::Text},
    {"VehCountryId", 767, 3, Kind::Text},
    {"AmountUnit", 770, 1, Kind::Text},
    {"UserId", 771, 13, Kind::Text},
    {"ExpertiseNumber", 784, 10, Kind::Text},
    {"Expert", 794, 15, Kind::Text},
    {"ItemNumber", 809, 22, Kind::Text},
    {"VehGovernmentID", 831, 18, Kind::Text},
    {"VehLocation", 849, 40, Kind::Text},
    {"OrderPlannedWorkerCode", 889, 10, Kind::Text},
    {"OrderRealWorkerCode", 899, 10, Kind::Text},
    {"OrderPlannedWorker", 909, 30, Kind::Text},
    {"OrderRealWorker", 939, 30, Kind::Text},
    {"OrderPlannedGroup", 969, 20, Kind::Text},
    {"OrderRealGroup", 989, 20, Kind::Text},
    {"OrderComment", 1009, 100, Kind::Text},
    {"OrderSecurityToken", 1109, 100, Kind::Text},
    {"CustTelOffice", 1209, 20, Kind::Text},
    {"CustEmail", 1229, 40, Kind::Text},
    {"CustSocialAccount", 1269, 40, Kind::Text},
    {"CustSocialProvider", 1309, 40, Kind::Text},
    {"CustVoipAccount", 1349, 40, Kind::Text},
    {"CustVoipProvider", 1389, 40, Kind::Text},
};

// Strips spaces, tabs and carriage returns at both ends, so CRLF files read like LF files; an
// all-blank line yields the empty string.
std::string trim(const std::string& s)
{
    auto b = s.find_first_not_of(" \t\r");
    if (b == std::string::npos)
        return "";
    auto e = s.find_last_not_of(" \t\r");
    return s.substr(b, e - b + 1);
}

// Writes the widened value into exactly width characters from pos, padding with spaces and
// dropping characters past the width; e.g. "AB" into width 4 gives A, B and two blanks.
void writeInto(std::u16string& rec, size_t pos, size_t width, const std::string& utf8)
{
    std::u16string w = widen(utf8);
    for (size_t i = 0; i < width; ++i)
        rec[pos + i] = i < w.size() ? w[i] : u' ';
}

// Returns false with a reason in why when the value does not suit the field's kind; otherwise puts
// the text to store in out.
bool formatValue(const Field& f, const std::string& value, std::string& out, std::string& why)
{
    switch (f.kind) {
    case Kind::Text:
        out = value;
        return true;
    case Kind::Char:
    case Kind::Flag:
        if (value.size() != 1 || (f.kind == Kind::Flag && value != "T" && value != "F")) {
            why = f.kind == Kind::Flag ? "expects T or F" : "expects one character";
            return false;
        }
        out = value;
        return true;
    case Kind::Amount: {
        char* end = nullptr;
        double d = std::strtod(value.c_str(), &end);
        if (value.empty() || *end) {
            why = "expects a decimal number";
            return false;
        }
        char buf[64];
        // For example 12.5 prints as 12.500000 and is cut to 12.50000, the eight characters of the
        // field.
        std::snprintf(buf, sizeof buf, "%f", d);
        out = std::string(buf).substr(0, 8);
        return true;
    }
    case Kind::Time:
        // now is rendered through putTime and read back with getText, so it gets the same
        // local-time digits the record helpers write.
        if (value == "now") {
            Bytes tmp;
            putTime(tmp, 0, std::time(nullptr));
            out = getText(tmp, 0, 14);
            return true;
        }
        if (value.size() != 14 || value.find_first_not_of("0123456789") != std::string::npos) {
            why = "expects now or YYYYMMDDhhmmss";
            return false;
        }
        out = value;
        return true;
    }
    return false;
}

// Splits a section line such as [4711/1] into order 4711 and position 1. Without a slash the
// position is 1. The caller has already checked that the line starts with [ and ends with ].
bool parseSection(const std::string& line, std::string& order, int& pos)
{
    std::string inner = trim(line.substr(1, line.size() - 2));
    auto slash = inner.find('/');
    order = trim(inner.substr(0, slash));
    pos = 1;
    if (slash != std::string::npos) {
        std::string p = trim(inner.substr(slash + 1));
        // Allowing at most four digits keeps the position within 0-9999, so stoi cannot throw
        // here.
        if (p.empty() || p.size() > 4 || p.find_first_not_of("0123456789") != std::string::npos)
            return false;
        pos = std::stoi(p);
    }
    // The order number must have 1 to 10 characters.
    return !order.empty() && order.size() <= 10;
}

}  // namespace

// Reads the whole file as bytes and hands it to parse; a parse error such as "12: unknown field X"
// comes back as "path:12: unknown field X".
bool OrderBook::load(const std::string& path, std::string& error)
{
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        error = path + ": cannot be opened";
        return false;
    }
    std::stringstream text;
    text << in.rdbuf();
    if (!parse(text.str(), error)) {
        error = path + ":" + error;
        return false;
    }
    return true;
}

bool OrderBook::parse(const std::string& text, std::string& error)
{
    // Positions are collected locally and replace the book only at the end, so a failing line
    // leaves the previously loaded book untouched.
    std::vector<OrderPosition> parsed;
    std::istringstream in(text);
    std::string raw;
    int lineNo = 0;
    auto fail = [&](const std::string& why) {
        error = std::to_string(lineNo) + ": " + why;
        return false;
    };
    while (std::getline(in, raw)) {
        ++lineNo;
        std::string line = trim(raw);
        if (line.empty() || line[0] == '#')
            continue;
        if (line.front() == '[' && line.back() == ']') {
            OrderPosition p;
            if (!parseSection(line, p.order, p.pos))
                return fail("expected [ORDER/POS] with an order number of 1-10 characters and a position 0-9999");
            // Each section starts as a record of blanks; fields that are never set stay blank.
            p.record.assign(kOrderChars, u' ');
            parsed.push_back(std::move(p));
            continue;
        }
        auto eq = line.find('=');
        if (eq == std::string::npos)
            return fail("expected FIELD = VALUE or [ORDER/POS]");
        if (parsed.empty())
            return fail("field before the first [ORDER/POS]");
        std::string name = trim(line.substr(0, eq)), value = trim(line.substr(eq + 1));
        bool known = false;
        // The loop does not stop at the first match. Names listed twice in kFields, such as
        // ItemNumber, get the value written at both of their positions and widths.
        for (const Field& f : kFields) {
            if (name != f.name)
                continue;
            known = true;
            std::string formatted, why;
            if (!formatValue(f, value, formatted, why))
                return fail(name + " " + why);
            writeInto(parsed.back().record, f.pos, f.width, formatted);
        }
        if (!known)
            return fail("unknown field " + name);
    }
    // When an (order, position) pair occurs twice, the index points at the later entry while
    // positions_ keeps both. match then returns both, but update replaces only the later one.
    positions_ = std::move(parsed);
    index_.clear();
    for (size_t i = 0; i < positions_.size(); ++i)
        index_[{positions_[i].order, positions_[i].pos}] = i;
    return true;
}

std::vector<OrderPosition> OrderBook::match(const std::string& key, int pos) const
{
    // An empty key or one made only of asterisks matches every order, and any negative pos matches
    // every position. Copies are returned, so callers may keep them after the book changes.
    bool anyOrder = key.empty() || key.find_first_not_of('*') == std::string::npos;
    bool anyPos = pos < 0;
    std::vector<OrderPosition> out;
    for (const auto& p : positions_)
        if ((anyOrder || p.order == key) && (anyPos || p.pos == pos))
            out.push_back(p);
    return out;
}

bool OrderBook::update(const std::string& order, int pos, const std::u16string& record)
{
    // A new key is indexed at positions_.size(), which is exactly where the push_back below places
    // the position. The method returns true only when an existing position was replaced.
    auto [it, added] = index_.try_emplace({order, pos}, positions_.size());
    if (!added) {
        positions_[it->second].record = record;
        return true;
    }
    positions_.push_back(OrderPosition{order, pos, record});
    return false;
}

// kFields lists some names twice; this keeps each name once, in the order of its first occurrence.
std::vector<std::string> OrderBook::fieldNames() const
{
    std::vector<std::string> names;
    for (const Field& f : kFields)
        if (std::find(names.begin(), names.end(), f.name) == names.end())
            names.push_back(f.name);
    return names;
}

}  // namespace netman
