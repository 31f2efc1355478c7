/*
 * Holds a file path as the object's data. storePath checks the path and stores it without touching
 * the disk. SetFileName stores it the same way and then requires that the file opens for reading,
 * and GetFileName copies the stored characters back out.
 */
#include "cqovfile.h"

#include <cstdio>

#include "errors.h"
#include "trace.h"

using namespace qov;

// The flags are ignored and the object deletes itself, so it must have been created with new.
void QOVCALL CQovFile::DeletingDestructor(uint32_t)
{
    delete this;
}

int32_t QOVCALL CQovFile::GetFileName(QOVCHAR* pStr)
{
    return wire::copyText(data_.GetDataPtr(), static_cast<int>(data_.GetDataLen()), pStr);
}

int32_t CQovFile::storePath(const QOVCHAR* path)
{
    if (path == nullptr || path[0] == 0)
        return QOV_ERR_PARAM;
    const size_t len = wire::length(path);
    // A path longer than wire::kDataChars is refused with QOV_ERR_TOO_BIG and leaves the stored
    // data as it was.
    if (len > static_cast<size_t>(wire::kDataChars))
        return QOV_ERR_TOO_BIG;
    return data_.SetData(path, static_cast<uint32_t>(len));
}

int32_t QOVCALL CQovFile::SetFileName(const QOVCHAR* path)
{
    if (const int32_t rc = storePath(path))
        return rc;
    // The path is stored before this open test, so a file that cannot be opened still leaves its
    // path stored while QOV_ERR_FILE_NOT_FOUND is returned.
    FILE* f = std::fopen(toUtf8(path).c_str(), "rb");
    if (f == nullptr)
        return QOV_ERR_FILE_NOT_FOUND;
    std::fclose(f);
    return QOV_OK;
}
