// Slots 0-6 of the objects that wrap one CQovData (file, order, vehicle): passed on to it.
#pragma once

#include "cqovdata.h"

// Forwards the first slots shared by record objects to one owned CQovData, reports the object type
// given as template argument, and has Delete end the object through the derived class's
// DeletingDestructor, which for the vehicle runs delete this.
template <class Interface, QOV_OBJ_TYPE Type>
class DataRecord : public Interface {
public:
    void QOVCALL Delete() override { this->DeletingDestructor(1); }
    int32_t QOVCALL Check(QOVBOOL all) override { return data_.Check(all); }
    QOV_OBJ_TYPE QOVCALL GetObjType() override { return Type; }
    uint32_t QOVCALL GetDataLen() override { return data_.GetDataLen(); }
    int32_t QOVCALL GetData(QOVCHAR* p, uint32_t n) override { return data_.GetData(p, n); }
    int32_t QOVCALL SetData(const QOVCHAR* p, uint32_t n) override { return data_.SetData(p, n); }
    QOVCHAR* QOVCALL GetDataPtr() override { return data_.GetDataPtr(); }

    CQovData& data() { return data_; }

protected:
    DataRecord() = default;
    // Copies only the data block; the interface base is built fresh, not copied.
    DataRecord(const DataRecord& other)
        : Interface()
        , data_(other.data_)
    {
    }
    ~DataRecord() = default;

    char16_t* block() { return data_.GetDataPtr(); }

    CQovData data_;
};
