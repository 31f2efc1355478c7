#pragma once
// A classic INI file ("[Section]" lines, then "Key=Value" lines), kept as written.
//
// Sections and keys stay in file order and every line is kept byte for byte with its own
// line end (comments, blank and unparsable lines too), so a rewrite changes only the
// lines whose values were written. A value is everything after the first "=" of its
// line, with no escaping or trimming (only the line end, LF or CR LF, is not part of it). Section and key names match without regard to ASCII case, as
// the classic INI functions do; their spelling in the file is kept.
//
// Work happens in memory: load() reads, save() writes atomically (AtomicFileWriter).
// A missing file loads as an empty INI.

#include "platform/AtomicFileWriter.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <vector>

namespace korvel {

class IniFile {
public:
    // How values and names are turned into text: UTF-8 for our own files, Latin-1 for
    // files written by older Windows tools. Raw access ignores it.
    enum class Encoding { Utf8, Latin1 };

    explicit IniFile(QString path = {}, Encoding encoding = Encoding::Utf8);

    const QString& path() const { return path_; }

    // False (with the reason) when the file exists but cannot be read.
    bool load(QString* error = nullptr);
    bool save(QString* error = nullptr, FileAccess access = FileAccess::Default) const;

    void parse(const QByteArray& content);
    QByteArray serialize() const;

    QString readString(const QString& section, const QString& key, const QString& defaultValue = {}) const;
    // False, and nothing changed, when the names or the value cannot stand in an INI line
    // (a line break anywhere, "=" in the key, "]" in the section, an empty name).
    bool writeString(const QString& section, const QString& key, const QString& value);
    // Integer value; the default when the key is missing, empty or not a number.
    int readInteger(const QString& section, const QString& key, int defaultValue) const;

    QByteArray readRaw(const QByteArray& section, const QByteArray& key, const QByteArray& defaultValue = {}) const;
    bool writeRaw(const QByteArray& section, const QByteArray& key, const QByteArray& value);

    bool sectionExists(const QString& section) const;
    bool valueExists(const QString& section, const QString& key) const;
    void eraseSection(const QString& section);
    void deleteKey(const QString& section, const QString& key);
    QStringList sections() const;
    QStringList keys(const QString& section) const;

private:
    struct Line {
        QByteArray text;  // the line as read or last written, without its line end
        QByteArray eol;   // "\r\n", "\n", or empty for a last line without one
        QByteArray key;   // the trimmed key; empty for a line that is not Key=Value
        QByteArray value() const { return text.mid(text.indexOf('=') + 1); }
    };
    struct Section {
        QByteArray name;
        Line header;  // the "[Name]" line; empty text for the lines before the first section
        std::vector<Line> lines;
    };

    QByteArray encode(const QString& text) const;
    QString decode(const QByteArray& bytes) const;
    Section* findSection(const QByteArray& name);
    const Section* findSection(const QByteArray& name) const;
    static const Line* findKey(const Section& section, const QByteArray& key);
    void addParsedLine(Line line);
    const Line* lastLine() const;

    QString path_;
    Encoding encoding_;
    QByteArray eol_ = "\n";  // for new lines: the file's own line end
    // sections_[0] holds the lines before the first section header; it has no name.
    std::vector<Section> sections_;
};

}  // namespace korvel
