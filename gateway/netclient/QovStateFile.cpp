/*
 * Serialises SEND records into one byte array and back through the library's callback-based SaveTo
 * and LoadFrom. appendImage appends each chunk the library writes, and readImage serves chunks
 * from an ImageReader cursor over the input. Loading repeats until the cursor reaches the end, and
 * each record must read completely and carry the expected reference id.
 */
#include "netclient/QovStateFile.h"

#include <cstring>

namespace korvel {

namespace {

int32_t QOVCALL appendImage(void* user, const void* data, int32_t len)
{
    static_cast<QByteArray*>(user)->append(static_cast<const char*>(data), len);
    // Returning len tells the library the whole chunk was taken.
    return len;
}

struct ImageReader {
    const QByteArray* bytes;
    qsizetype at = 0;
};

// A request beyond the end is refused as a whole, so a cut image never loads.
int32_t QOVCALL readImage(void* user, void* data, int32_t len)
{
    auto* reader = static_cast<ImageReader*>(user);
    // For example, with 10 bytes left a request for 16 returns -1 and consumes nothing, so
    // LoadFrom fails.
    if (len <= 0 || reader->bytes->size() - reader->at < len)
        return -1;
    std::memcpy(data, reader->bytes->constData() + reader->at, static_cast<size_t>(len));
    reader->at += len;
    return len;
}

}  // namespace

bool SaveSendImages(const std::vector<IQovSend*>& records, QByteArray& out)
{
    // Stops at the first record that fails; out keeps the images appended before it.
    for (IQovSend* record : records)
        if (record->SaveTo(&appendImage, &out) != 0)
            return false;
    return true;
}

bool LoadSendImages(const QByteArray& bytes, QChar refId, std::vector<QovPtr<IQovSend>>& records, QString* error)
{
    records.clear();
    ImageReader reader{&bytes};
    while (reader.at < bytes.size()) {
        QovPtr<IQovSend> record(CreateQovSend(nullptr));
        const int result = record ? record->LoadFrom(&readImage, &reader) : -1;
        IQovReference* ref = result == 0 ? record->GetReference() : nullptr;
        QString why;
        if (result != 0)
            why = QStringLiteral("record %1 cannot be read (%2)").arg(records.size() + 1).arg(result);
        else if (!ref || ref->GetId() != refId.unicode())
            why = QStringLiteral("record %1 is of another kind").arg(records.size() + 1);
        if (!why.isEmpty()) {
            if (error)
                *error = why;
            // Cleared so that a failing file never returns a partial list.
            records.clear();
            return false;
        }
        records.push_back(std::move(record));
    }
    return true;
}

}  // namespace korvel
