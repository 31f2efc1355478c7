#pragma once
// The controller status evaluation: compares each dispensing point's status in a "t"
// (four-point) or "i" (list) telegram with the status seen last (the matrix DVX) and turns
// every change into a call of the order heart.
//
// Per point (matrix entry):
//   0 --status 1, network there (four-point) / always (list)--> 1   AUFTRAGSABFRAGE
//   1 --status 2--> 2                                              DVX_ORDER_AMOUNT at every poll
//   2 --status 3/4/5 (list also 6)--> 3..6                          RVL_ORDER_MESSAGE, "L" once stored
//   3..6 --status 0 / row cleared by count 0--> 0
// Four-point: STATUSAUSWERTUNG writes the matrix; list form: the record loop does.

#include "order/OrderClass.h"
#include "serial/DvxReceivedTelegram.h"

#include <QString>

#include <array>
#include <cstdint>
#include <functional>
#include <string>

namespace korvel {

class IOrderHeart;
class ISerialLinkHost;
class SerialDataLog;

// 36 addresses x 10 points; [address - 1][point - 1].
using TMatrix = std::array<std::array<uint8_t, 10>, 36>;

class DvxStatusEvaluation {
public:
    // Queues a telegram body ("F" refusal or "L" clear) on the send list.
    using QueueFunction = std::function<void(const std::string& body)>;

    DvxStatusEvaluation(ISerialLinkHost& host, SerialDataLog& dataLog, QueueFunction queue)
        : host_(host)
        , dataLog_(dataLog)
        , queue_(std::move(queue))
    {
    }
    void setOrderHeart(IOrderHeart* heart) { heart_ = heart; }

    TMatrix DVX{};
    uint8_t& Entry(int address, int point) { return DVX[address - 1][point - 1]; }
    void Clr_DVX_Abgabe_Status_Matrix() { DVX = {}; }

    // Result for the receive handler: failed runs its error epilogue with errorText.
    struct Outcome {
        bool failed = false;
        QString errorText = QStringLiteral("no Error");
    };
    // decoded may carry a decoder error (a bad block, a bad list record): the points it
    // kept are evaluated, then the error is reported.
    void EvaluateFourPoint(const dvx::DecodeResult& decoded, std::string_view packet, TOrderClass record,
                           Outcome& outcome);
    void EvaluateList(const dvx::DecodeResult& decoded, std::string_view packet, TOrderClass record, Outcome& outcome);

private:
    void FillRecord(TOrderClass& record, const dvx::PointReport& point, const dvx::ReceivedTelegram& t);
    void STATUSAUSWERTUNG(const dvx::PointReport& point, const dvx::ReceivedTelegram& t, TOrderClass& record);
    // False when the record cannot be evaluated (operator not a number); error set.
    bool DVX3_Protokoll(const dvx::PointReport& point, const dvx::ReceivedTelegram& t, TOrderClass& record,
                        QString* error);
    void RequestRelease(const dvx::PointReport& point, const dvx::ReceivedTelegram& t, TOrderClass& record,
                        const QString& quality, const QString& name, const QString& position);
    void ReportFinished(const dvx::PointReport& point, const dvx::ReceivedTelegram& t, TOrderClass& record,
                        const QString& operatorNumber);
    void StatusLine(const dvx::ReceivedTelegram& t, const QString& point, const QString& text);
    void SaveTelegram(std::string_view packet);

    ISerialLinkHost& host_;
    SerialDataLog& dataLog_;
    QueueFunction queue_;
    IOrderHeart* heart_ = nullptr;
};

// The four-point operator rule as text: "_" or not a number gives "0", else no leading zeros.
QString FourPointOperator(std::string_view field);
// Quantity in litres with the given decimals ("5.000").
QString LitreText(double litres, int decimals);

}  // namespace korvel
