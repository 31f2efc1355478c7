/*
 * Sets the vehicle record's full data length and deletes it on request.
 */
#include "cqovvehicle.h"

CQovVehicle::CQovVehicle()
{
    data_.setDataLen(qov::wire::kDataChars);
}

void QOVCALL CQovVehicle::DeletingDestructor(uint32_t)
{
    delete this;
}
