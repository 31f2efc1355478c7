#pragma once
// The hidden database preparation panel of the gateway tab: fills a new database with
// operators, dispensing points and quality names, showing the progress.

#include "database/DatabasePageContext.h"
#include "platform/Controls.h"

#include <QObject>

namespace korvel {

class PreparationPanel : public QObject {
    Q_OBJECT
public:
    PreparationPanel(DatabasePageContext context, QObject* parent = nullptr);

    void ButtonUserClick();
    void ButtonQualityClick();
    void ButtonQualitynameClick();

    TControl* const PanelPreparation;  // hidden unless the service technician shows it
    TButton* const ButtonUser;
    TButton* const ButtonQuality;
    TButton* const ButtonQualityname;
    TLabel* const LabelProgress;  // rows done
    TLabel* const LabelResult;    // the last run's outcome

private:
    void Run(const QString& table, const std::function<bool(const std::function<bool(int, int)>&, QString*)>& fill);

    DatabasePageContext context_;
};

}  // namespace korvel
