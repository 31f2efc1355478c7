/*
 * Builds the results XML of one dispensing through the parser library and returns it as bytes.
 * BuildResultDocument creates a parser, starts a RESULTS root, and lets addHeader and addResult
 * hang the vehicle header and the oil result below it. Every helper accepts a null parent and
 * passes null on, so a node the library refuses drops its whole subtree instead of crashing.
 * Errors are read once, from the root, after the tree is complete.
 */
#include "order/ResultDocument.h"

#include "order/LocalFormat.h"
#include "order/ResultCodes.h"

#include <qovx32.h>

#include <memory>

namespace korvel {

namespace {

// Lets unique_ptr release the parser through the library's Delete on every return path of
// BuildResultDocument.
struct ParserDelete {
    void operator()(CQovPars* parser) const { parser->Delete(); }
};

// The library takes ISO-8859-1; characters outside it become "?".
class Latin1 {
public:
    explicit Latin1(const QString& text)
        : bytes_(text.toLatin1())
    {
    }
    // The pointer lives only as long as this object, so a Latin1 temporary must go straight into
    // the call, as in AddText(Latin1(text)).
    operator const char*() const { return bytes_.constData(); }

private:
    QByteArray bytes_;
};

CQovNode* element(CQovNode* parent, const char* name)
{
    return parent ? parent->AddElement(name) : nullptr;
}

CQovNode* textElement(CQovNode* parent, const char* name, const QString& text)
{
    CQovNode* node = element(parent, name);
    if (node)
        node->AddText(Latin1(text));
    return node;
}

void addHeader(CQovNode* root, const ResultDocumentValues& v)
{
    CQovNode* header = element(root, "RESULTSHEADER");
    CQovNode* country = element(header, "COUNTRY");
    textElement(country, "REGULATION", QStringLiteral("GERMAN"));
    textElement(country, "LANGUAGE", QStringLiteral("GERMAN"));
    CQovNode* vehicle = element(header, "VEHICLE");
    textElement(element(vehicle, "IDENT"), "REGISTRATION", v.registration);
    textElement(element(vehicle, "DATA"), "ODOMETER", v.odometer);
}

void addEquipment(CQovNode* header, const char* type, const QString& title, const QString& model,
                  const QString& version)
{
    CQovNode* equipment = element(header, "EQUIPMENT");
    if (equipment)
        equipment->AddAttribute("TYPE", type);
    textElement(equipment, "TITLE", title);
    textElement(equipment, "MANUFACTURER", QStringLiteral("Deutsche Braxwell"));
    textElement(equipment, "MODEL", model);
    textElement(equipment, "VERSION", version);
}

void addMeas(CQovNode* section, const char* object, const QString& title, const QString& value)
{
    CQovNode* meas = element(section, "MEAS");
    if (meas)
        meas->AddAttribute("OBJECT", object);
    textElement(meas, "TITLE", title);
    textElement(meas, "VALUE", value);
}

void addDispenseValue(CQovNode* meas, const char* type, const char* unit, const QString& text, QChar code)
{
    CQovNode* value = element(meas, "VALUE");
    if (!value)
        return;
    if (type)
        value->AddAttribute("TYPE", type);
    // A one-character C string of the code. A code outside Latin-1 becomes 0 through toLatin1,
    // which leaves the RESULT attribute empty.
    const char codeText[2] = {char(code.toLatin1()), 0};
    value->AddAttribute("RESULT", codeText);
    value->AddAttribute("UNIT", unit);
    // Only code '1' is marked calibrated; '2', '3' and any other code give "0".
    value->AddAttribute("CALIBRATED", code == u'1' ? "1" : "0");
    value->AddText(Latin1(text));
}

void addResult(CQovNode* root, const ResultDocumentValues& v, const QLocale& locale)
{
    CQovNode* result = element(root, "RESULT");
    if (result)
        result->AddAttribute("OBJECT", "OIL_MANAGEMENT");
    textElement(result, "TITLE", QStringLiteral("Ölmanagement"));
    CQovNode* header = element(result, "HEADER");
    addEquipment(header, "OIL_MANAGEMENT", QStringLiteral("Ölmanagement"), QStringLiteral("DVX II"),
                 QStringLiteral("3.55.55"));
    addEquipment(header, "INTERFACE", QStringLiteral("Schnittstelle"), QStringLiteral("Korvel"),
                 QStringLiteral("1.0.0"));
    textElement(header, "START_TEST", v.startTest);
    textElement(header, "END_TEST", v.endTest);
    textElement(element(header, "OPERATOR"), "NAME", v.operatorName);
    textElement(header, "ORDER", v.order);

    CQovNode* section = element(result, "SECTION");
    if (section)
        section->AddAttribute("OBJECT", "OIL");
    textElement(section, "TITLE", QStringLiteral("Ölabgabe"));
    addMeas(section, "TANK", QStringLiteral("Tank"), v.account);
    addMeas(section, "HOSE", QStringLiteral("Zapfstelle"), v.tankNumber);
    addMeas(section, "PRODUCT", QStringLiteral("Ölsorte"), v.qualityName);
    addMeas(section, "IDENTNUMBER", QStringLiteral("Teilenummer"), v.itemNumber);
    CQovNode* dispense = element(section, "MEAS");
    if (!dispense)
        return;
    dispense->AddAttribute("OBJECT", "DISPENSE");
    textElement(dispense, "TITLE", QStringLiteral("Abgabe"));
    // The litre text is formatted once and reused, so the l and m3 values show the same digits.
    // For example, "12,5" becomes "12.5E-3".
    const QString litres = ShortestFloatText(v.total, locale);
    addDispenseValue(dispense, "DISP", "l", litres, v.code);
    // A null type leaves this second VALUE without a TYPE attribute.
    addDispenseValue(dispense, nullptr, "m3", CubicMetreText(litres), v.code);
}

}  // namespace

QByteArray BuildResultDocument(const ResultDocumentValues& values, const QLocale& locale, QString* error)
{
    std::unique_ptr<CQovPars, ParserDelete> parser(CreateParser());
    if (!parser) {
        if (error)
            *error = QStringLiteral("CreateParser failed");
        return {};
    }
    // Any existing root is cleared so that CreateDocument starts from an empty tree.
    if (parser->GetRoot())
        parser->Clear();
    CQovNode* root = parser->CreateDocument("RESULTS", 0);
    if (!root) {
        if (error)
            *error = QString::fromLatin1(parser->GetLastErrorText());
        return {};
    }
    root->AddAttribute("VERSION", "3.0");
    addHeader(root, values);
    addResult(root, values, locale);
    // An error on the root is recorded but does not stop the save, so the caller can receive both
    // bytes and an error text.
    if (root->GetLastError() != 0 && error)
        *error = QString::fromLatin1(root->GetLastErrorText());
    int length = 0;
    const char* text = parser->SaveToBuffer(&length);
    // A null or zero-length buffer becomes an empty array, which the header defines as a refused
    // document.
    return text && length > 0 ? QByteArray(text, length) : QByteArray();
}

}  // namespace korvel
