/*
 * Keeps an INI file as its original lines so that a load, edit and save changes only the lines
 * touched: parse() splits the bytes into sections, each with its header line and body lines, and
 * serialize() joins them back with each line's own line end. sections_[0] is a nameless section
 * for the lines before the first header and always exists; lookups start at index 1. Section and
 * key names compare case-insensitively on the encoded bytes, and the String calls encode and
 * decode through Latin-1 or UTF-8 per encoding_. save() goes through AtomicFileWriter.
 */
#include "platform/IniFile.h"

#include "platform/AtomicFileWriter.h"

#include <QFile>

namespace korvel {

namespace {

bool sameName(const QByteArray& a, const QByteArray& b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

bool hasLineBreak(const QByteArray& bytes)
{
    return bytes.contains('\n') || bytes.contains('\r');
}

bool isSectionHeader(const QByteArray& trimmed)
{
    return trimmed.startsWith('[') && trimmed.contains(']');
}

bool isComment(const QByteArray& trimmed)
{
    return trimmed.startsWith(';') || trimmed.startsWith('#');
}

}  // namespace

IniFile::IniFile(QString path, Encoding encoding)
    : path_(std::move(path))
    , encoding_(encoding)
{
    // Even an empty file has the nameless leading section that serialize() and the lookups rely
    // on.
    sections_.emplace_back();
}

bool IniFile::load(QString* error)
{
    QFile file(path_);
    // A missing file loads as empty and counts as success, so a first save creates it.
    if (!file.exists()) {
        parse({});
        return true;
    }
    if (!file.open(QIODevice::ReadOnly)) {
        if (error)
            *error = QStringLiteral("cannot read %1: %2").arg(path_, file.errorString());
        return false;
    }
    parse(file.readAll());
    return true;
}

bool IniFile::save(QString* error, FileAccess access) const
{
    return AtomicFileWriter::write(path_, serialize(), error, access);
}

void IniFile::parse(const QByteArray& content)
{
    sections_.clear();
    sections_.emplace_back();
    // Lines added later take CRLF when any CRLF appears in the file, else LF.
    eol_ = content.contains("\r\n") ? QByteArray("\r\n") : QByteArray("\n");
    for (qsizetype start = 0; start < content.size();) {
        qsizetype end = content.indexOf('\n', start);
        Line line;
        if (end < 0) {
            line.text = content.mid(start);
            end = content.size();
        } else {
            // Each line keeps its own end: "a=1\r\n" gives text "a=1" and eol "\r\n"; a final line
            // without a newline gets an empty eol, which serialize() keeps.
            const bool crlf = end > start && content[end - 1] == '\r';
            line.text = content.mid(start, end - start - (crlf ? 1 : 0));
            line.eol = crlf ? QByteArray("\r\n") : QByteArray("\n");
        }
        start = end + 1;
        addParsedLine(std::move(line));
    }
}

void IniFile::addParsedLine(Line line)
{
    const QByteArray trimmed = line.text.trimmed();
    if (isSectionHeader(trimmed)) {
        // The name is what lies between '[' and the first ']', trimmed: "[ Main ] ;x" gives
        // "Main". A repeated header becomes a separate section, but lookups find only the first.
        QByteArray name = trimmed.mid(1, trimmed.indexOf(']') - 1).trimmed();
        sections_.push_back({std::move(name), std::move(line), {}});
        return;
    }
    const qsizetype eq = line.text.indexOf('=');
    // Lines before any header, comments, and lines without '=' or starting with it get no key, so
    // they are written back but never found or listed.
    const bool inSection = sections_.size() > 1;
    if (inSection && eq > 0 && !isComment(trimmed))
        line.key = line.text.left(eq).trimmed();
    sections_.back().lines.push_back(std::move(line));
}

QByteArray IniFile::serialize() const
{
    QByteArray out;
    auto append = [&](const Line& line) {
        out += line.text;
        // A line added after a last line without line end needs one now.
        out += line.eol.isEmpty() ? eol_ : line.eol;
    };
    for (size_t i = 0; i < sections_.size(); ++i) {
        if (i > 0)  // sections_[0] holds the lines before the first header
            append(sections_[i].header);
        for (const Line& line : sections_[i].lines)
            append(line);
    }
    // The very last line keeps its missing line end.
    if (const Line* last = lastLine(); last && last->eol.isEmpty())
        out.chop(eol_.size());
    return out;
}

const IniFile::Line* IniFile::lastLine() const
{
    // Walks back to the last line serialize() writes: the last body line, or the header of a
    // section with no body; null only when the file holds no line at all.
    for (size_t i = sections_.size(); i-- > 0;) {
        if (!sections_[i].lines.empty())
            return &sections_[i].lines.back();
        if (i > 0)
            return &sections_[i].header;
    }
    return nullptr;
}

QByteArray IniFile::encode(const QString& text) const
{
    return encoding_ == Encoding::Latin1 ? text.toLatin1() : text.toUtf8();
}

QString IniFile::decode(const QByteArray& bytes) const
{
    return encoding_ == Encoding::Latin1 ? QString::fromLatin1(bytes) : QString::fromUtf8(bytes);
}

IniFile::Section* IniFile::findSection(const QByteArray& name)
{
    return const_cast<Section*>(std::as_const(*this).findSection(name));
}

const IniFile::Section* IniFile::findSection(const QByteArray& name) const
{
    for (size_t i = 1; i < sections_.size(); ++i)
        if (sameName(sections_[i].name, name))
            return &sections_[i];
    return nullptr;
}

const IniFile::Line* IniFile::findKey(const Section& section, const QByteArray& key)
{
    for (const Line& line : section.lines)
        if (!line.key.isEmpty() && sameName(line.key, key))
            return &line;
    return nullptr;
}

QByteArray IniFile::readRaw(const QByteArray& section, const QByteArray& key, const QByteArray& defaultValue) const
{
    const Section* s = findSection(section);
    const Line* line = s ? findKey(*s, key) : nullptr;
    return line ? line->value() : defaultValue;
}

bool IniFile::writeRaw(const QByteArray& section, const QByteArray& key, const QByteArray& value)
{
    const QByteArray cleanSection = section.trimmed();
    const QByteArray cleanKey = key.trimmed();
    // Rejects anything that would reparse differently: an empty name, a line break, ']' in the
    // section, '=' in the key, or a key that would read as a comment or header.
    if (cleanSection.isEmpty() || cleanKey.isEmpty() || hasLineBreak(section) || hasLineBreak(key) ||
        hasLineBreak(value) || section.contains(']') || key.contains('=') || isComment(cleanKey) ||
        cleanKey.startsWith('['))
        return false;
    Section* s = findSection(cleanSection);
    if (!s) {
        // A new section goes at the end, its header written as "[name]" with the file's line end.
        sections_.push_back({cleanSection, {'[' + cleanSection + ']', eol_, {}}, {}});
        s = &sections_.back();
    }
    if (auto* line = const_cast<Line*>(findKey(*s, cleanKey))) {
        // Keep the key as spelled and spaced in the file.
        line->text = line->text.left(line->text.indexOf('=') + 1) + value;
        return true;
    }
    // A new key goes after the section's last key, ahead of trailing blank or comment lines.
    auto at = s->lines.end();
    // With lines a=1, b=2, a blank and ";note", the new key lands after b=2, before the blank.
    while (at != s->lines.begin() && std::prev(at)->key.isEmpty())
        --at;
    s->lines.insert(at, {cleanKey + '=' + value, eol_, cleanKey});
    return true;
}

QString IniFile::readString(const QString& section, const QString& key, const QString& defaultValue) const
{
    const Section* s = findSection(encode(section));
    const Line* line = s ? findKey(*s, encode(key)) : nullptr;
    return line ? decode(line->value()) : defaultValue;
}

bool IniFile::writeString(const QString& section, const QString& key, const QString& value)
{
    return writeRaw(encode(section), encode(key), encode(value));
}

int IniFile::readInteger(const QString& section, const QString& key, int defaultValue) const
{
    bool ok = false;
    // Surrounding spaces are ignored; a missing key or a non-number such as "12a" gives
    // defaultValue.
    const int value = readString(section, key).trimmed().toInt(&ok);
    return ok ? value : defaultValue;
}

bool IniFile::sectionExists(const QString& section) const
{
    return findSection(encode(section)) != nullptr;
}

bool IniFile::valueExists(const QString& section, const QString& key) const
{
    const Section* s = findSection(encode(section));
    return s && findKey(*s, encode(key));
}

void IniFile::eraseSection(const QString& section)
{
    const QByteArray name = encode(section);
    for (size_t i = 1; i < sections_.size();) {
        // Every section of that name is removed, repeated ones included, with all their lines.
        if (sameName(sections_[i].name, name))
            sections_.erase(sections_.begin() + static_cast<std::ptrdiff_t>(i));
        else
            ++i;
    }
}

void IniFile::deleteKey(const QString& section, const QString& key)
{
    Section* s = findSection(encode(section));
    if (!s)
        return;
    const QByteArray name = encode(key);
    // Every line carrying the key goes, repeats included; comments and blank lines stay.
    std::erase_if(s->lines, [&](const Line& line) { return !line.key.isEmpty() && sameName(line.key, name); });
}

QStringList IniFile::sections() const
{
    QStringList names;
    for (size_t i = 1; i < sections_.size(); ++i)
        names << decode(sections_[i].name);
    return names;
}

QStringList IniFile::keys(const QString& section) const
{
    QStringList names;
    if (const Section* s = findSection(encode(section)))
        for (const Line& line : s->lines)
            if (!line.key.isEmpty())
                names << decode(line.key);
    return names;
}

}  // namespace korvel
