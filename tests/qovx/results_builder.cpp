/*
 * Builds the gateway's results document inside a parser node by node. buildResults creates the
 * RESULTS root, then Builder adds the results header, the RESULT element, its header with two
 * equipment entries, and the oil section with its measurements. Every element goes through
 * Builder::add, which reads the parent's last error right after AddElement and counts a refusal.
 * Text values come from the Dispensing fields; titles, models and versions are fixed. The count of
 * refusals is returned so the caller can check that the rules accepted the whole document.
 */
#include "results_builder.h"

#include <string>

namespace {

// Accumulates refusals across every helper call of one build.
class Builder {
public:
    int refused = 0;

    CQovNode* add(CQovNode* parent, const char* name)
    {
        CQovNode* node = parent->AddElement(name);
        // A refused element can still be returned and attached with the parent's error set, so the
        // node is always handed back and only the counter records the refusal.
        refused += parent->GetLastError() != 0;
        return node;
    }

    CQovNode* addText(CQovNode* parent, const char* name, const char* text)
    {
        CQovNode* node = add(parent, name);
        // The text goes into the new element, not into the parent.
        node->AddText(text);
        return node;
    }

    // Produces MEAS with an OBJECT attribute, followed by TITLE and VALUE, in that child order.
    void addMeas(CQovNode* section, const char* object, const char* title, const char* value)
    {
        CQovNode* meas = add(section, "MEAS");
        meas->AddAttribute("OBJECT", object);
        addText(meas, "TITLE", title);
        addText(meas, "VALUE", value);
    }

    void addEquipment(CQovNode* header, const char* type, const char* title, const char* model, const char* version)
    {
        CQovNode* equipment = add(header, "EQUIPMENT");
        equipment->AddAttribute("TYPE", type);
        addText(equipment, "TITLE", title);
        addText(equipment, "MANUFACTURER", "Deutsche Braxwell");
        addText(equipment, "MODEL", model);
        addText(equipment, "VERSION", version);
    }

    void addResultsHeader(CQovNode* root, const Dispensing& d)
    {
        // Element order here is the order written to the file, which the layout test compares byte
        // for byte.
        CQovNode* header = add(root, "RESULTSHEADER");
        CQovNode* country = add(header, "COUNTRY");
        addText(country, "REGULATION", "GERMAN");
        addText(country, "LANGUAGE", "GERMAN");
        CQovNode* vehicle = add(header, "VEHICLE");
        addText(add(vehicle, "IDENT"), "REGISTRATION", d.plate);
        addText(add(vehicle, "DATA"), "ODOMETER", d.odometer);
    }

    void addHeader(CQovNode* result, const Dispensing& d)
    {
        CQovNode* header = add(result, "HEADER");
        addEquipment(header, "OIL_MANAGEMENT", "\xD6lmanagement", "DVX II", "3.55.55");
        addEquipment(header, "INTERFACE", "Schnittstelle", "Korvel", "1.0.0");
        addText(header, "START_TEST", d.start);
        addText(header, "END_TEST", d.end);
        addText(add(header, "OPERATOR"), "NAME", d.operatorName);
        addText(header, "ORDER", d.order);
    }

    void addSection(CQovNode* result, const Dispensing& d)
    {
        CQovNode* section = add(result, "SECTION");
        section->AddAttribute("OBJECT", "OIL");
        addText(section, "TITLE", "\xD6labgabe");
        addMeas(section, "TANK", "Tank", d.tank);
        addMeas(section, "HOSE", "Zapfstelle", d.hose);
        addMeas(section, "PRODUCT", "\xD6lsorte", d.quality);
        addMeas(section, "IDENTNUMBER", "Teilenummer", d.item);
        CQovNode* dispense = add(section, "MEAS");
        dispense->AddAttribute("OBJECT", "DISPENSE");
        addText(dispense, "TITLE", "Abgabe");
        // CALIBRATED is "1" only when the result code is exactly "1"; any other code, such as "2",
        // gives "0".
        const char* calibrated = std::string(d.code) == "1" ? "1" : "0";
        CQovNode* litres = addText(dispense, "VALUE", d.litres);
        // Attributes are written in the order added: TYPE, RESULT, UNIT, CALIBRATED. The
        // cubic-metre VALUE below has no TYPE.
        litres->AddAttribute("TYPE", "DISP");
        litres->AddAttribute("RESULT", d.code);
        litres->AddAttribute("UNIT", "l");
        litres->AddAttribute("CALIBRATED", calibrated);
        CQovNode* cubic = addText(dispense, "VALUE", d.cubicMetres);
        cubic->AddAttribute("RESULT", d.code);
        cubic->AddAttribute("UNIT", "m3");
        cubic->AddAttribute("CALIBRATED", calibrated);
    }
};

}  // namespace

int buildResults(CQovPars* parser, const Dispensing& d)
{
    Builder builder;
    // Created documents are checked against the vocabulary rules, so each add below can be
    // refused.
    CQovNode* root = parser->CreateDocument("RESULTS", 0);
    root->AddAttribute("VERSION", "3.0");
    builder.addResultsHeader(root, d);
    CQovNode* result = builder.add(root, "RESULT");
    result->AddAttribute("OBJECT", "OIL_MANAGEMENT");
    builder.addText(result, "TITLE", "\xD6lmanagement");
    builder.addHeader(result, d);
    builder.addSection(result, d);
    // Zero means no element anywhere in the document was refused.
    return builder.refused;
}
