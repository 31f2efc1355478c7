/*
 * Controller simulator pane: it builds answer telegrams from an order picked in a copied order
 * list and feeds them into the gateway as if received. DVX list bodies go to the serial decoder,
 * and other units' messages go to the UDP handling. The constructor creates the controls with
 * their language text numbers, gives them provisional captions and defaults, and wires each button
 * to its handler. Picking an order fills the telegram edits through FillDvxFields or
 * FillNetworkFields, shaped by the error-simulation choice. Send passes an edit's text on only
 * while the simulation switch is on. Transmissions from the gateway come back into the received
 * pane.
 */
#include "serial/FrmSimlation.h"

#include "order/LocalFormat.h"
#include "platform/Clock.h"
#include "serial/DvxTelegram.h"
#include "serial/SimulationHost.h"
#include "serial/SimulationTelegrams.h"
#include "shell/Unit_Console.h"

#include <QHostAddress>

#include <cmath>

namespace korvel {

namespace {

// Columns of the copied network order list (sub-item indexes).
constexpr int kPos = 0;
// Sub-item indexes read by ListViewAuftragSelect: kQovtxom gives the quality text, and kSoll and
// kIst give the two quantities that set the telegram quantity.
constexpr int kQovtxom = 1;
constexpr int kSoll = 4;
constexpr int kIst = 5;

// Creates a control with the given object name and language text number, parented to parent.
template <typename T>
T* make(QObject* parent, const char* name, int textNumber)
{
    return new T(QString::fromLatin1(name), textNumber, parent);
}

TComboBox* radioGroup(QObject* parent, const char* name, int textNumber)
{
    return new TComboBox(QString::fromLatin1(name), textNumber, parent, TControl::Kind::RadioGroup);
}

QStringList orderListHeaders()
{
    return {QStringLiteral("ORDER"),  QStringLiteral("POS"),  QStringLiteral("QOVTXOM"), QStringLiteral("RESULT"),
            QStringLiteral("STATUS"), QStringLiteral("SOLL"), QStringLiteral("IST")};
}

// Returns the trimmed first character, or an empty text for a blank one. Callers that need exactly
// one character put a space in its place.
QString firstCharacter(const QString& text)
{
    return text.trimmed().left(1);
}

// Example: 1.2345 litres with factor 700 gives 864.15, and llround makes it "864".
QString millilitres(double litres, double factor)
{
    return QString::number(std::llround(litres * factor));
}

// Half of a quantity text; a text that is no number stays as typed.
QString halved(const QString& quantityMl)
{
    // Integer division rounds toward zero: "1001" gives "500", and "-3" gives "-1".
    bool ok = false;
    const qlonglong ml = quantityMl.toLongLong(&ok);
    return ok ? QString::number(ml / 2) : quantityMl;
}

}  // namespace

// Every control except ListViewAuftrag is parented to this object. ListViewAuftrag is a plain
// member built from the header texts.
TFormSimulation::TFormSimulation(ISimulationHost& host, QObject* parent)
    : QObject(parent)
    , Dialog(new TControl(TControl::Kind::Label, QStringLiteral("FormSimulation"), 11000, this))
    , RadioGroupGeraet(radioGroup(this, "RadioGroupGeraet", 11010))
    , RadioGroupConnect(radioGroup(this, "RadioGroupConnect", 11020))
    , RadioGroupSimuAnAus(radioGroup(this, "RadioGroupSimuAnAus", 11030))
    , RadioGroupTelegrammnummer(radioGroup(this, "RadioGroupTelegrammnummer", 11040))
    , RadioGroupAktivNummer(radioGroup(this, "RadioGroupAktivNummer", 11050))
    , LabelGeraeteNummerDVX(make<TLabel>(this, "LabelGeraeteNummerDVX", 11060))
    , LabeledEditGeraeteNummerDVX1(make<TEdit>(this, "LabeledEditGeraeteNummerDVX1", 0))
    , EditGeraeteNummerDVX2(make<TEdit>(this, "EditGeraeteNummerDVX2", 0))
    , LabelGeraeteNummerJYX(make<TLabel>(this, "LabelGeraeteNummerJYX", 11070))
    , LabeledEditGeraeteNummerJYX1(make<TEdit>(this, "LabeledEditGeraeteNummerJYX1", 0))
    , LabeledEditGeraeteNummerJYX2(make<TEdit>(this, "LabeledEditGeraeteNummerJYX2", 0))
    , LabelJYXIP(make<TLabel>(this, "LabelJYXIP", 11080))
    , EditJYXIP1(make<TEdit>(this, "EditJYXIP1", 0))
    , EditJYXIP2(make<TEdit>(this, "EditJYXIP2", 0))
    , LabelUser(make<TLabel>(this, "LabelUser", 11090))
    , LabeledEditUser1(make<TEdit>(this, "LabeledEditUser1", 0))
    , EditUser2(make<TEdit>(this, "EditUser2", 0))
    , LabelStelle(make<TLabel>(this, "LabelStelle", 11100))
    , LabeledEditStelle1(make<TEdit>(this, "LabeledEditStelle1", 0))
    , EditStelle2(make<TEdit>(this, "EditStelle2", 0))
    , CheckBoxStelleAuto(make<TCheckBox>(this, "CheckBoxStelleAuto", 11110))
    , CheckBoxGeraetSelect(make<TCheckBox>(this, "CheckBoxGeraetSelect", 11120))
    , RadioGroupFehler(radioGroup(this, "RadioGroupFehler", 11130))
    , LabelMenge(make<TLabel>(this, "LabelMenge", 11140))
    , EditMenge(make<TEdit>(this, "EditMenge", 0))
    , LabelRestMenge(make<TLabel>(this, "LabelRestMenge", 0))
    , LabelAuftrag(make<TLabel>(this, "LabelAuftrag", 11150))
    , ListViewAuftrag(orderListHeaders())
    , ButtonAktualisieren(make<TButton>(this, "ButtonAktualisieren", 11160))
    , ButtonAbbrechen(make<TButton>(this, "ButtonAbbrechen", 11170))
    , GroupBoxDispenserPC(new TControl(TControl::Kind::GroupBox, QStringLiteral("GroupBoxDispenserPC"), 11180, this))
    , ButtonFreigabeanforderung(make<TButton>(this, "ButtonFreigabeanforderung", 11190))
    , EditFreigabeanforderung(make<TEdit>(this, "EditFreigabeanforderung", 0))
    , ButtonAbgabeAktiv(make<TButton>(this, "ButtonAbgabeAktiv", 11200))
    , EditAbgabeAktiv(make<TEdit>(this, "EditAbgabeAktiv", 0))
    , ButtonAbgabeOhneFehler(make<TButton>(this, "ButtonAbgabeOhneFehler", 11210))
    , EditAbgabeOhneFehler(make<TEdit>(this, "EditAbgabeOhneFehler", 0))
    , ButtonAbgabeMitFehler(make<TButton>(this, "ButtonAbgabeMitFehler", 11220))
    , EditAbgabeMitFehler(make<TEdit>(this, "EditAbgabeMitFehler", 0))
    , ButtonAbgabedatenGesichert(make<TButton>(this, "ButtonAbgabedatenGesichert", 11230))
    , EditAbgabedatenGesichert(make<TEdit>(this, "EditAbgabedatenGesichert", 0))
    , LabelRx(make<TLabel>(this, "LabelRx", 11240))
    , RichEditRx(make<TMemo>(this, "RichEditRx", 0))
    , ButtonCopy(make<TButton>(this, "ButtonCopy", 11250))
    , ButtonClr(make<TButton>(this, "ButtonClr", 11260))
    , host_(host)
{
    // Until the language texts are applied.
    const std::pair<TControl*, const char*> captions[] = {
        {Dialog, "Dispenser-Simulation"},
        {RadioGroupGeraet, "Gerät"},
        {RadioGroupConnect, "Connect"},
        {RadioGroupSimuAnAus, "Simulation"},
        {RadioGroupTelegrammnummer, "Telegramm"},
        {RadioGroupAktivNummer, "Aktiv"},
        {LabelGeraeteNummerDVX, "DVX-Adresse:"},
        {LabelGeraeteNummerJYX, "Werknummer:"},
        {LabelJYXIP, "IP-Adresse:"},
        {LabelUser, "Bediener:"},
        {LabelStelle, "Stelle:"},
        {CheckBoxStelleAuto, "auto"},
        {CheckBoxGeraetSelect, "GeräteNummer"},
        {RadioGroupFehler, "Fehler-Simulation"},
        {LabelMenge, "Menge [ml]:"},
        {LabelAuftrag, "Orderliste"},
        {ButtonAktualisieren, "aktualisieren"},
        {ButtonAbbrechen, "abbrechen"},
        {GroupBoxDispenserPC, "Dispenser -> PC:"},
        {ButtonFreigabeanforderung, "Freigabeanforderung"},
        {ButtonAbgabeAktiv, "Abgabe aktiv"},
        {ButtonAbgabeOhneFehler, "Abgabe ohne Fehler beendet"},
        {ButtonAbgabeMitFehler, "Abgabe mit Fehler beendet"},
        {ButtonAbgabedatenGesichert, "Abgabedaten empfangen und gesichert"},
        {LabelRx, "PC-> Dispenser:"},
        {ButtonCopy, "copy"},
        {ButtonClr, "clr"},
    };
    // These captions stay until the language texts replace them.
    for (const auto& [control, caption] : captions)
        control->setCaption(QString::fromUtf8(caption));
    // Items must exist before the defaults and the onChange connections below.
    SetItems();

    LabeledEditGeraeteNummerDVX1->setText(QStringLiteral("1"));
    EditGeraeteNummerDVX2->setText(QStringLiteral("2"));
    // Both address edits switch typed text to upper case, matching the upper-casing applied when
    // the address is read.
    for (TEdit* address : {LabeledEditGeraeteNummerDVX1, EditGeraeteNummerDVX2})
        connect(address, &TControl::changed, this, [address] { address->setText(address->Text().toUpper()); });
    LabeledEditGeraeteNummerJYX1->setText(QStringLiteral("34567890"));
    LabeledEditGeraeteNummerJYX2->setText(QStringLiteral("23456789"));
    EditJYXIP1->setText(QStringLiteral("192.168.2.188"));
    EditJYXIP2->setText(QStringLiteral("192.168.2.189"));
    LabeledEditUser1->setText(QStringLiteral("0"));
    EditUser2->setText(QStringLiteral("1"));
    LabeledEditStelle1->setText(QStringLiteral("1"));
    EditStelle2->setText(QStringLiteral("2"));
    CheckBoxStelleAuto->setChecked(true);
    CheckBoxGeraetSelect->setChecked(false);
    EditMenge->setText(QStringLiteral("1000"));
    // Cancel is enabled only while an order-list load is pending.
    ButtonAbbrechen->setEnabled(false);

    connect(RadioGroupGeraet, &TComboBox::onChange, this, &TFormSimulation::RadioGroupGeraetClick);
    connect(RadioGroupConnect, &TComboBox::onChange, this, &TFormSimulation::RadioGroupConnectClick);
    connect(RadioGroupSimuAnAus, &TComboBox::onChange, this, &TFormSimulation::RadioGroupSimuAnAusClick);
    connect(ButtonAktualisieren, &TButton::onClick, this, &TFormSimulation::ButtonAktualisierenClick);
    connect(ButtonAbbrechen, &TButton::onClick, this, &TFormSimulation::ButtonAbbrechenClick);
    connect(ButtonFreigabeanforderung, &TButton::onClick, this, &TFormSimulation::ButtonFreigabeanforderungClick);
    connect(ButtonAbgabeAktiv, &TButton::onClick, this, &TFormSimulation::ButtonAbgabeAktivClick);
    connect(ButtonAbgabeOhneFehler, &TButton::onClick, this, &TFormSimulation::ButtonAbgabeOhneFehlerClick);
    connect(ButtonAbgabeMitFehler, &TButton::onClick, this, &TFormSimulation::ButtonAbgabeMitFehlerClick);
    connect(ButtonAbgabedatenGesichert, &TButton::onClick, this, &TFormSimulation::ButtonAbgabedatenGesichertClick);
    connect(ButtonCopy, &TButton::onClick, this, &TFormSimulation::ButtonCopyClick);
    connect(ButtonClr, &TButton::onClick, this, &TFormSimulation::ButtonClrClick);
    // The list is copied when this flag's check state changes after a load.
    connect(&host_.RVLUpdateing(), &TControl::changed, this, &TFormSimulation::RVLUpdateingChanged);
    // Enables and shows the buttons to match the initial selections.
    UpdateButtons();
}

// Radio-group items that are words take their text from the language file too: a hidden
// label per item carries the text number, and its caption becomes the item.
void TFormSimulation::SetItems()
{
    // The indexes compared with DVX and Kordal elsewhere follow this item order.
    RadioGroupGeraet->setItems({QStringLiteral("JYX IV"), QStringLiteral("DVX"), QStringLiteral("Kordal")});
    RadioGroupGeraet->setItemIndex(JYX_IV);
    // Index 1 ("3") makes FillNetworkFields send message 3, and index 0 sends message 2.
    RadioGroupTelegrammnummer->setItems({QStringLiteral("2"), QStringLiteral("3")});
    RadioGroupTelegrammnummer->setItemIndex(1);
    // Index 1 makes ActiveField and ActiveStelle read the second unit's edits.
    RadioGroupAktivNummer->setItems({QStringLiteral("1"), QStringLiteral("2")});
    RadioGroupAktivNummer->setItemIndex(0);
    struct Item {
        TComboBox* group;
        int number;
        const char* text;
    };
    const Item items[] = {
        {RadioGroupConnect, 11330, "WLAN"},
        {RadioGroupConnect, 11332, "Seriell"},
        {RadioGroupSimuAnAus, 11300, "Aus"},
        {RadioGroupSimuAnAus, 11302, "An"},
        {RadioGroupFehler, 11310, "ohne Fehler"},
        {RadioGroupFehler, 11312, "falsche AuftragNummer"},
        {RadioGroupFehler, 11314, "falsche Position"},
        {RadioGroupFehler, 11316, "kleine Menge"},
        {RadioGroupFehler, 11318, "Vorgabe Menge"},
        {RadioGroupFehler, 11320, "RestMenge"},
    };
    // Each word is appended, so its index is the group's item count before the append. Example: in
    // RadioGroupConnect, "WLAN" gets 0 and "Seriell" gets 1.
    for (const Item& item : items) {
        TComboBox* group = item.group;
        const int index = static_cast<int>(group->Items().size());
        QStringList texts = group->Items();
        texts << QString::fromUtf8(item.text);
        group->setItems(texts);
        // The hidden label carries the text number. When the language file changes its caption,
        // that caption replaces the item at the same index.
        auto* text =
            new TLabel(group->objectName() + QStringLiteral("Item") + QString::number(index), item.number, this);
        text->setVisible(false);
        connect(text, &TControl::changed, group, [group, text, index] { group->setItem(index, text->Caption()); });
    }
    // Selections are set only after every item has been added.
    RadioGroupConnect->setItemIndex(WLAN);
    RadioGroupSimuAnAus->setItemIndex(0);
    RadioGroupFehler->setItemIndex(OhneFehler);
}

void TFormSimulation::setVisible(bool visible)
{
    // visibleChanged fires only on a real change.
    if (visible_ == visible)
        return;
    visible_ = visible;
    emit visibleChanged(visible);
}

// ---- Unit, link and switch ------------------------------------------------------------------

bool TFormSimulation::SimulationOn() const
{
    // Index 1 is the "An" item.
    return RadioGroupSimuAnAus->ItemIndex() == 1;
}

bool TFormSimulation::SimulatesDvx() const
{
    return RadioGroupGeraet->ItemIndex() == DVX;
}

void TFormSimulation::RadioGroupGeraetClick()
{
    // Choosing DVX selects the serial link; any other unit selects WLAN.
    RadioGroupConnect->select(SimulatesDvx() ? Seriell : WLAN);
    UpdateButtons();
}

void TFormSimulation::RadioGroupConnectClick()
{
    // The serial link turns WLAN off and serial polling on; the WLAN link does the reverse.
    const bool serial = RadioGroupConnect->ItemIndex() == Seriell;
    host_.SetWlanAktivieren(!serial);
    host_.SetSerialPolling(serial);
    UpdateButtons();
}

void TFormSimulation::RadioGroupSimuAnAusClick()
{
    UpdateButtons();
}

void TFormSimulation::UpdateButtons()
{
    const bool on = SimulationOn();
    const bool dvx = SimulatesDvx();
    for (TButton* button :
         {ButtonFreigabeanforderung, ButtonAbgabeOhneFehler, ButtonAbgabeMitFehler, ButtonAbgabedatenGesichert})
        button->setEnabled(on);
    // "Abgabe aktiv" is a DVX telegram; with the WLAN link on it has no place to go.
    ButtonAbgabeAktiv->setEnabled(on && RadioGroupConnect->ItemIndex() == Seriell);
    // DVX shows "Abgabe aktiv" and hides the saved-data pair; the other units do the reverse.
    ButtonAbgabeAktiv->setVisible(dvx);
    EditAbgabeAktiv->setVisible(dvx);
    ButtonAbgabedatenGesichert->setVisible(!dvx);
    EditAbgabedatenGesichert->setVisible(!dvx);
}

// ---- Order list ------------------------------------------------------------------------------

void TFormSimulation::ButtonAktualisierenClick()
{
    // The buttons stay swapped until CopyOrderList restores them.
    ButtonAktualisieren->setEnabled(false);
    ButtonAbbrechen->setEnabled(true);
    loading_ = true;
    host_.GetAllOrderFromRVL();
    // If the flag is already unchecked when the query returns, the list is copied now. Otherwise
    // RVLUpdateingChanged copies it once the flag clears.
    if (loading_ && !host_.RVLUpdateing().Checked())
        CopyOrderList();  // no query went out (network away): nothing to wait for
}

void TFormSimulation::ButtonAbbrechenClick()
{
    host_.RVLUpdateing().setChecked(false);
    // CopyOrderList clears loading_, so whichever of this handler and RVLUpdateingChanged gets
    // there first copies, and the other does nothing.
    if (loading_)
        CopyOrderList();
}

void TFormSimulation::RVLUpdateingChanged()
{
    if (loading_ && !host_.RVLUpdateing().Checked())
        CopyOrderList();
}

void TFormSimulation::CopyOrderList()
{
    loading_ = false;
    // The whole list is replaced, row by row, with the host's current rows.
    ListViewAuftrag.clear();
    const ListView& rvl = host_.ListViewRVL();
    for (int row = 0; row < rvl.count(); ++row)
        ListViewAuftrag.add(rvl.item(row).caption(), rvl.item(row).subItems());
    ButtonAktualisieren->setEnabled(true);
    ButtonAbbrechen->setEnabled(false);
}

// ---- Selecting an order ------------------------------------------------------------------------

QString TFormSimulation::ActiveField(TEdit* unit1, TEdit* unit2) const
{
    // Index 1 of the Aktiv group selects the second unit's edit.
    return (RadioGroupAktivNummer->ItemIndex() == 1 ? unit2 : unit1)->Text();
}

TEdit* TFormSimulation::ActiveStelle() const
{
    return RadioGroupAktivNummer->ItemIndex() == 1 ? EditStelle2 : LabeledEditStelle1;
}

// The order list names the quality as its data service "QOVTXOM" + three digits.
QString TFormSimulation::QualityOf(const QString& qovtxom)
{
    static const QString prefix = QStringLiteral("QOVTXOM");
    // Example: "QOVTXOM123A" gives "123". A text without the prefix, or with fewer than three
    // characters after it, goes to SQL_Quality.
    if (qovtxom.startsWith(prefix) && qovtxom.size() >= prefix.size() + 3)
        return qovtxom.mid(prefix.size(), 3);
    return host_.SQL_Quality(qovtxom);
}

void TFormSimulation::ListViewAuftragSelect(int row)
{
    // Rows outside the list are ignored.
    if (row < 0 || row >= ListViewAuftrag.count())
        return;
    ListViewAuftrag.setSelectedRow(row);
    const ListItem& item = ListViewAuftrag.item(row);
    const QLocale locale = host_.Locale();
    // Quantities are parsed with the host's locale, and an unreadable value counts as 0.
    const double soll = ParseLocalFloat(item.subItem(kSoll), locale).value_or(0);
    const double ist = ParseLocalFloat(item.subItem(kIst), locale).value_or(0);

    QString order = item.caption();
    QString position = item.subItem(kPos);
    QString quantity = millilitres(soll, 1000);
    // Example with quantities 2.5 and 1.0: the normal quantity is "2500". KleineMenge gives
    // "1750", and RestMenge gives "1500", which also shows in LabelRestMenge. The two wrong-value
    // cases cut the last character, so order "A123" becomes "A12".
    switch (RadioGroupFehler->ItemIndex()) {
    case FalscheAuftragNummer:
        order.chop(1);
        break;
    case FalschePosition:
        position.chop(1);
        break;
    case KleineMenge:
        quantity = millilitres(soll, 700);
        break;
    case VorgabeMenge:
        quantity = EditMenge->Text().trimmed();
        break;
    case RestMenge:
        quantity = millilitres(soll - ist, 1000);
        LabelRestMenge->setCaption(quantity);
        break;
    default:
        break;
    }
    const QString quality = QualityOf(item.subItem(kQovtxom));
    // With auto on, the point for the quality replaces the active one, unless the host returns
    // nothing.
    if (CheckBoxStelleAuto->Checked()) {
        const QString point = host_.GetQualityPoint(quality);
        if (!point.isEmpty())
            ActiveStelle()->setText(point);
    }
    if (SimulatesDvx())
        FillDvxFields(order, position, quantity, quality);
    else
        FillNetworkFields(order, position, quantity, quality);
}

void TFormSimulation::FillDvxFields(const QString& order, const QString& position, const QString& quantityMl,
                                    const QString& /*quality*/)
{
    const QDateTime now = Clock::now();
    sim::DvxFields fields;
    // The address is one upper-case character, and a blank becomes a space so the field keeps its
    // width.
    const QString address = firstCharacter(ActiveField(LabeledEditGeraeteNummerDVX1, EditGeraeteNummerDVX2)).toUpper();
    const QString point = firstCharacter(ActiveStelle()->Text());
    fields.address = address.isEmpty() ? QChar(u' ') : address[0];
    fields.point = point.isEmpty() ? QChar(u' ') : point[0];
    fields.order = order;
    fields.position = position;
    fields.quantityMl = quantityMl;
    fields.operatorNumber = firstCharacter(ActiveField(LabeledEditUser1, EditUser2));
    // DVX date and time are ddMMyy and hhmm, taken from a single clock reading.
    fields.date = now.toString(QStringLiteral("ddMMyy"));
    fields.time = now.toString(QStringLiteral("hhmm"));
    // The same fields give list bodies that differ only in status. The active body gets half the
    // quantity, so "1000" becomes "500".
    EditFreigabeanforderung->setText(sim::DvxListBody(fields, sim::DvxStatus::Request));
    EditAbgabeOhneFehler->setText(sim::DvxListBody(fields, sim::DvxStatus::Finished));
    EditAbgabeMitFehler->setText(sim::DvxListBody(fields, sim::DvxStatus::FinishedWithError));
    fields.quantityMl = halved(quantityMl);
    EditAbgabeAktiv->setText(sim::DvxListBody(fields, sim::DvxStatus::Active));
}

void TFormSimulation::FillNetworkFields(const QString& order, const QString& position, const QString& quantityMl,
                                        const QString& quality)
{
    const QDateTime now = Clock::now();
    sim::DvxngFields fields;
    fields.message = RadioGroupTelegrammnummer->ItemIndex() == 0 ? 2 : 3;
    // Any unit other than Kordal is built as Jyx.
    fields.unit = RadioGroupGeraet->ItemIndex() == Kordal ? sim::UnitType::Kordal : sim::UnitType::Jyx;
    fields.works = ActiveField(LabeledEditGeraeteNummerJYX1, LabeledEditGeraeteNummerJYX2).trimmed();
    fields.order = order;
    fields.position = position;
    fields.quantityMl = quantityMl;
    fields.product = quality;
    fields.point = firstCharacter(ActiveStelle()->Text());
    fields.operatorNumber = firstCharacter(ActiveField(LabeledEditUser1, EditUser2));
    fields.date = now.toString(QStringLiteral("ddMMyy"));
    // Network messages carry seconds, unlike the DVX time.
    fields.time = now.toString(QStringLiteral("hhmmss"));
    // Message 0 is the request and message 1 the finished report. The DVX-only and saved-data
    // edits are emptied.
    EditFreigabeanforderung->setText(sim::DvxngMessageText(fields, 0));
    EditAbgabeOhneFehler->setText(sim::DvxngMessageText(fields, 1));
    EditAbgabeAktiv->setText(QString());
    EditAbgabedatenGesichert->setText(QString());
}

// ---- Sending ------------------------------------------------------------------------------------

void TFormSimulation::ButtonFreigabeanforderungClick()
{
    Send(EditFreigabeanforderung, "Freigabeanforderung:", true);
}

void TFormSimulation::ButtonAbgabeAktivClick()
{
    Send(EditAbgabeAktiv, "Abgabe aktiv:", true);
}

void TFormSimulation::ButtonAbgabeOhneFehlerClick()
{
    Send(EditAbgabeOhneFehler, "Abgabe ohne Fehler beendet:", false);
}

void TFormSimulation::ButtonAbgabeMitFehlerClick()
{
    Send(EditAbgabeMitFehler, "Abgabe mit Fehler beendet:", false);
}

void TFormSimulation::ButtonAbgabedatenGesichertClick()
{
    Send(EditAbgabedatenGesichert, "Abgabedaten empfangen und gesichert :", false);
}

void TFormSimulation::Send(TEdit* field, const char* label, bool leadingEmptyLine)
{
    const QString telegram = field->Text();
    // An empty edit or a switched-off simulation sends nothing.
    if (telegram.isEmpty() || !SimulationOn())
        return;
    // Everything logged from here on is marked as simulated.
    SimulatedTraffic mark;
    if (leadingEmptyLine)
        host_.WriteLog(QString());
    host_.WriteLog(QStringLiteral("Simulation") + QString(69, u'='));
    host_.WriteLog(QString::fromUtf8(label) + telegram + QString(31, u'_'));
    // DVX telegrams go straight into the serial decoder. The other units go through SimServer to
    // the active unit's IP address.
    if (SimulatesDvx()) {
        // Latin-1 as on the line; no CR LF, so it never equals the gateway's own echo.
        host_.DataPacketStringPacket(QByteArray::fromStdString(dvx::FrameTelegram(telegram.toLatin1().toStdString())));
        return;
    }
    SimServer(telegram, ActiveField(EditJYXIP1, EditJYXIP2).trimmed(), host_.GetFServerIP(), host_.GetFServerPort());
}

void TFormSimulation::SimServer(const QString& yDaten, const QString& yPeerIP, const QString& yServerIP,
                                quint16 yDefaultPort)
{
    SimulatedTraffic mark;
    const QString text = yDaten.trimmed();
    host_.WriteLog(QStringLiteral("Sim-Rx: ClientIP:") + yPeerIP + QStringLiteral(" ServerIP:") + yServerIP +
                   QLatin1Char('/') + QString::number(yDefaultPort) + QStringLiteral(" Daten=") + text);
    // The answers go to this address: a typing error must not reach some other host name.
    if (QHostAddress(yPeerIP).isNull()) {
        // An address that does not parse stops the send before a record is made.
        host_.WriteLog(QStringLiteral("Sim-EXCEPTION: keine gültige IP-Adresse: ") + yPeerIP);
        return;
    }
    TOrderClass record;
    record.Job = QStringLiteral("SimServer");
    record.Daten = text;
    record.ClientIP = yPeerIP;
    record.ClientPort = QString::number(yDefaultPort);
    record.ServerIP = yServerIP;
    record.ServerPort = QString::number(yDefaultPort);
    record.Simulation = true;
    record.Debug = host_.DebugWlan();
    record.KOMM = QStringLiteral("UDP");
    // StartUdpData returning false is logged as a full queue.
    if (!host_.StartUdpData(record))
        host_.WriteLog(QStringLiteral("Sim-EXCEPTION: Warteschlange voll"));
}

// ---- Pane ------------------------------------------------------------------------------------------

void TFormSimulation::DVX_DatenVonPCEmpfangen(const QString& Daten)
{
    // Only shown while the simulation is on and the serial link is selected.
    if (!SimulationOn() || RadioGroupConnect->ItemIndex() != Seriell)
        return;
    // With device select on, only transmissions containing ">" followed by the active address
    // appear. Example: address "b" matches ">B".
    if (CheckBoxGeraetSelect->Checked()) {
        const QString address = firstCharacter(ActiveField(LabeledEditGeraeteNummerDVX1, EditGeraeteNummerDVX2));
        if (!Daten.contains(QLatin1Char('>') + address.toUpper()))
            return;
    }
    RichEditRx->append(Daten.trimmed());
}

void TFormSimulation::JYX_DatenVonPCEmpfangen(const QString& Daten)
{
    // Network transmissions appear only while the WLAN link is selected.
    if (SimulationOn() && RadioGroupConnect->ItemIndex() == WLAN)
        RichEditRx->append(Daten);
}

void TFormSimulation::RichEditAddRxStringCR(const QString& st)
{
    RichEditRx->append(st);
}

void TFormSimulation::ButtonCopyClick()
{
    // The pane text is kept in ClipboardText and handed on through ClipboardRequested.
    ClipboardText = RichEditRx->Text();
    emit ClipboardRequested(ClipboardText);
}

void TFormSimulation::ButtonClrClick()
{
    RichEditRx->clear();
}

}  // namespace korvel
