/*
 * Keeps the rows in a vector of blocks, each a vector of owned ListItem pointers, so that reading
 * the blocks one after another gives all rows sorted by caption under collator_. A sorted insert
 * finds its place with upperBound, turns that place into a row with rowOf, and stores the item
 * with insertItem. Removals go through detach. Both insertItem and detach reset the cached block
 * start that locate uses to turn a row into a block and an offset. The public editing methods wrap
 * these steps in the QAbstractItemModel begin/end signals. When a row or the whole list leaves the
 * model, its data goes to the deleter only after the end signal.
 */
#include "platform/ListView.h"

#include <QLocale>

#include <algorithm>
#include <stdexcept>
#include <string>

namespace korvel {

namespace {
// A full block splits in two halves; 512 keeps a split cheap and the block walk short.
constexpr size_t kMaxBlockRows = 512;
}  // namespace

ListView::ListView(QStringList columnHeaders, QObject* parent)
    : QAbstractItemModel(parent)
    , headers_(std::move(columnHeaders))
    , collator_(QLocale())
{
}

ListView::~ListView()
{
    // Each row's data goes to the deleter here; the ListItems themselves are freed with blocks_.
    for (auto& block : blocks_)
        for (auto& item : block)
            releaseData(item->data_);
}

void ListView::setLocale(const QLocale& locale)
{
    beginResetModel();
    collator_ = QCollator(locale);
    // Whole items are moved, so ListItem addresses, and with them selected_, survive the re-sort.
    std::vector<std::unique_ptr<ListItem>> items;
    items.reserve(count_);
    for (auto& block : blocks_)
        for (auto& item : block)
            items.push_back(std::move(item));
    // blocks_ and count_ are emptied first because insertItem searches the existing blocks and
    // adds to count_; each item then lands at its place under the new collator.
    blocks_.clear();
    count_ = 0;
    invalidateCache();
    for (auto& item : items) {
        insertItem(std::move(item));
    }
    endResetModel();
}

void ListView::setColumnHeaders(QStringList headers)
{
    beginResetModel();
    headers_ = std::move(headers);
    endResetModel();
}

void ListView::checkRow(int row, const char* where) const
{
    // Valid rows are 0 to count_ - 1; anything else throws, e.g. "ListView::remove: row 5 of 5".
    if (row < 0 || row >= count_)
        throw std::out_of_range(std::string("ListView::") + where + ": row " + std::to_string(row) + " of " +
                                std::to_string(count_));
}

ListView::Position ListView::locate(int row) const
{
    // Walk from the remembered block towards the row, forwards or backwards.
    size_t block = cacheBlock_;
    int start = cacheStart_;
    if (block >= blocks_.size()) {
        block = 0;
        start = 0;
    }
    // Needs 0 <= row < count_, since the walk has no bounds of its own. Example: block sizes 256,
    // 257, 300 and a cache at block 2 starting at 513; row 100 walks back to block 0, start 0,
    // giving {0, 100}.
    while (row < start) {
        --block;
        start -= static_cast<int>(blocks_[block].size());
    }
    while (row >= start + static_cast<int>(blocks_[block].size())) {
        start += static_cast<int>(blocks_[block].size());
        ++block;
    }
    cacheBlock_ = block;
    cacheStart_ = start;
    return {block, static_cast<size_t>(row - start)};
}

int ListView::rowOf(Position pos) const
{
    int row = 0;
    // Sums the sizes of all blocks before pos.block, so the cost grows with the block count; the
    // end of the last block gives count_.
    for (size_t b = 0; b < pos.block; ++b)
        row += static_cast<int>(blocks_[b].size());
    return row + static_cast<int>(pos.offset);
}

int ListView::rowOf(const ListItem* item) const
{
    if (!item)
        return -1;
    // Rows with an equal caption sit just before the upper bound of that caption.
    Position pos = upperBound(item->caption_);
    int row = rowOf(pos);
    // Walks back through the run of equal captions comparing addresses, and stops at the first row
    // that collates differently; an item not in the list gives -1.
    for (int r = row - 1; r >= 0; --r) {
        const ListItem& candidate = this->item(r);
        if (&candidate == item)
            return r;
        if (collator_.compare(candidate.caption_, item->caption_) != 0)
            break;
    }
    return -1;
}

ListView::Position ListView::upperBound(const QString& caption) const
{
    auto greater = [this](const QString& c, const std::unique_ptr<ListItem>& it) {
        return collator_.compare(c, it->caption_) < 0;
    };
    // Picks the first block whose last caption collates after caption; blocks are never empty
    // (detach drops emptied ones), so back() exists. With blocks ending in "F" and "M", "G" picks
    // the second block.
    auto blockAfter = std::upper_bound(blocks_.begin(), blocks_.end(), caption,
                                       [&](const QString& c, const Block& b) { return greater(c, b.back()); });
    // No block ends after caption: the place is the end of the last block, or {0, 0} for an empty
    // list.
    if (blockAfter == blocks_.end()) {
        if (blocks_.empty())
            return {0, 0};
        return {blocks_.size() - 1, blocks_.back().size()};
    }
    auto at = std::upper_bound(blockAfter->begin(), blockAfter->end(), caption, greater);
    return {static_cast<size_t>(blockAfter - blocks_.begin()), static_cast<size_t>(at - blockAfter->begin())};
}

int ListView::insertItem(std::unique_ptr<ListItem> item)
{
    Position pos = upperBound(item->caption_);
    int row = rowOf(pos);
    // For an empty list upperBound gave {0, 0}, so this new block is the one filled.
    if (blocks_.empty())
        blocks_.emplace_back();
    Block& block = blocks_[pos.block];
    block.insert(block.begin() + static_cast<std::ptrdiff_t>(pos.offset), std::move(item));
    // A block reaching 513 rows keeps its first 256 and moves the other 257 into a new block right
    // after it, so order holds and no block exceeds 512.
    if (block.size() > kMaxBlockRows) {
        Block upper(std::make_move_iterator(block.begin() + kMaxBlockRows / 2), std::make_move_iterator(block.end()));
        block.resize(kMaxBlockRows / 2);
        blocks_.insert(blocks_.begin() + static_cast<std::ptrdiff_t>(pos.block) + 1, std::move(upper));
    }
    ++count_;
    invalidateCache();
    return row;
}

std::unique_ptr<ListItem> ListView::detach(int row)
{
    Position pos = locate(row);
    Block& block = blocks_[pos.block];
    std::unique_ptr<ListItem> item = std::move(block[pos.offset]);
    block.erase(block.begin() + static_cast<std::ptrdiff_t>(pos.offset));
    // Dropping an emptied block keeps every block non-empty, which upperBound relies on.
    if (block.empty())
        blocks_.erase(blocks_.begin() + static_cast<std::ptrdiff_t>(pos.block));
    --count_;
    invalidateCache();
    return item;
}

void ListView::releaseData(void* data) const
{
    // Without a deleter the list owns no data, and null data has nothing to release.
    if (data && deleter_)
        deleter_(data);
}

const ListItem& ListView::item(int row) const
{
    checkRow(row, "item");
    Position pos = locate(row);
    return *blocks_[pos.block][pos.offset];
}

int ListView::add(const QString& caption, const QStringList& subItems, void* data)
{
    auto item = std::unique_ptr<ListItem>(new ListItem(caption, subItems, data));
    // The row is found before inserting so beginInsertRows can announce it; insertItem puts the
    // item at that same place.
    int row = rowOf(upperBound(caption));
    beginInsertRows({}, row, row);
    insertItem(std::move(item));
    endInsertRows();
    return row;
}

int ListView::findCaption(const QString& caption, int startRow) const
{
    // Equal captions collate equal, so a match can only lie in the equal range.
    int end = rowOf(upperBound(caption));
    // The collator can rate different strings equal, so the range is widened back over equal
    // captions and the exact == below picks the match. Captions A, B, B, C and "B" give end 3 and
    // first 1, so rows 1 and 2 are checked.
    int first = end;
    while (first > 0 && collator_.compare(item(first - 1).caption_, caption) == 0)
        --first;
    for (int row = std::max(first, startRow); row < end; ++row)
        if (item(row).caption_ == caption)
            return row;
    return -1;
}

void ListView::remove(int row)
{
    checkRow(row, "remove");
    beginRemoveRows({}, row, row);
    std::unique_ptr<ListItem> item = detach(row);
    // Clearing selected_ keeps it from pointing at the freed item.
    if (selected_ == item.get())
        selected_ = nullptr;
    endRemoveRows();
    // item still holds the ListItem here; it is freed on return.
    releaseData(item->data_);
}

void ListView::clear()
{
    beginResetModel();
    std::vector<Block> old;
    old.swap(blocks_);
    count_ = 0;
    selected_ = nullptr;
    invalidateCache();
    endResetModel();
    // Data is released only after the reset has ended, from the swapped-out blocks; the ListItems
    // go when old leaves scope.
    for (auto& block : old)
        for (auto& item : block)
            releaseData(item->data_);
}

int ListView::setCaption(int row, const QString& caption)
{
    checkRow(row, "setCaption");
    beginRemoveRows({}, row, row);
    std::unique_ptr<ListItem> item = detach(row);
    endRemoveRows();
    item->caption_ = caption;
    // The new row is found in the list without this row, as the insert signal expects after the
    // removal; an unchanged caption still moves the row after the other rows with an equal
    // caption.
    int newRow = rowOf(upperBound(caption));
    beginInsertRows({}, newRow, newRow);
    insertItem(std::move(item));
    endInsertRows();
    return newRow;
}

void ListView::setSubItems(int row, const QStringList& subItems)
{
    checkRow(row, "setSubItems");
    Position pos = locate(row);
    blocks_[pos.block][pos.offset]->subItems_ = subItems;
    emit dataChanged(index(row, 0), index(row, columnCount() - 1));
}

void ListView::setSubItem(int row, int i, const QString& text)
{
    checkRow(row, "setSubItem");
    if (i < 0)
        throw std::out_of_range("ListView::setSubItem: negative column");
    Position pos = locate(row);
    QStringList& subs = blocks_[pos.block][pos.offset]->subItems_;
    // Sub-item i shows in column i + 1. With i = 3 on a row with one sub-item, two empty texts are
    // appended before index 3 is set; the signal is sent only when that column exists.
    while (subs.size() <= i)
        subs.append(QString());
    subs[i] = text;
    if (i + 1 < columnCount())
        emit dataChanged(index(row, i + 1), index(row, i + 1));
}

void ListView::setItemData(int row, void* data)
{
    checkRow(row, "setItemData");
    Position pos = locate(row);
    void* old = blocks_[pos.block][pos.offset]->data_;
    blocks_[pos.block][pos.offset]->data_ = data;
    // Setting the same pointer again must not release it, or the row would keep a freed pointer.
    if (old != data)
        releaseData(old);
}

void* ListView::takeData(int row)
{
    checkRow(row, "takeData");
    Position pos = locate(row);
    // The row keeps null, which releaseData skips, so a later removal leaves the handed-back
    // pointer alone.
    return std::exchange(blocks_[pos.block][pos.offset]->data_, nullptr);
}

int ListView::selectedRow() const
{
    return rowOf(selected_);
}

void ListView::setSelectedRow(int row)
{
    // Stores the item pointer rather than the row, which is how the selection follows its row; an
    // out-of-range row clears it.
    selected_ = row >= 0 && row < count_ ? &item(row) : nullptr;
}

QModelIndex ListView::index(int row, int column, const QModelIndex& parent) const
{
    if (parent.isValid() || row < 0 || row >= count_ || column < 0 || column >= columnCount())
        return {};
    return createIndex(row, column);
}

QModelIndex ListView::parent(const QModelIndex&) const
{
    return {};
}

int ListView::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : count_;
}

int ListView::columnCount(const QModelIndex& parent) const
{
    // Always at least one column, so the caption shows even without headers.
    return parent.isValid() ? 0 : std::max<int>(1, headers_.size());
}

QVariant ListView::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= count_ || (role != Qt::DisplayRole && role != Qt::EditRole))
        return {};
    const ListItem& it = item(index.row());
    // Column 0 is the caption; column c is sub-item c - 1, which is empty text past the row's
    // sub-items.
    return index.column() == 0 ? it.caption() : it.subItem(index.column() - 1);
}

QVariant ListView::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole || section < 0 || section >= headers_.size())
        return QAbstractItemModel::headerData(section, orientation, role);
    return headers_[section];
}

}  // namespace korvel
