#pragma once
// A classic INI file ("[Section]" lines, then "Key=Value" lines), kept as written.
//
// Sections and keys stay in file order; comment, blank and unparsable lines are kept
// where they stand, so a rewrite changes only what was changed. A value is everything
// after the first "=" of its line, byte for byte, with no escaping or trimming (only the
// line end is dropped). Section and key names match without regard to ASCII case, as
// the classic INI functions do; their spelling in the file is kept.
//
// Work happens in memory: load() reads, save() writes atomically (AtomicFileWriter).
// A missing file loads as an empty INI.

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
    bool save(QString* error = nullptr) const;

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
        QByteArray key;  // empty for a line that is not Key=Value
        QByteArray value;
        QByteArray raw;  // the line as read, for lines that are not Key=Value
    };
    struct Section {
        QByteArray name;
        QByteArray header;  // the "[Name]" line as read or written
        std::vector<Line> lines;
    };

    QByteArray encode(const QString& text) const;
    QString decode(const QByteArray& bytes) const;
    Section* findSection(const QByteArray& name);
    const Section* findSection(const QByteArray& name) const;
    static const Line* findKey(const Section& section, const QByteArray& key);

    QString path_;
    Encoding encoding_;
    QByteArray eol_ = "\n";
    // sections_[0] holds the lines before the first section header; it has no name.
    std::vector<Section> sections_;
};

} // namespace korvel
