// The network page: the orders of the workshop network and the order search.

#include "order/FrmMain.h"
#include "ui/Bind.h"
#include "ui/Tabs.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QTreeView>
#include <QVBoxLayout>

namespace korvel {

QWidget* BuildNetworkTab(TFormMain& form)
{
    auto* page = new QWidget;
    auto* layout = new QVBoxLayout(page);
    auto* search = new QHBoxLayout;
    search->addWidget(BindLabel(form.LabelSearch, page));
    QLineEdit* field = BindEdit(form.EditAuftragsnummerAbfrage, page);
    // Enter in the order number field clicks the search button model, just like pressing the
    // button.
    QObject::connect(field, &QLineEdit::returnPressed, form.ButtonSuchen, &TButton::click);
    search->addWidget(field, 1);
    search->addWidget(BindButton(form.ButtonSuchen, page));
    search->addWidget(BindButton(form.ButtonAlleAnzeigen, page));
    search->addWidget(BindButton(form.ButtonAktualisieren, page));
    search->addWidget(BindButton(form.ButtonAuftraege, page));
    search->addWidget(BindButton(form.ButtonInterrupt, page));
    layout->addLayout(search);
    layout->addWidget(BindLabel(form.LabelNetworkList, page));

    // The debug panel's radio group switches between the display copy and the network list.
    QTreeView* user = BindListView(&form.ListViewUser, page);
    QTreeView* rvl = BindListView(&form.ListViewRVL, page);
    // ItemIndex 1 shows the RVL list; any other index, for example 0 or -1, shows the user list.
    const auto showList = [&form, user, rvl] {
        const bool showRvl = form.RadioGroupListView->ItemIndex() == 1;
        user->setHidden(showRvl);
        rvl->setHidden(!showRvl);
    };
    // The page is the connection context, so the connection ends when the page is deleted.
    QObject::connect(form.RadioGroupListView, &TControl::changed, page, showList);
    // Applies the radio group's current choice before the page is first shown.
    showList();
    layout->addWidget(user, 1);
    layout->addWidget(rvl, 1);
    return page;
}

}  // namespace korvel
