// Pages whose content comes with the local database: until then a note in the page.

#include "order/FrmMain.h"
#include "ui/Bind.h"
#include "ui/Tabs.h"

#include <QLabel>
#include <QVBoxLayout>

namespace korvel {

namespace {

QWidget* placeholder(TLabel* note)
{
    auto* page = new QWidget;
    auto* layout = new QVBoxLayout(page);
    QLabel* label = BindLabel(note, page);
    label->setAlignment(Qt::AlignCenter);
    layout->addWidget(label, 1);
    return page;
}

} // namespace

QWidget* BuildDispensingPlaceholderTab(TFormMain& form)
{
    return placeholder(form.LabelDispensingPlaceholder);
}

QWidget* BuildProductsPlaceholderTab(TFormMain& form)
{
    return placeholder(form.LabelProductsPlaceholder);
}

QWidget* BuildOperatorsPlaceholderTab(TFormMain& form)
{
    return placeholder(form.LabelOperatorsPlaceholder);
}

} // namespace korvel
