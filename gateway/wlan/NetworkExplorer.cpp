/*
 * Collects traffic lines in a line-capped memo while the window is visible. Visibility changes
 * arrive through visibleChanged, and either close button hides the window.
 */
#include "wlan/NetworkExplorer.h"

namespace korvel {

namespace {
// The explorer runs for hours in debug sessions; the memo keeps the recent traffic.
constexpr int ExplorerMaxLines = 2000;
}  // namespace

NetworkExplorer::NetworkExplorer(QObject* parent)
    : QObject(parent)
    , MemoNetwork(new TMemo(QStringLiteral("MemoNetwork"), 0, this, ExplorerMaxLines))
    , ButtonClose(new TButton(QStringLiteral("ButtonClose"), 0, this))
    , ButtonClr(new TButton(QStringLiteral("ButtonClr"), 0, this))
    , ButtonX(new TButton(QStringLiteral("ButtonX"), 0, this))
{
    ButtonClose->setCaption(QStringLiteral("close"));
    ButtonClr->setCaption(QStringLiteral("Clr"));
    ButtonX->setCaption(QStringLiteral("X"));
    connect(ButtonClose, &TButton::onClick, this, [this] { setVisible(false); });
    connect(ButtonX, &TButton::onClick, this, [this] { setVisible(false); });
    connect(ButtonClr, &TButton::onClick, MemoNetwork, &TMemo::clear);
}

void NetworkExplorer::setVisible(bool visible)
{
    // visibleChanged fires only on a real change, so repeated calls with the same value never
    // signal twice.
    if (visible_ == visible)
        return;
    visible_ = visible;
    emit visibleChanged(visible);
}

void NetworkExplorer::addLine(const QString& text, const QDateTime& now, bool separator)
{
    // While the window is hidden, lines are dropped rather than buffered, so showing it later
    // starts with no earlier traffic.
    if (!visible_)
        return;
    MemoNetwork->append(now.toString(QStringLiteral("hh:mm:ss:zzz")) + QStringLiteral("  ") + text);
    if (separator) {
        MemoNetwork->append(QString());
        MemoNetwork->append(QString(44, QLatin1Char('_')));
    }
}

}  // namespace korvel
