// The debug page "ViewOrderList": the internal order lists as they are.

#include "order/FrmMain.h"
#include "ui/Bind.h"
#include "ui/Tabs.h"

#include <QLabel>
#include <QVBoxLayout>

namespace korvel {

// Builds a page that stacks the form's three order lists, each under a caption with its name. Each
// list gets stretch factor 1, so the three share the page height equally, while the captions keep
// their natural height.
QWidget* BuildOrderListTab(TFormMain& form)
{
    auto* page = new QWidget;
    auto* layout = new QVBoxLayout(page);
    const std::pair<const char*, ListView*> lists[] = {
        {"ListViewOrderRequest", &form.ListViewOrderRequest},
        {"ListViewActiveOrders", &form.ListViewActiveOrders},
        {"ListViewKordalOrder", &form.ListViewKordalOrder},
    };
    for (const auto& [name, list] : lists) {
        layout->addWidget(new QLabel(QString::fromLatin1(name), page));
        layout->addWidget(BindListView(list, page), 1);
    }
    return page;
}

}  // namespace korvel
