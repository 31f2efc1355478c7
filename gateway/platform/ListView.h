#pragma once
// A report-style list control as a model: rows of text cells, kept sorted by caption.
//
// A row is a caption (column 0) plus sub-item texts (columns 1..n) plus an optional
// attached data pointer. Rows stay sorted by caption in the locale's collation order
// (QCollator); a new row takes its sorted place after any rows with an equal caption,
// so rows added for the same caption keep their arrival order.
//
// Row indexes are 0-based and change when rows are added or removed before them.
// Sequential access by index (forwards or backwards) is O(1) amortised.
//
// Attached data: with a data deleter set, the list owns the pointers and releases a
// row's data when the row is removed, the list is cleared or destroyed, or the data is
// replaced by another pointer. takeData() hands a pointer back without releasing it.

#include <QAbstractItemModel>
#include <QCollator>
#include <QStringList>

#include <functional>
#include <memory>
#include <vector>

namespace korvel {

class ListItem {
public:
    const QString& caption() const { return caption_; }
    const QStringList& subItems() const { return subItems_; }
    // Sub-item i (0 = first column after the caption); empty text when the row has fewer.
    QString subItem(int i) const { return i >= 0 && i < subItems_.size() ? subItems_[i] : QString(); }
    void* data() const { return data_; }

private:
    friend class ListView;
    ListItem(QString caption, QStringList subItems, void* data)
        : caption_(std::move(caption))
        , subItems_(std::move(subItems))
        , data_(data)
    {
    }

    QString caption_;
    QStringList subItems_;
    void* data_;
};

class ListView : public QAbstractItemModel {
    Q_OBJECT
public:
    using DataDeleter = std::function<void(void*)>;

    // Headers of the caption column and the sub-item columns, in order.
    explicit ListView(QStringList columnHeaders = {}, QObject* parent = nullptr);
    ~ListView() override;

    // Collation locale (default: the application's locale). Re-sorts existing rows.
    void setLocale(const QLocale& locale);
    void setColumnHeaders(QStringList headers);
    const QStringList& columnHeaders() const { return headers_; }
    void setDataDeleter(DataDeleter deleter) { deleter_ = std::move(deleter); }

    int count() const { return count_; }
    bool isEmpty() const { return count_ == 0; }
    const ListItem& item(int row) const;

    // Inserts at the sorted place; returns the new row's index.
    int add(const QString& caption, const QStringList& subItems = {}, void* data = nullptr);
    // Index of the first row at or after startRow whose caption equals caption exactly, or -1.
    int findCaption(const QString& caption, int startRow = 0) const;
    void remove(int row);
    void clear();

    // Changing a caption moves the row to its sorted place; returns the new index.
    int setCaption(int row, const QString& caption);
    void setSubItems(int row, const QStringList& subItems);
    // Sets sub-item i, growing the row with empty texts where needed.
    void setSubItem(int row, int i, const QString& text);
    using QAbstractItemModel::setItemData;
    void setItemData(int row, void* data);
    void* takeData(int row);

    // Selected row, -1 for none; follows its row when other rows come and go.
    int selectedRow() const;
    void setSelectedRow(int row);

    // Iteration from first to last; use reverse iterators (rbegin/rend) from last to first.
    class const_iterator {
    public:
        using iterator_category = std::bidirectional_iterator_tag;
        using value_type = ListItem;
        using difference_type = int;
        using pointer = const ListItem*;
        using reference = const ListItem&;
        const_iterator() = default;
        const_iterator(const ListView* view, int row)
            : view_(view)
            , row_(row)
        {
        }
        reference operator*() const { return view_->item(row_); }
        pointer operator->() const { return &view_->item(row_); }
        const_iterator& operator++()
        {
            ++row_;
            return *this;
        }
        const_iterator operator++(int)
        {
            auto old = *this;
            ++row_;
            return old;
        }
        const_iterator& operator--()
        {
            --row_;
            return *this;
        }
        const_iterator operator--(int)
        {
            auto old = *this;
            --row_;
            return old;
        }
        bool operator==(const const_iterator& o) const { return row_ == o.row_; }
        int row() const { return row_; }

    private:
        const ListView* view_ = nullptr;
        int row_ = 0;
    };
    const_iterator begin() const { return {this, 0}; }
    const_iterator end() const { return {this, count_}; }
    std::reverse_iterator<const_iterator> rbegin() const { return std::reverse_iterator(end()); }
    std::reverse_iterator<const_iterator> rend() const { return std::reverse_iterator(begin()); }

    // QAbstractItemModel face: a flat table, column 0 the caption.
    QModelIndex index(int row, int column, const QModelIndex& parent = {}) const override;
    QModelIndex parent(const QModelIndex& child) const override;
    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

private:
    // Rows live in blocks of bounded size so a sorted insert moves at most one block.
    using Block = std::vector<std::unique_ptr<ListItem>>;
    struct Position {
        size_t block;
        size_t offset;
    };

    Position locate(int row) const;
    Position upperBound(const QString& caption) const;
    int rowOf(Position pos) const;
    int rowOf(const ListItem* item) const;
    int insertItem(std::unique_ptr<ListItem> item);
    std::unique_ptr<ListItem> detach(int row);
    void releaseData(void* data) const;
    void invalidateCache() const
    {
        cacheBlock_ = 0;
        cacheStart_ = 0;
    }
    void checkRow(int row, const char* where) const;

    QStringList headers_;
    QCollator collator_;
    DataDeleter deleter_;
    std::vector<Block> blocks_;
    int count_ = 0;
    const ListItem* selected_ = nullptr;
    // Start row of one block, remembered so sequential access does not rescan the blocks.
    mutable size_t cacheBlock_ = 0;
    mutable int cacheStart_ = 0;
};

}  // namespace korvel
