#pragma once
// The draw grid, the LED panel and the cell description of the order list control as
// models without widgets. The control fills them; gateway/ui renders them and passes the
// user's key and mouse actions back through the grid's handlers.

#include <QObject>
#include <QString>
#include <QVector>

#include <functional>

namespace korvel {

class TDrawGrid : public QObject {
    Q_OBJECT
public:
    explicit TDrawGrid(QObject* parent = nullptr)
        : QObject(parent)
    {
    }

    int ColCount() const { return colWidths_.size(); }
    void setColCount(int count);
    int RowCount() const { return rowCount_; }
    void setRowCount(int count);
    int ColWidth(int col) const { return col >= 0 && col < colWidths_.size() ? colWidths_[col] : 0; }
    void setColWidth(int col, int width);
    int DefaultRowHeight() const { return defaultRowHeight_; }
    void setDefaultRowHeight(int height);
    // The focused row (1 = first data row), as the grid's selection.
    int Row() const { return row_; }
    void setRow(int row);
    // Client width the columns fill; set by the view, a fixed default headless.
    int ClientWidth() const { return clientWidth_; }
    void setClientWidth(int width) { clientWidth_ = width; }
    // Height of "W" in the grid's font; the view knows it, headless it is a typical value.
    int TextHeight() const { return textHeight_; }
    void setTextHeight(int height) { textHeight_ = height; }
    bool Enabled() const { return enabled_; }
    void setEnabled(bool enabled);

    // Every cell must be drawn again (the contents changed, not the layout).
    void Invalidate() { emit invalidated(); }

    // The control's handlers; the view calls them as the widget's events.
    std::function<void()> OnKeyUp;
    std::function<void(int col, int row)> OnMouseUp;
    std::function<void()> OnMouseMove;

signals:
    void layoutChanged();
    void invalidated();
    void rowChanged();

private:
    QVector<int> colWidths_{75, 75, 75, 75, 384};
    int rowCount_ = 2;
    int defaultRowHeight_ = 16;
    int row_ = 1;
    int clientWidth_ = 656;
    int textHeight_ = 13;
    bool enabled_ = true;
};

enum class TLedColor { Gray, Green, Red };

class TLedPanel : public QObject {
    Q_OBJECT
public:
    explicit TLedPanel(QObject* parent = nullptr)
        : QObject(parent)
    {
    }
    TLedColor Color() const { return color_; }
    void setColor(TLedColor color);
signals:
    void changed();

private:
    TLedColor color_ = TLedColor::Gray;
};

// Images of the list, by index (the view draws them).
enum TOrderImage : int {
    imgCheckB = 0,
    imgCheckR,
    imgCheckG,
    imgCheckY,
    imgNew,
    imgDanger,
    imgLocked,
    imgPause,
    imgUndef,
    imgUnfinished,
    imgWorking,
    imgCar,
    imgNone = -1
};

enum class TCellBackground { Grid, Highlight, SelOrder, OtherOrder };

// What one cell shows: text, an image left of it, weight and background.
struct TGridCell {
    QString Text;
    int Image = imgNone;
    bool Bold = false;
    TCellBackground Background = TCellBackground::Grid;
};

}  // namespace korvel
