// Vehicle record: an 1847-character block with the fields of the vehicle table.
#pragma once

#include "datarecord.h"
#include "fields.h"

class CQovVehicle final : public DataRecord<IQovVehicle, VEHICLE_OBJ> {
public:
    CQovVehicle();  // 1847 blanks, data length 1847
    CQovVehicle(const CQovVehicle& other) = default;
    ~CQovVehicle() = default;

    QOV_VEHICLE_FIELDS(QOV_IMPL)
    void QOVCALL DeletingDestructor(uint32_t flags) override;

private:
    qov::LiveCounter<qov::ObjClass::Vehicle> live_;
};
