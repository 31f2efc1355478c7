#pragma once
// The layout of the order list control's state files: a sequence of SEND record images as
// the protocol library saves them (SaveTo / LoadFrom). Pure functions, no files.

#include "platform/QovPtr.h"

#include <qov3.h>

#include <QByteArray>
#include <QChar>
#include <QString>

#include <vector>

namespace korvel {

// The images of the records one after the other; false when a record cannot be saved.
bool SaveSendImages(const std::vector<IQovSend*>& records, QByteArray& out);

// Reads every image; all records must carry the reference id refId ('5' orders, '3'
// vehicles). A cut, foreign or unreadable image fails the whole file (with the reason),
// and no record is returned then.
bool LoadSendImages(const QByteArray& bytes, QChar refId, std::vector<QovPtr<IQovSend>>& records, QString* error);

}  // namespace korvel
