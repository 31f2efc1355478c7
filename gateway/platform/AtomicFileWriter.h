#pragma once
// Rewrites a file so that readers and crashes see either the old or the new content,
// never a mix: the content goes to a temporary file in the same folder, is flushed to
// disk, and replaces the target by rename. Every file the gateway rewrites goes through
// here (settings, saved order lists, unit registry, results document).

#include <QByteArray>
#include <QIODevice>
#include <QString>

#include <functional>

namespace korvel {

// Who may read the written file: as the folder and umask give, or its owner only (files
// that hold secrets). The mode is set before the rename, so no reader sees it wider.
enum class FileAccess { Default, OwnerOnly };

class AtomicFileWriter {
public:
    // Writes the content; returns false (and the reason in *error) when anything fails,
    // in which case the target keeps its old content and no temporary file is left.
    static bool write(const QString& path, const QByteArray& content, QString* error = nullptr,
                      FileAccess access = FileAccess::Default);

    // Streams the content through produce(); a false return from produce() abandons
    // the write the same way a failing disk would.
    static bool write(const QString& path, const std::function<bool(QIODevice&)>& produce, QString* error = nullptr,
                      FileAccess access = FileAccess::Default);

    // Replaces the file by rename as write() does, without waiting for the disk: for a file
    // that is built anew whenever it is needed (after a power cut it may be old or empty,
    // never a mix seen by a reader of the running system).
    static bool replace(const QString& path, const QByteArray& content, QString* error = nullptr);
};

}  // namespace korvel
