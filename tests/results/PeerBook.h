// The order book of the peer tests: one released-to-be position with 1 l already dispensed.
#pragma once

namespace resultstest {

inline const char* const PeerBook = R"(
[4711/1]
OrderDId = QOVTXOM013
NominalAmount = 5
ActualAmount = 1
VehLicPlate = KS-AB 123
)";

}  // namespace resultstest
