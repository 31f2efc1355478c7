// File data object: its data is the path of a file that travels as BLOB records.
#pragma once

#include "datarecord.h"

class CQovFile final : public DataRecord<IQovFile, FILE_OBJ> {
public:
    CQovFile() = default;
    CQovFile(const CQovFile& other) = default;
    ~CQovFile() = default;

    int32_t QOVCALL GetFileName(QOVCHAR* pStr) override;
    int32_t QOVCALL SetFileName(const QOVCHAR* path) override;
    void QOVCALL DeletingDestructor(uint32_t flags) override;

    // Stores the path without looking at the file (CreateQovFile); -1 for null or empty.
    int32_t storePath(const QOVCHAR* path);

private:
    qov::LiveCounter<qov::ObjClass::File> live_;
};
