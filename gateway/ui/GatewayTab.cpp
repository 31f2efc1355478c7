// The gateway page: title, network state, folders, language.

#include "order/FrmMain.h"
#include "ui/Bind.h"
#include "ui/DatabaseTabs.h"
#include "ui/NetworkPicture.h"
#include "ui/StatusPage.h"
#include "ui/Tabs.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace korvel {

namespace {

// A folder shown as a link: a click opens it in the file manager.
QPushButton* folderLink(TFormMain& form, TLabel* label, QWidget* parent)
{
    // A flat, left-aligned, underlined button in the palette's link colour, so it looks like a
    // link.
    auto* link = new QPushButton(parent);
    link->setFlat(true);
    link->setCursor(Qt::PointingHandCursor);
    link->setStyleSheet(QStringLiteral("text-align: left; color: palette(link); text-decoration: underline;"));
    const auto sync = [link, label] { link->setText(label->Caption()); };
    QObject::connect(label, &TControl::changed, link, sync);
    sync();
    QObject::connect(link, &QPushButton::clicked, link,
                     [&form, label] { form.OpenWithAssociatedApplication(label->Caption(), label->Caption()); });
    return link;
}

}  // namespace

// One or two columns of equal stretch; with a null status only the left column is built.
QWidget* BuildGatewayTab(TFormMain& form, GatewayStatus* status)
{
    auto* page = new QWidget;
    auto* columns = new QHBoxLayout(page);
    auto* layout = new QVBoxLayout;
    columns->addLayout(layout, 1);
    if (status) {
        auto* right = new QVBoxLayout;
        right->addWidget(BuildStatusGroup(form, *status, page));
        right->addStretch();
        columns->addLayout(right, 1);
    }

    QLabel* title = BindLabel(form.LabelTitle, page);
    QFont titleFont = title->font();
    // The title is 1.8 times the default point size, and bold.
    titleFont.setPointSizeF(titleFont.pointSizeF() * 1.8);
    titleFont.setBold(true);
    title->setFont(titleFont);
    layout->addWidget(title);
    QLabel* info = BindLabel(form.LabelGatewayInfo, page);
    info->setWordWrap(true);
    layout->addWidget(info);
    QLabel* regional = BindLabel(form.LabelRegionalSettings, page);
    regional->setWordWrap(true);
    layout->addWidget(regional);

    auto* facts = new QFormLayout;
    auto* network = new QLabel(page);
    // The network line shows panel 0 of the status bar and is refreshed whenever any panel
    // changes.
    const auto showNetwork = [&form, network] { network->setText(form.StatusBar1->panel(0)); };
    QObject::connect(form.StatusBar1, &TStatusBar::panelChanged, network, showNetwork);
    showNetwork();
    // Each fact row pairs a bound caption label with its value widget.
    facts->addRow(BindLabel(form.LabelNetworkCaption, page), network);
    facts->addRow(BindLabel(form.LabelWLANOrdersCaption, page), BindLabel(form.LabelWLANOrder, page));
    facts->addRow(BindLabel(form.LabelDataRootCaption, page), folderLink(form, form.LabelDataRoot, page));
    facts->addRow(BindLabel(form.LabelProgramFolderCaption, page), folderLink(form, form.LabelProgramFolder, page));
    layout->addLayout(facts);

    auto* language = new QHBoxLayout;
    language->addWidget(BindLabel(form.LabelLanguage, page));
    language->addWidget(BindButton(form.ButtonDeutsch, page));
    language->addWidget(BindButton(form.ButtonEnglish, page));
    language->addStretch();
    layout->addLayout(language);

    layout->addWidget(BindNetworkPicture(form, page));
    layout->addWidget(BuildAdminLoginGroup(form, page));
    layout->addWidget(BuildPreparationPanel(*form.Preparation, page));
    // The closing stretch keeps the left column packed at the top.
    layout->addStretch();
    return page;
}

}  // namespace korvel
