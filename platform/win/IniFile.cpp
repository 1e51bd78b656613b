/*
 * Parses a settings text into sections of lines, answers lookups from them and writes them out
 * again in order. Load decodes the bytes and splits them; each line keeps its raw text next to the
 * parsed key and value, and WriteString clears that raw text, which tells UpdateFile to compose
 * the line anew instead of copying it. Positions in the vectors are also held in m_sectionIndex
 * and, for long sections, in the section's own index, so code that removes or shifts entries has
 * to rebuild these. Changes stay in memory until UpdateFile, which refuses to write if Load left a
 * read error.
 */
#include "platform/win/IniFile.h"

#include "platform/common/Exception.h"

#include <cerrno>
#include <iconv.h>
#include <QFile>
#include <QMutex>
#include <QSaveFile>
#include <QSet>
#include <QStringDecoder>

namespace kvwin {

namespace {

// A section with up to this many lines is searched key by key; a longer one gets an index.
constexpr size_t LinearSearchLines = 16;

// Sections and keys compare ignoring case: their indexes hold the case-folded names.
QString Folded(QStringView a) {
    return a.toString().toCaseFolded();
}

bool SameName(QStringView a, QStringView b) {
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

// Blanks and tabs, as the profile routines trim them.
QStringView TrimBlanks(QStringView s) {
    qsizetype b = 0, e = s.size();
    while (b < e && (s[b] == u' ' || s[b] == u'\t'))
        ++b;
    while (e > b && (s[e - 1] == u' ' || s[e - 1] == u'\t'))
        --e;
    return s.mid(b, e - b);
}

// Takes off one pair only, and both ends must be the same quote: "a' stays as it is. The size test
// keeps a value that is a single quote character from counting as its own pair.
QStringView Unquote(QStringView s) {
    if (s.size() >= 2 && (s.front() == u'"' || s.front() == u'\'') && s.back() == s.front())
        return s.mid(1, s.size() - 2);
    return s;
}

QString OneLine(QString s) {
    // The pair goes first, so that CR LF gives one blank; a carriage return on its own is left in
    // place.
    s.replace(QLatin1String("\r\n"), QLatin1String(" "));
    s.replace(u'\n', u' ');
    return s;
}

// Bytes of a Windows code page as text; bytes the code page does not define become "?".
QString DecodeCodePage(const QByteArray& bytes, int codePage) {
    const QByteArray name = "CP" + QByteArray::number(codePage);
    iconv_t cd = iconv_open("UTF-8", name.constData());
    // Latin-1 maps each byte to the character of the same number, so an unknown code page still
    // gives text of the same length.
    if (cd == iconv_t(-1)) return QString::fromLatin1(bytes);
    QByteArray out;
    char buffer[4096];
    char* in = const_cast<char*>(bytes.constData());
    size_t inLeft = size_t(bytes.size());
    while (inLeft > 0) {
        char* o = buffer;
        size_t oLeft = sizeof(buffer);
        const size_t r = iconv(cd, &in, &inLeft, &o, &oLeft);
        // Appended before the error test: when iconv stops at a bad byte, the buffer already holds
        // what was converted before it.
        out.append(buffer, qsizetype(o - buffer));
        // E2BIG only means that the buffer is full, and the next round goes on from where "in" now
        // stands. Any other error costs one byte and gives one "?", so the loop ends even on input
        // that is bad throughout.
        if (r == size_t(-1) && errno != E2BIG) {
            out.append('?');
            ++in;
            --inLeft;
        }
    }
    iconv_close(cd);
    return QString::fromUtf8(out);
}

// Goes from the surest sign to the weakest: a byte-order mark, then text that is valid UTF-8, then
// the code page, which takes any bytes and so has to come last.
QString DecodeFile(const QByteArray& bytes, int legacyCodePage) {
    if (bytes.startsWith("\xEF\xBB\xBF")) return QString::fromUtf8(bytes.mid(3));
    if (bytes.startsWith("\xFF\xFE") || bytes.startsWith("\xFE\xFF")) {
        QStringDecoder utf16(QStringDecoder::Utf16); // the byte-order mark decides and is dropped
        return utf16.decode(bytes);
    }
    // Stateless makes a sequence cut off at the end an error instead of the start of more input. A
    // file ending in "caf" and the byte E9 therefore fails here and is read in the code page,
    // where 1250 gives "café".
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = utf8.decode(bytes);
    if (!utf8.hasError()) return text;
    return DecodeCodePage(bytes, legacyCodePage);
}

} // namespace

IniFile::IniFile(const QString& AFileName, int ALegacyCodePage) : m_fileName(AFileName) {
    Load(ALegacyCodePage);
}

void IniFile::Load(int ALegacyCodePage) {
    QFile file(m_fileName);
    if (m_fileName.isEmpty() || !file.exists()) return; // a missing file reads as empty
    if (!file.open(QIODevice::ReadOnly)) {
        m_readError = file.errorString();
        return;
    }
    const QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError) {
        m_readError = file.errorString();
        return;
    }
    const QString text = DecodeFile(bytes, ALegacyCodePage);
    // One CR LF anywhere decides for the whole file: UpdateFile then ends all lines that way, also
    // those that had a bare line feed.
    if (text.contains(QLatin1String("\r\n"))) m_lineBreak = QStringLiteral("\r\n");

