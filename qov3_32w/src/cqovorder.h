// Order record: an 1847-character block with the fields of the order table.
#pragma once

#include "datarecord.h"
#include "fields.h"

class CQovOrder final : public DataRecord<IQovOrder, ORDER_OBJ> {
public:
    CQovOrder();  // 1847 blanks, data length 1847
    CQovOrder(const CQovOrder& other) = default;
    ~CQovOrder() = default;

    QOV_ORDER_FIELDS(QOV_IMPL)
    void QOVCALL DeletingDestructor(uint32_t flags) override;

private:
    bool realLocationAndStartSet();

    qov::LiveCounter<qov::ObjClass::Order> live_;
};
