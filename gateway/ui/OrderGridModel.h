#pragma once
// The order list control's grid as a Qt table model: the cells the control describes,
// with their images, weights and colours, and the header texts. Changes of the grid are
// gathered and shown at most four times a second, so thousands of records arriving in a row cost
// a few repaints.

#include <QAbstractTableModel>
#include <QElapsedTimer>

namespace korvel {

class TDrawGrid;
class TQovControl3;

class OrderGridModel : public QAbstractTableModel {
    Q_OBJECT
public:
    OrderGridModel(TQovControl3& control, TDrawGrid& grid, QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

    // Shows what changed now instead of at the next turn of the loop (tests, benchmarks).
    void flush();

private:
    void scheduleReset();

    TQovControl3& control_;
    TDrawGrid& grid_;
    bool resetPending_ = false;
    QElapsedTimer lastReset_;
};

// A colour value of the control (0x00BBGGRR) as a Qt colour.
QColor ColorFromBgr(unsigned bgr);

}  // namespace korvel
