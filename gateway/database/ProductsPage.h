#pragma once
// The "Produkte" tab: the ten dispensing points of one controller (quality, hose, tank)
// and the name and article number of one quality.

#include "database/DatabasePageContext.h"
#include "platform/Controls.h"

#include <QObject>

#include <array>

namespace korvel {

// Registration of a quality's data service in the workshop network, done by the
// services form; the marks are the main form's RVLDIENST.
class IDataServiceRegistration {
public:
    virtual ~IDataServiceRegistration() = default;
    virtual bool NetworkConnected() const = 0;  // RVLNETWORKCONNECTION
    virtual bool Registered(int quality) const = 0;
    virtual void SetRegistered(int quality) = 0;
    // Starts "QOVTXOM" + quality with the info text, announces it, waits and deactivates.
    virtual void RegisterDataService(const QString& deviceId, const QString& info) = 0;
};

class ProductsPage : public QObject {
    Q_OBJECT
public:
    static constexpr int kPoints = 10;
    // Name and article number, as the length notes say and the network's article field holds.
    static constexpr int kDesignationLength = 22;

    ProductsPage(DatabasePageContext context, QObject* parent = nullptr);
    void setButtonCaptions(const ButtonCaptions& captions);
    void setServiceRegistration(IDataServiceRegistration* registration) { registration_ = registration; }

    void TabSheetProductsShow();
    void ButtonAddressUpClick();
    void ButtonAddressDownClick();
    // Loads the shown controller's points and the first point's quality.
    void LoadController();
    // Save button of point row 0..9 (point 1..10).
    void ButtonSavePointClick(int row);
    void ButtonSavePointExit(int row);
    // A quality chosen in a row's list is shown in the quality group.
    void ComboBoxQualityChange(int row);
    void ButtonQualityUpClick();
    void ButtonQualityDownClick();
    void ButtonSaveQualityClick();
    void ButtonSaveQualityExit();
    // Field copy of the name and article fields.
    void EditFieldEnter(TEdit* field);
    void EditFieldExit(TEdit* field);

    // ---- Controls ------------------------------------------------------------------------
    TLabel* const LabelAddressCaption;
    TLabel* const LabelAddress;  // "0" … "Z"
    TButton* const ButtonAddressUp;
    TButton* const ButtonAddressDown;
    TLabel* const LabelPointCaption;
    TLabel* const LabelQualityColumn;
    TLabel* const LabelHoseColumn;
    TLabel* const LabelTankColumn;
    std::array<TLabel*, kPoints> LabelPoint;
    std::array<TComboBox*, kPoints> ComboBoxQuality;
    std::array<TComboBox*, kPoints> ComboBoxHose;
    std::array<TComboBox*, kPoints> ComboBoxTank;
    std::array<TButton*, kPoints> ButtonSavePoint;

    TControl* const GroupBoxQuality;
    TLabel* const LabelQuality;  // "001" … "099"
    TButton* const ButtonQualityUp;
    TButton* const ButtonQualityDown;
    TLabel* const LabelQualityName;
    TEdit* const EditQualityName;
    TLabel* const LabelItemNumber;
    TEdit* const EditItemNumber;
    TButton* const ButtonSaveQuality;
    TLabel* const LabelLengthNote1;  // 5080
    TLabel* const LabelLengthNote2;  // 5090
    std::array<TLabel*, 7> LabelFamily;

    TControl* Focused() const { return focused_; }

signals:
    void focusRequested(TControl* control);

private:
    void Focus(TControl* control);
    void ShowQuality(const QString& quality);
    void RegisterServices(const QString& quality, const QString& name);

    DatabasePageContext context_;
    ButtonCaptions captions_;
    IDataServiceRegistration* registration_ = nullptr;
    QString fieldCopy_;  // FELDKOPIE
    TControl* focused_ = nullptr;
};

}  // namespace korvel
