/*
 * Edits the ten dispensing points of the controller chosen by the address label, and the name and
 * article number of one quality. LoadController reads that controller's points and selects each
 * row's quality, hose and tank. It then shows the first row's quality. ShowQuality fills the
 * quality group from the stored designation of the given quality. Points are saved with savePoint
 * and designations with saveQualityDesignation. After a saved designation, data services are
 * registered for the quality and its category when a registration object is set and the network is
 * connected. Save buttons show the ok caption after success and the save caption again on their
 * exit handlers. The two edit fields share one remembered copy for restoring an emptied field.
 */
#include "database/ProductsPage.h"

#include "database/Qualities.h"
#include "platform/Dialogs.h"

namespace korvel {

namespace {

// Gives one control-name suffix per point row: row 0 → "1", row 8 → "9", row 9 → "A". It has
// exactly kPoints characters.
constexpr const char* kPointCharacters = "123456789A";
// Upper end of the unpadded hose and tank lists, "1" … "400".
constexpr int kLastTankOrHose = 400;

// numberTexts(1, 99, 3) gives "001" … "099", and width 1 gives plain numbers.
QStringList numberTexts(int first, int last, int width)
{
    QStringList texts;
    for (int i = first; i <= last; ++i)
        texts << QStringLiteral("%1").arg(i, width, 10, QLatin1Char('0'));
    return texts;
}

// Selects the text in the list; a value not in it selects nothing.
void selectText(TComboBox* box, const QString& text)
{
    // Matching is exact, so "07" does not select "007".
    box->setItemIndex(int(box->Items().indexOf(text)));
}

// Puts the parent last, as the control constructors take it, and keeps the long initialiser list
// short.
template <typename T>
T* make(QObject* parent, const QString& name, int textNumber)
{
    return new T(name, textNumber, parent);
}

}  // namespace

ProductsPage::ProductsPage(DatabasePageContext context, QObject* parent)
    : QObject(parent)
    , LabelAddressCaption(make<TLabel>(this, QStringLiteral("LabelAddressCaption"), 5010))
    , LabelAddress(make<TLabel>(this, QStringLiteral("LabelAddress"), 0))
    , ButtonAddressUp(make<TButton>(this, QStringLiteral("ButtonAddressUp"), 0))
    , ButtonAddressDown(make<TButton>(this, QStringLiteral("ButtonAddressDown"), 0))
    , LabelPointCaption(make<TLabel>(this, QStringLiteral("LabelPointCaption"), 5020))
    , LabelQualityColumn(make<TLabel>(this, QStringLiteral("LabelQualityColumn"), 5030))
    , LabelHoseColumn(make<TLabel>(this, QStringLiteral("LabelHoseColumn"), 5040))
    , LabelTankColumn(make<TLabel>(this, QStringLiteral("LabelTankColumn"), 5050))
    , GroupBoxQuality(new TControl(TControl::Kind::GroupBox, QStringLiteral("GroupBoxQuality"), 5060, this))
    , LabelQuality(make<TLabel>(this, QStringLiteral("LabelQuality"), 0))
    , ButtonQualityUp(make<TButton>(this, QStringLiteral("ButtonQualityUp"), 0))
    , ButtonQualityDown(make<TButton>(this, QStringLiteral("ButtonQualityDown"), 0))
    , LabelQualityName(make<TLabel>(this, QStringLiteral("LabelQualityName"), 5070))
    , EditQualityName(make<TEdit>(this, QStringLiteral("EditQualityName"), 0))
    , LabelItemNumber(make<TLabel>(this, QStringLiteral("LabelItemNumber"), 5075))
    , EditItemNumber(make<TEdit>(this, QStringLiteral("EditItemNumber"), 0))
    , ButtonSaveQuality(make<TButton>(this, QStringLiteral("ButtonSaveQuality"), 0))
    , LabelLengthNote1(make<TLabel>(this, QStringLiteral("LabelLengthNote1"), 5080))
    , LabelLengthNote2(make<TLabel>(this, QStringLiteral("LabelLengthNote2"), 5090))
    , context_(std::move(context))
{
    // Both fields are cut to kDesignationLength characters on input.
    EditQualityName->setMaxLength(kDesignationLength);
    EditItemNumber->setMaxLength(kDesignationLength);
    const QStringList qualities = numberTexts(1, 99, 3);
    const QStringList counts = numberTexts(1, kLastTankOrHose, 1);
    // Each lambda captures row by value, so every button and list reports its own row 0..9.
    for (int row = 0; row < kPoints; ++row) {
        const QString suffix = QString(QLatin1Char(kPointCharacters[row]));
        LabelPoint[size_t(row)] = make<TLabel>(this, QStringLiteral("LabelPoint") + suffix, 0);
        LabelPoint[size_t(row)]->setCaption(QString::number(row + 1));
        ComboBoxQuality[size_t(row)] = make<TComboBox>(this, QStringLiteral("ComboBoxQuality") + suffix, 0);
        ComboBoxQuality[size_t(row)]->setItems(qualities);
        ComboBoxHose[size_t(row)] = make<TComboBox>(this, QStringLiteral("ComboBoxHose") + suffix, 0);
        ComboBoxHose[size_t(row)]->setItems(counts);
        ComboBoxTank[size_t(row)] = make<TComboBox>(this, QStringLiteral("ComboBoxTank") + suffix, 0);
        ComboBoxTank[size_t(row)]->setItems(counts);
        ButtonSavePoint[size_t(row)] = make<TButton>(this, QStringLiteral("ButtonSavePoint") + suffix, 0);
        connect(ButtonSavePoint[size_t(row)], &TButton::onClick, this, [this, row] { ButtonSavePointClick(row); });
        connect(ComboBoxQuality[size_t(row)], &TComboBox::onChange, this, [this, row] { ComboBoxQualityChange(row); });
    }
    // The seven family labels get text numbers 5100, 5110 … 5160.
    for (size_t i = 0; i < LabelFamily.size(); ++i)
        LabelFamily[i] = make<TLabel>(this, QStringLiteral("LabelFamily%1").arg(i + 1), 5100 + int(i) * 10);
    LabelAddress->setCaption(QStringLiteral("0"));
    LabelQuality->setCaption(QStringLiteral("001"));
    for (TButton* up : {ButtonAddressUp, ButtonQualityUp})
        up->setCaption(QStringLiteral("▲"));
    for (TButton* down : {ButtonAddressDown, ButtonQualityDown})
        down->setCaption(QStringLiteral("▼"));
    // Writes the default save caption on all ten point buttons and the quality save button.
    setButtonCaptions(captions_);
    connect(ButtonAddressUp, &TButton::onClick, this, &ProductsPage::ButtonAddressUpClick);
    connect(ButtonAddressDown, &TButton::onClick, this, &ProductsPage::ButtonAddressDownClick);
    connect(ButtonQualityUp, &TButton::onClick, this, &ProductsPage::ButtonQualityUpClick);
    connect(ButtonQualityDown, &TButton::onClick, this, &ProductsPage::ButtonQualityDownClick);
    connect(ButtonSaveQuality, &TButton::onClick, this, &ProductsPage::ButtonSaveQualityClick);
}

void ProductsPage::setButtonCaptions(const ButtonCaptions& captions)
{
    captions_ = captions;
    for (TButton* button : ButtonSavePoint)
        button->setCaption(captions_.save);
    ButtonSaveQuality->setCaption(captions_.save);
}

void ProductsPage::Focus(TControl* control)
{
    focused_ = control;
    emit focusRequested(control);
}

void ProductsPage::TabSheetProductsShow()
{
    // Loads only while the name field is empty, so showing the tab again keeps a filled field.
    if (EditQualityName->Text().isEmpty())
        LoadController();
}

void ProductsPage::ButtonAddressUpClick()
{
    LabelAddress->setCaption(stepAddressCharacter(LabelAddress->Caption(), 1));
    // Every address step reloads the points of the new controller.
    LoadController();
}

void ProductsPage::ButtonAddressDownClick()
{
    LabelAddress->setCaption(stepAddressCharacter(LabelAddress->Caption(), -1));
    LoadController();
}

void ProductsPage::LoadController()
{
    if (!context_.databaseOpen())
        return;
    // Only the rows returned are set, and rows without a stored point keep their earlier
    // selection. point.point is 1-based, so point 1 goes to row 0.
    for (const PointRow& point : controllerPoints(*context_.db, addressIndex(LabelAddress->Caption()))) {
        const size_t row = size_t(point.point - 1);
        selectText(ComboBoxQuality[row], point.quality);
        selectText(ComboBoxHose[row], point.account);
        selectText(ComboBoxTank[row], point.tanknumber);
    }
    // An empty first-row text leaves the quality group as it was, because ShowQuality returns
    // early.
    ShowQuality(ComboBoxQuality[0]->Text());
}

void ProductsPage::ShowQuality(const QString& quality)
{
    if (quality.isEmpty())
        return;
    LabelQuality->setCaption(quality);
    // Category qualities can be viewed but not saved. The enabled state is set even while the
    // database is closed.
    ButtonSaveQuality->setEnabled(!isCategoryQuality(quality));
    if (!context_.databaseOpen())
        return;
    // A quality without a stored designation shows two empty fields.
    const QualityDesignation designation = qualityDesignation(*context_.db, quality).value_or(QualityDesignation{});
    EditQualityName->setText(designation.qualityname);
    EditItemNumber->setText(designation.itemnumber);
}

void ProductsPage::ButtonSavePointClick(int row)
{
    if (row < 0 || row >= kPoints || !context_.databaseOpen())
        return;
    // The point number is row + 1, and its quality, hose and tank are the texts shown in that
    // row's lists.
    const PointRow point{row + 1, ComboBoxQuality[size_t(row)]->Text(), ComboBoxHose[size_t(row)]->Text(),
                         ComboBoxTank[size_t(row)]->Text()};
    QString error;
    if (!savePoint(*context_.db, addressIndex(LabelAddress->Caption()), point, &error)) {
        context_.log(QStringLiteral("SavePoint:ERROR ") + error);
        Dialogs::messageBox(error, ButtonSavePoint[size_t(row)]->Caption(), DlgOk, DialogIcon::Error);
        return;
    }
    ButtonSavePoint[size_t(row)]->setCaption(captions_.ok);
}

void ProductsPage::ButtonSavePointExit(int row)
{
    if (row >= 0 && row < kPoints)
        ButtonSavePoint[size_t(row)]->setCaption(captions_.save);
}

void ProductsPage::ComboBoxQualityChange(int row)
{
    if (row >= 0 && row < kPoints)
        ShowQuality(ComboBoxQuality[size_t(row)]->Text());
}

void ProductsPage::ButtonQualityUpClick()
{
    ShowQuality(stepQualityNumber(LabelQuality->Caption(), 1));
}

void ProductsPage::ButtonQualityDownClick()
{
    ShowQuality(stepQualityNumber(LabelQuality->Caption(), -1));
}

void ProductsPage::ButtonSaveQualityClick()
{
    // Both parts are trimmed. A missing name takes the focus before a missing article number.
    const QualityDesignation designation{EditQualityName->Text().trimmed(), EditItemNumber->Text().trimmed()};
    if (designation.qualityname.isEmpty()) {
        Focus(EditQualityName);
        return;
    }
    if (designation.itemnumber.isEmpty()) {
        Focus(EditItemNumber);
        return;
    }
    const QString quality = LabelQuality->Caption();
    // A category quality is not saved even if the button was enabled, and no message is shown.
    if (isCategoryQuality(quality) || !context_.databaseOpen())
        return;
    QString error;
    if (!saveQualityDesignation(*context_.db, quality, designation, &error)) {
        context_.log(QStringLiteral("SaveQuality:ERROR ") + error);
        Dialogs::messageBox(error, ButtonSaveQuality->Caption(), DlgOk, DialogIcon::Error);
        return;
    }
    ButtonSaveQuality->setCaption(captions_.ok);
    // Registration happens only after the designation was saved.
    RegisterServices(quality, designation.qualityname);
}

void ProductsPage::RegisterServices(const QString& quality, const QString& name)
{
    if (!registration_ || !registration_->NetworkConnected())
        return;
    // The quality label converts to its number, e.g. "007" → 7, which keys the registration mark.
    const int number = quality.toInt();
    if (!registration_->Registered(number)) {
        // Marked first: a registration that cannot start clears the mark again.
        registration_->SetRegistered(number);
        registration_->RegisterDataService(QStringLiteral("QOVTXOM") + quality, name);
    }
    // The category gets its own mark and service, checked separately from the quality's.
    const QString category = categoryOf(quality);
    const int categoryNumber = category.toInt();
    if (!registration_->Registered(categoryNumber)) {
        registration_->SetRegistered(categoryNumber);
        registration_->RegisterDataService(QStringLiteral("QOVTXOM") + category, categoryText(categoryNumber));
    }
}

void ProductsPage::ButtonSaveQualityExit()
{
    ButtonSaveQuality->setCaption(captions_.save);
}

void ProductsPage::EditFieldEnter(TEdit* field)
{
    // One copy serves both fields: entering a field overwrites what the other left. A null field
    // is ignored.
    if (field)
        fieldCopy_ = field->Text();
}

void ProductsPage::EditFieldExit(TEdit* field)
{
    // Only a truly empty field is restored; whitespace counts as text.
    if (field && field->Text().isEmpty())
        field->setText(fieldCopy_);
}

}  // namespace korvel
