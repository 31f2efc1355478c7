/*
 * Turns the form's network image into a text label that cycles through six gear-and-arrow frames
 * every 250 ms while NetworkAnimated is true and shows a still frame otherwise. The form's
 * NetworkAnimationChanged signal and the image control's change signal both reapply that state
 * through one shared follow lambda.
 */
#include "ui/NetworkPicture.h"

#include "order/FrmMain.h"
#include "ui/Bind.h"

#include <QStringList>
#include <QTimer>

namespace korvel {

namespace {

constexpr int FrameMs = 250;

const QStringList& frames()
{
    static const QStringList moving{QStringLiteral("⚙ →   ⚙"), QStringLiteral("⚙  →  ⚙"), QStringLiteral("⚙   → ⚙"),
                                    QStringLiteral("⚙   ← ⚙"), QStringLiteral("⚙  ←  ⚙"), QStringLiteral("⚙ ←   ⚙")};
    return moving;
}

}  // namespace

QLabel* BindNetworkPicture(TFormMain& form, QWidget* parent)
{
    QLabel* picture = BindLabel(form.ImageNetwork, parent);
    auto* timer = new QTimer(picture);
    timer->setInterval(FrameMs);
    // A shared_ptr lets the timer lambda keep one counter across calls; the timer is a child of
    // the label and is deleted with it.
    auto frame = std::make_shared<int>(0);
    const auto still = [picture] { picture->setText(QStringLiteral("⚙ · · ⚙")); };
    QObject::connect(timer, &QTimer::timeout, picture, [picture, frame] {
        *frame = (*frame + 1) % frames().size();
        picture->setText(frames()[*frame]);
    });
    const auto follow = [timer, still](bool animated) {
        if (animated) {
            timer->start();
        } else {
            timer->stop();
            still();
        }
    };
    QObject::connect(&form, &TFormMain::NetworkAnimationChanged, picture, follow);
    // A language change rewrites the caption; the picture keeps its own text.
    QObject::connect(form.ImageNetwork, &TControl::changed, picture, [&form, follow] { follow(form.NetworkAnimated); });
    // Applies the current state at once, so the label never shows the image's caption text.
    follow(form.NetworkAnimated);
    return picture;
}

}  // namespace korvel
