// The peer's order book: order positions loaded from a text file, each kept as the
// 1847-character order record that the manager sends.
//
// File format (UTF-8 text):
//   # comment                     lines starting with '#' and blank lines are ignored
//   [4711/1]                      starts a position: order number / position number
//   OrderDId = QOVTXOM013         field = value, field names as in the order record
//   NominalAmount = 12.5          amounts as decimal numbers ("%f", cut to 8 characters)
//   OrderPlannedStart = now       times as "now" or 14 digits YYYYMMDDhhmmss
//   Permission = T                flags T/F, characters as one letter, texts as they are
// Unknown field names and malformed lines are reported with their line number.
#pragma once

#include <map>
#include <string>
#include <utility>
#include <vector>

namespace netman {

struct OrderPosition {
    std::string order;
    int pos = 0;
    std::u16string record;  // 1847 characters
};

class OrderBook {
public:
    bool load(const std::string& path, std::string& error);
    bool parse(const std::string& text, std::string& error);

    // Positions matching a query key (all '*' or empty: every order) and position (-5 or -4: any).
    std::vector<OrderPosition> match(const std::string& key, int pos) const;
    // Replaces or adds the position; returns true when it was known.
    bool update(const std::string& order, int pos, const std::u16string& record);
    size_t size() const { return positions_.size(); }
    std::vector<std::string> fieldNames() const;

private:
    std::vector<OrderPosition> positions_;
    std::map<std::pair<std::string, int>, size_t> index_;  // (order, position) -> positions_
};

}  // namespace netman