    // Points into m_sections, where AddSection may move everything; it stays valid because it is
    // set anew whenever a section is added.
    Section* current = nullptr;
    const QStringView all(text);
    qsizetype start = 0;
    while (start < all.size()) {
        const qsizetype feed = all.indexOf(u'\n', start);
        QStringView raw = all.mid(start, (feed < 0 ? all.size() : feed) - start);
        start = feed < 0 ? all.size() : feed + 1;
        // One carriage return before the line feed belongs to the break; any other is content.
        if (feed >= 0 && raw.endsWith(u'\r')) raw.chop(1);
        const QStringView trimmed = TrimBlanks(raw);
        if (trimmed.startsWith(u'[')) {
            const qsizetype close = trimmed.lastIndexOf(u']');
            // The last bracket closes the name and text behind it is dropped: "[ Main ] x" has it
            // at 7, which leaves " Main " and then "Main". Without a closing bracket the length -1
            // takes the rest of the line.
            const QStringView name = TrimBlanks(trimmed.mid(1, close > 0 ? close - 1 : -1));
            // A repeated header leads back to the first section of that name, so its lines are
            // gathered there and a rewrite puts them under one header.
            current = FindSection(name);
            if (!current) current = &AddSection(name.toString());
            continue;
        }
        if (!current) {
            m_preamble.append(raw.toString());
            continue;
        }
        Line line;
        line.raw = raw.toString();
        const qsizetype eq = trimmed.indexOf(u'=');
        // A line such as "=5" has its sign at 0 and so no key; it is kept as raw text only.
        const bool hasKey = !trimmed.startsWith(u';') && eq > 0;
        if (hasKey) {
            line.key = TrimBlanks(trimmed.left(eq)).toString();
            line.value = Unquote(TrimBlanks(trimmed.mid(eq + 1))).toString();
        }
        current->lines.push_back(std::move(line));
        if (hasKey) current->KeyAdded(current->lines.size() - 1);
    }
}

// The returned pointer is good only until lines is changed. An empty key finds nothing either way,
// as lines without a key are passed over here and left out of the index.
const IniFile::Line* IniFile::Section::Find(QStringView AKey) const {
    if (!indexed) {
        for (const Line& l : lines)
            if (!l.key.isEmpty() && SameName(l.key, AKey)) return &l;
        return nullptr;
    }
    const auto it = keys.constFind(Folded(AKey));
    return it == keys.constEnd() ? nullptr : &lines[it.value()];
}

// Must run after the line is in place. Comments and blank lines count towards the limit too, but
// only a key triggers the switch: with 16 lines present, a comment as the 17th changes nothing and
// the next key builds the index, itself included.
void IniFile::Section::KeyAdded(size_t ALine) {
    if (!indexed) {
        if (lines.size() > LinearSearchLines) IndexKeys();
        return;
    }
    const QString folded = Folded(lines[ALine].key);
    if (!keys.contains(folded)) keys.insert(folded, ALine); // the first one wins
}

void IniFile::Section::IndexKeys() {
    keys.clear();
    // Works in both directions: a section that DeleteKey has shortened to 16 lines goes back to
    // the plain search.
    indexed = lines.size() > LinearSearchLines;
    if (!indexed) return;
    for (size_t i = 0; i < lines.size(); ++i) {
        if (lines[i].key.isEmpty()) continue;
        const QString folded = Folded(lines[i].key);
        if (!keys.contains(folded)) keys.insert(folded, i);
    }
}

void IniFile::IndexSections() {
    m_sectionIndex.clear();
    for (size_t i = 0; i < m_sections.size(); ++i) {
        const QString folded = Folded(m_sections[i].name);
        if (!m_sectionIndex.contains(folded)) m_sectionIndex.insert(folded, i);
    }
}

// The name must not be present yet, since insert would replace the position of the first section.
// The reference is valid until the next section is added or erased.
IniFile::Section& IniFile::AddSection(const QString& AName) {
    // Before the push, the size is the position the new section is about to get.
    m_sectionIndex.insert(Folded(AName), m_sections.size());
    m_sections.push_back(Section{AName, {}, {}, false});
    return m_sections.back();
}

IniFile::Section* IniFile::FindSection(QStringView ASection) {
    const auto it = m_sectionIndex.constFind(Folded(ASection));
    return it == m_sectionIndex.constEnd() ? nullptr : &m_sections[it.value()];
}

const IniFile::Section* IniFile::FindSection(QStringView ASection) const {
    return const_cast<IniFile*>(this)->FindSection(ASection);
}

const IniFile::Line* IniFile::FindKey(const Section& ASection, const QString& AKey) {
    return ASection.Find(TrimBlanks(AKey));
}

QString IniFile::ReadString(const QString& ASection, const QString& AKey, const QString& ADefault) const {
    const Section* s = FindSection(TrimBlanks(ASection));
    const Line* l = s ? FindKey(*s, AKey) : nullptr;
    // A key that is present with nothing after its "=" gives the empty string, not ADefault.
    return l ? l->value : ADefault;
}

// "0x1F" and "$1F" both give 31. A missing key arrives as empty text, which fails to convert just
// as "12abc" or a number beyond the range of int does, and so gives ADefault.
int IniFile::ReadInteger(const QString& ASection, const QString& AKey, int ADefault) const {
    const QString text = ReadString(ASection, AKey, QString()).trimmed();
    bool ok = false;
    int value = 0;
    if (text.startsWith(QLatin1String("0x"), Qt::CaseInsensitive))
        value = text.mid(2).toInt(&ok, 16);
    else if (text.startsWith(u'$'))
        value = text.mid(1).toInt(&ok, 16);
    else
        value = text.toInt(&ok, 10);
    return ok ? value : ADefault;
}

bool IniFile::ReadBool(const QString& ASection, const QString& AKey, bool ADefault) const {
    return ReadInteger(ASection, AKey, ADefault ? 1 : 0) != 0;
}

void IniFile::WriteString(const QString& ASection, const QString& AKey, const QString& AValue) {
    // Line breaks are replaced before trimming, so that one at the end of a name becomes a blank
    // and is cut off too.
    const QString sectionName = TrimBlanks(OneLine(ASection)).toString();
    const QString key = TrimBlanks(OneLine(AKey)).toString();
    Section* s = FindSection(sectionName);
    if (!s) s = &AddSection(sectionName);
    Line* line = const_cast<Line*>(FindKey(*s, key));
    if (!line) {
        // After the section's last key, so that trailing blank lines stay between sections
        // (only lines without a key move, so the key index stays right).
        auto pos = s->lines.end();
        while (pos != s->lines.begin() && (pos - 1)->key.isEmpty() && TrimBlanks((pos - 1)->raw).isEmpty())
            --pos;
        // Kept as a number because the insertion invalidates pos.
        const size_t at = size_t(pos - s->lines.begin());
        s->lines.insert(pos, Line{key, QString(), QString()});
        s->KeyAdded(at);
        line = &s->lines[at];
    }
    line->value = OneLine(AValue);
    // With the old raw text still there, UpdateFile would write the former value. The key keeps
    // the spelling it had in the file.
    line->raw.clear();
}

void IniFile::WriteInteger(const QString& ASection, const QString& AKey, int AValue) {
    WriteString(ASection, AKey, QString::number(AValue));
}

void IniFile::WriteBool(const QString& ASection, const QString& AKey, bool AValue) {
    WriteString(ASection, AKey, AValue ? QStringLiteral("1") : QStringLiteral("0"));
}

bool IniFile::SectionExists(const QString& ASection) const {
    return FindSection(TrimBlanks(ASection)) != nullptr;
}

bool IniFile::ValueExists(const QString& ASection, const QString& AKey) const {
    const Section* s = FindSection(TrimBlanks(ASection));
    return s && FindKey(*s, AKey);
}

QStringList IniFile::ReadSection(const QString& ASection) const {
    QStringList keys;
    if (const Section* s = FindSection(TrimBlanks(ASection)))
        for (const Line& l : s->lines)
            if (!l.key.isEmpty() && s->Find(l.key) == &l) keys.append(l.key); // the first of repeated keys
    return keys;
}

QStringList IniFile::ReadSections() const {
    QStringList names;
    for (const Section& s : m_sections)
        names.append(s.name);
    return names;
}

QStringList IniFile::ReadSectionValues(const QString& ASection) const {
    QStringList result;
    for (const QString& key : ReadSection(ASection))
        result.append(key + u'=' + ReadString(ASection, key, QString()));
    return result;
}

void IniFile::EraseSection(const QString& ASection) {
    const QStringView name = TrimBlanks(ASection);
    std::erase_if(m_sections, [&](const Section& s) { return SameName(s.name, name); });
    // Erasing the first of three sections moves the others from 1 and 2 to 0 and 1, so the old
    // positions no longer hold.
    IndexSections();
}

void IniFile::DeleteKey(const QString& ASection, const QString& AKey) {
    Section* s = FindSection(TrimBlanks(ASection));
    if (!s) return;
    const QStringView key = TrimBlanks(AKey);
    std::erase_if(s->lines, [&](const Line& l) { return !l.key.isEmpty() && SameName(l.key, key); });
    s->IndexKeys();
}

// m_readError and m_lineBreak stay: an unreadable file is still not written over after this, and a
// rewrite keeps the file's kind of line break.
void IniFile::Clear() {
    m_preamble.clear();
    m_sections.clear();
    m_sectionIndex.clear();
}

void IniFile::UpdateFile() {
    if (Unreadable()) {
        // The settings the file holds were never read: writing would keep only ours.
        static QMutex mutex;
        // Shared by all IniFile objects of the process, so a second object on the same file name
        // stays silent as well.
        static QSet<QString> told;
        QMutexLocker lock(&mutex);
        if (told.contains(m_fileName)) return;
        told.insert(m_fileName);
        throw kvp::Exception(
            QStringLiteral("The settings file \"%1\" could not be read (%2); it is left as it is "
                           "and settings are not saved to it.")
                .arg(m_fileName, m_readError));
    }
    QString text;
    // A line ending in a carriage return gets CR LF whatever the file's breaks are: its own
    // carriage return then stays content when the file is read again.
    auto append = [&](const QString& ALine) {
        text += ALine;
        text += ALine.endsWith(u'\r') ? QStringLiteral("\r\n") : m_lineBreak;
    };
    for (const QString& l : m_preamble)
        append(l);
    for (const Section& s : m_sections) {
        append(u'[' + s.name + u']');
        // An empty raw text alone is not enough to tell a written key, since blank lines have one
        // too; those have no key and go out as blank lines.
        for (const Line& l : s.lines)
            append(l.raw.isEmpty() && !l.key.isEmpty() ? l.key + u'=' + l.value : l.raw);
    }
    QSaveFile file(m_fileName);
    // The old file is replaced only by commit, so a failure in any of the three steps leaves it as
    // it was.
    if (!file.open(QIODevice::WriteOnly) || file.write(text.toUtf8()) < 0 || !file.commit())
        throw kvp::Exception(
            QStringLiteral("Cannot create file \"%1\". %2").arg(m_fileName, file.errorString()));
}

} // namespace kvwin
