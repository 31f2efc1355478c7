// The order list control's string table and the texts and images of order states and
// result codes.

#include "netclient/QovControl3.h"
#include "netclient/QovControl3Texts.h"

namespace korvel {

namespace {

// Str reads entry n as id n, counting from 1, so a text added at the end leaves every existing id
// unchanged.
const char* const StringTable[] = {
    "Verbindung verloren",
    "Nicht verbunden",
    "Verbunden, nicht angemeldet",
    "Angemeldet",
    "Empfange Daten",
    "In Ordnung",
    "Mit leichten Mängeln",
    "Mit schweren Mängeln",
    "Mit schweren Mängeln, Fahruntüchtig",
    "Abgebrochen",
    "Zeitüberschreitung",
    "Nicht messbar",
    "Unbekanntes Ergebnis",
    "in Arbeit",
    "gesperrt",
    "fertig",
    "unerledigt",
    "unterbrochen",
    "Fehler",
    "Auftrag",
    "Auftrag neu, Kunde: ",
    "Auftrag in Bearbeitung seit",
    "an",
    "Auftrag erledigt am",
    "Auftrag abgebrochen am",
    "Auftrag unerledigt, Kunde: ",
    "Auftrag unterbrochen seit",
    "Ergebnis",
    "Pos.",
    "Status",
    "Fahrzeug",
    "Beschreibung",
    "Dienst",
    "Datum/Uhrzeit",
    "Liste kann nicht gelöscht werden solange Auftragsposition aktiv ist",
};

}  // namespace

QString TQovControl3::Str(int id)
{
    constexpr int count = static_cast<int>(sizeof StringTable / sizeof StringTable[0]);
    // Ids below 1 or past the end of the table give an empty string rather than failing.
    return id >= 1 && id <= count ? QString::fromUtf8(StringTable[id - 1]) : QString();
}

QString ResultCodeText(QChar code)
{
    // '1' to '7' in their order of severity; '6' and '7' swap against the table.
    static const int ids[] = {6, 7, 8, 9, 10, 12, 11};
    if (code == u'0')
        return {};  // no result
    if (code >= u'1' && code <= u'7')
        return TQovControl3::Str(ids[code.unicode() - u'1']);
    // Any code other than '0' to '7' reads as text 13.
    return TQovControl3::Str(13);
}

// Picks the image and text of a state cell. State 'A' depends on ownLocation; only 'F' looks at
// the result code for its image, codes other than '1' to '4' keeping imgCheckB; 'T' adds text 11
// when the code is '7'; any unknown state gives imgUndef with text 19.
TStateCell StateCell(QChar state, QChar resultCode, bool ownLocation)
{
    switch (state.unicode()) {
    case u' ':
        return {imgNew, QString()};
    case u'!':
        return {imgUnfinished, TQovControl3::Str(17)};
    case u'A':
        return ownLocation ? TStateCell{imgWorking, TQovControl3::Str(14)}
                           : TStateCell{imgLocked, TQovControl3::Str(15)};
    case u'F': {
        int image = imgCheckB;
        switch (resultCode.unicode()) {
        case u'1':
            image = imgCheckG;
            break;
        case u'2':
            image = imgCheckY;
            break;
        case u'3':
            image = imgCheckR;
            break;
        case u'4':
            image = imgDanger;
            break;
        default:
            break;
        }
        return {image, TQovControl3::Str(16)};
    }
    case u'I':
        return {imgPause, TQovControl3::Str(18)};
    case u'T':
        return {imgUndef, resultCode == u'7' ? TQovControl3::Str(10) + QStringLiteral(", ") + TQovControl3::Str(11)
                                             : TQovControl3::Str(10)};
    default:
        return {imgUndef, TQovControl3::Str(19)};
    }
}

}  // namespace korvel
