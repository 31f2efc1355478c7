#include "platform/AtomicFileWriter.h"

#include <QDir>
#include <QFileInfo>
#include <QSaveFile>
#include <QTemporaryFile>

#include <cstdio>

#include <fcntl.h>
#include <unistd.h>

namespace korvel {

namespace {

bool fail(QString* error, const QString& text)
{
    if (error)
        *error = text;
    return false;
}

// The rename is only durable once the folder's entry is on disk as well.
void syncFolder(const QString& folder)
{
    int fd = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return;
    ::fsync(fd);
    ::close(fd);
}

}  // namespace

bool AtomicFileWriter::write(const QString& path, const QByteArray& content, QString* error, FileAccess access)
{
    return write(
        path, [&content](QIODevice& out) { return out.write(content) == content.size(); }, error, access);
}

bool AtomicFileWriter::write(const QString& path, const std::function<bool(QIODevice&)>& produce, QString* error,
                             FileAccess access)
{
    const QString folder = QFileInfo(path).absolutePath();
    if (!QDir().mkpath(folder))
        return fail(error, QStringLiteral("cannot create folder %1").arg(folder));
    // QSaveFile writes a temporary file beside the target, syncs it and renames it over;
    // without a commit its destructor removes the temporary file.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return fail(error, QStringLiteral("cannot write %1: %2").arg(path, file.errorString()));
    if (access == FileAccess::OwnerOnly && !file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                                                QFileDevice::ReadUser | QFileDevice::WriteUser)) {
        file.cancelWriting();
        return fail(error, QStringLiteral("cannot restrict access to %1").arg(path));
    }
    if (!produce(file)) {
        QString reason = file.error() != QFileDevice::NoError ? file.errorString() : QStringLiteral("write abandoned");
        return fail(error, QStringLiteral("cannot write %1: %2").arg(path, reason));
    }
    if (!file.commit())
        return fail(error, QStringLiteral("cannot write %1: %2").arg(path, file.errorString()));
    syncFolder(folder);
    return true;
}

bool AtomicFileWriter::replace(const QString& path, const QByteArray& content, QString* error)
{
    const QString folder = QFileInfo(path).absolutePath();
    if (!QDir().mkpath(folder))
        return fail(error, QStringLiteral("cannot create folder %1").arg(folder));
    QTemporaryFile file(path + QStringLiteral(".XXXXXX"));
    // A temporary file is its owner's only; the target is as readable as write() leaves it.
    if (!file.open() ||
        !file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadUser |
                             QFileDevice::WriteUser | QFileDevice::ReadGroup | QFileDevice::ReadOther) ||
        file.write(content) != content.size() || !file.flush())
        return fail(error, QStringLiteral("cannot write %1: %2").arg(path, file.errorString()));
    if (std::rename(QFile::encodeName(file.fileName()).constData(), QFile::encodeName(path).constData()) != 0)
        return fail(error, QStringLiteral("cannot replace %1").arg(path));
    file.setAutoRemove(false);  // it is the target now
    return true;
}

}  // namespace korvel
