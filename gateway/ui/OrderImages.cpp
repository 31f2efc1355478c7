/*
 * Paints the order list's cell images and the status LEDs in code rather than loading image files.
 * OrderImage draws each image on a 16-pixel grid scaled to the requested size and keeps the result
 * in a static cache per index and size. LedImage paints a shaded green, red or grey disc anew on
 * each call.
 */
#include "ui/OrderImages.h"

#include <QHash>
#include <QPainter>
#include <QPainterPath>

namespace korvel {

namespace {

constexpr int LedSize = 16;

void drawCheck(QPainter& p, const QColor& color)
{
    p.setPen(QPen(color, 2.2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    // The check runs through three points of the 16-pixel grid; only the colour changes between
    // the four check images.
    p.drawPolyline(QPolygonF({{3, 8.5}, {6.5, 12}, {13, 4}}));
}

// An index with no case leaves the pixmap transparent.
void drawImage(QPainter& p, int index)
{
    p.setRenderHint(QPainter::Antialiasing);
    switch (index) {
    case imgCheckB:
        drawCheck(p, QColor(30, 80, 200));
        break;
    case imgCheckR:
        drawCheck(p, QColor(200, 30, 30));
        break;
    case imgCheckG:
        drawCheck(p, QColor(20, 150, 40));
        break;
    case imgCheckY:
        drawCheck(p, QColor(220, 170, 0));
        break;
    case imgNew:  // a sheet with a folded corner
        p.setPen(QPen(Qt::darkGray, 1));
        p.setBrush(Qt::white);
        p.drawPolygon(QPolygonF({{3.5, 1.5}, {10, 1.5}, {12.5, 4}, {12.5, 14.5}, {3.5, 14.5}}));
        p.drawLine(QPointF(10, 1.5), QPointF(10, 4));
        p.drawLine(QPointF(10, 4), QPointF(12.5, 4));
        break;
    case imgDanger:
        p.setPen(QPen(QColor(160, 0, 0), 1));
        p.setBrush(QColor(230, 40, 30));
        p.drawPolygon(QPolygonF({{8, 1.5}, {15, 14.5}, {1, 14.5}}));
        p.setPen(QPen(Qt::white, 1.8));
        p.drawLine(QPointF(8, 5.5), QPointF(8, 10));
        p.drawPoint(QPointF(8, 12.5));
        break;
    case imgLocked:
        p.setPen(QPen(Qt::darkGray, 1.6));
        p.setBrush(Qt::NoBrush);
        // Angles are in sixteenths of a degree: 0 to 180 * 16 is the upper half ellipse, the
        // lock's shackle.
        p.drawArc(QRectF(4.5, 2, 7, 8), 0, 180 * 16);
        p.setPen(QPen(QColor(120, 90, 0), 1));
        p.setBrush(QColor(230, 190, 40));
        p.drawRect(QRectF(3, 7, 10, 7.5));
        break;
    case imgPause:
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(40, 90, 190));
        p.drawRect(QRectF(4, 3, 3, 10));
        p.drawRect(QRectF(9, 3, 3, 10));
        break;
    case imgUndef:
        p.setPen(QPen(Qt::darkGray, 1));
        p.setBrush(QColor(200, 200, 200));
        p.drawEllipse(QRectF(1.5, 1.5, 13, 13));
        p.setPen(QPen(Qt::black, 1));
        p.setFont(QFont(QStringLiteral("Sans"), 8, QFont::Bold));
        p.drawText(QRectF(0, 0, 16, 16), Qt::AlignCenter, QStringLiteral("?"));
        break;
    case imgUnfinished:
        p.setPen(QPen(QColor(200, 110, 0), 1));
        p.setBrush(QColor(255, 160, 30));
        // The pie starts at 90 degrees (top) and spans 180 counterclockwise, filling the left
        // half; the ring below outlines the whole circle.
        p.drawPie(QRectF(1.5, 1.5, 13, 13), 90 * 16, 180 * 16);
        p.setBrush(Qt::NoBrush);
        p.drawEllipse(QRectF(1.5, 1.5, 13, 13));
        break;
    case imgWorking: {  // a gear: the order runs here
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(30, 130, 60));
        // Drawing from the centre, each of the eight teeth is followed by a 45-degree turn, so
        // after eight turns (360 degrees) the body and hole are drawn unrotated.
        p.translate(8, 8);
        for (int i = 0; i < 8; ++i) {
            p.drawRect(QRectF(-1.5, -7.5, 3, 4));
            p.rotate(45);
        }
        p.drawEllipse(QRectF(-5, -5, 10, 10));
        p.setBrush(Qt::white);
        p.drawEllipse(QRectF(-2, -2, 4, 4));
        break;
    }
    case imgCar:
        p.setPen(QPen(QColor(20, 40, 120), 1));
        p.setBrush(QColor(60, 110, 210));
        p.drawRoundedRect(QRectF(1, 7, 14, 5), 1.5, 1.5);
        p.drawPolygon(QPolygonF({{4, 7}, {5.5, 3.5}, {10.5, 3.5}, {12, 7}}));
        p.setBrush(Qt::black);
        p.drawEllipse(QRectF(3, 10.5, 3.5, 3.5));
        p.drawEllipse(QRectF(9.5, 10.5, 3.5, 3.5));
        break;
    default:
        break;
    }
}

}  // namespace

QPixmap OrderImage(int index, int size)
{
    static QHash<int, QPixmap> cache;
    // For sizes below 100 each index and size pair has its own key: index 3 gives 316 at size 16
    // and 332 at size 32.
    const int key = index * 100 + size;
    if (auto it = cache.find(key); it != cache.end())
        return *it;
    QPixmap pixmap(size, size);
    pixmap.fill(Qt::transparent);
    // A negative index yields a transparent pixmap, which is cached as well.
    if (index >= 0) {
        QPainter p(&pixmap);
        // At size 32 the scale is 2.0, so a line drawn at 8 lands at 16.
        p.scale(size / 16.0, size / 16.0);  // drawn on a 16-pixel grid
        drawImage(p, index);
    }
    cache.insert(key, pixmap);
    return pixmap;
}

QPixmap LedImage(TLedColor color)
{
    QPixmap pixmap(LedSize, LedSize);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    // Any colour other than Green or Red is drawn grey.
    const QColor fill = color == TLedColor::Green ? QColor(30, 200, 60)
                        : color == TLedColor::Red ? QColor(220, 30, 30)
                                                  : QColor(160, 160, 160);
    // The gradient is centred up and left of the disc at (6, 6) and runs from a 160% lighter tone
    // to the base colour, which gives the LED its shine; the outline is 160% darker.
    QRadialGradient shine(QPointF(6, 6), 8);
    shine.setColorAt(0, fill.lighter(160));
    shine.setColorAt(1, fill);
    p.setPen(QPen(fill.darker(160), 1));
    p.setBrush(shine);
    p.drawEllipse(QRectF(1.5, 1.5, 13, 13));
    return pixmap;
}

}  // namespace korvel
