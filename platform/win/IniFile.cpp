#include "platform/win/IniFile.h"

#include "platform/common/Exception.h"

#include <cerrno>
#include <iconv.h>
#include <QFile>
#include <QSaveFile>
#include <QStringDecoder>

namespace kvwin {

namespace {

bool SameName(const QString& a, const QString& b) {
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

// Blanks and tabs, as the profile routines trim them.
QString TrimBlanks(const QString& s) {
    qsizetype b = 0, e = s.size();
    while (b < e && (s[b] == u' ' || s[b] == u'\t'))
        ++b;
    while (e > b && (s[e - 1] == u' ' || s[e - 1] == u'\t'))
        --e;
    return s.mid(b, e - b);
}

QString Unquote(const QString& s) {
    if (s.size() >= 2 && (s.front() == u'"' || s.front() == u'\'') && s.back() == s.front())
        return s.mid(1, s.size() - 2);
    return s;
}

QString OneLine(QString s) {
    s.replace(QLatin1String("\r\n"), QLatin1String(" "));
    s.replace(u'\r', u' ');
    s.replace(u'\n', u' ');
    return s;
}

// Bytes of a Windows code page as text; bytes the code page does not define become "?".
QString DecodeCodePage(const QByteArray& bytes, int codePage) {
    const QByteArray name = "CP" + QByteArray::number(codePage);
    iconv_t cd = iconv_open("UTF-8", name.constData());
    if (cd == iconv_t(-1)) return QString::fromLatin1(bytes);
    QByteArray out;
    char buffer[4096];
    char* in = const_cast<char*>(bytes.constData());
    size_t inLeft = size_t(bytes.size());
    while (inLeft > 0) {
        char* o = buffer;
        size_t oLeft = sizeof(buffer);
        const size_t r = iconv(cd, &in, &inLeft, &o, &oLeft);
        out.append(buffer, qsizetype(o - buffer));
        if (r == size_t(-1) && errno != E2BIG) {
            out.append('?');
            ++in;
            --inLeft;
        }
    }
    iconv_close(cd);
    return QString::fromUtf8(out);
}

QString DecodeFile(const QByteArray& bytes, int legacyCodePage) {
    if (bytes.startsWith("\xEF\xBB\xBF")) return QString::fromUtf8(bytes.mid(3));
    if (bytes.startsWith("\xFF\xFE") || bytes.startsWith("\xFE\xFF")) {
        QStringDecoder utf16(QStringDecoder::Utf16); // the byte-order mark decides and is dropped
        return utf16.decode(bytes);
    }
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
    if (m_fileName.isEmpty() || !file.open(QIODevice::ReadOnly))
        return; // a missing or unreadable file reads as empty
    const QString text = DecodeFile(file.readAll(), ALegacyCodePage);
    if (text.contains(QLatin1String("\r\n"))) m_lineBreak = QStringLiteral("\r\n");

    Section* current = nullptr;
    const QStringList lines = text.split(u'\n');
    for (qsizetype i = 0; i < lines.size(); ++i) {
        QString raw = lines[i];
        if (raw.endsWith(u'\r')) raw.chop(1);
        if (i == lines.size() - 1 && raw.isEmpty()) break; // the break after the last line
        const QString trimmed = TrimBlanks(raw);
        if (trimmed.startsWith(u'[')) {
            const qsizetype close = trimmed.lastIndexOf(u']');
            const QString name = TrimBlanks(trimmed.mid(1, close > 0 ? close - 1 : -1));
            current = FindSection(name);
            if (!current) {
                m_sections.push_back(Section{name, {}});
                current = &m_sections.back();
            }
            continue;
        }
        if (!current) {
            m_preamble.append(raw);
            continue;
        }
        Line line;
        line.raw = raw;
        const qsizetype eq = trimmed.indexOf(u'=');
        if (!trimmed.startsWith(u';') && eq > 0) {
            line.key = TrimBlanks(trimmed.left(eq));
            line.value = Unquote(TrimBlanks(trimmed.mid(eq + 1)));
        }
        current->lines.push_back(line);
    }
}

IniFile::Section* IniFile::FindSection(const QString& ASection) {
    for (Section& s : m_sections)
        if (SameName(s.name, ASection)) return &s;
    return nullptr;
}

const IniFile::Section* IniFile::FindSection(const QString& ASection) const {
    return const_cast<IniFile*>(this)->FindSection(ASection);
}

const IniFile::Line* IniFile::FindKey(const Section& ASection, const QString& AKey) {
    const QString key = TrimBlanks(AKey);
    for (const Line& l : ASection.lines)
        if (!l.key.isEmpty() && SameName(l.key, key)) return &l;
    return nullptr;
}

QString IniFile::ReadString(const QString& ASection, const QString& AKey, const QString& ADefault) const {
    const Section* s = FindSection(TrimBlanks(ASection));
    const Line* l = s ? FindKey(*s, AKey) : nullptr;
    return l ? l->value : ADefault;
}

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
    const QString sectionName = TrimBlanks(OneLine(ASection));
    const QString key = TrimBlanks(OneLine(AKey));
    Section* s = FindSection(sectionName);
    if (!s) {
        m_sections.push_back(Section{sectionName, {}});
        s = &m_sections.back();
    }
    Line* line = const_cast<Line*>(FindKey(*s, key));
    if (!line) {
        // After the section's last key, so that trailing blank lines stay between sections.
        auto pos = s->lines.end();
        while (pos != s->lines.begin() && (pos - 1)->key.isEmpty() && TrimBlanks((pos - 1)->raw).isEmpty())
            --pos;
        line = &*s->lines.insert(pos, Line{key, QString(), QString()});
    }
    line->value = OneLine(AValue);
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
            if (!l.key.isEmpty() && !keys.contains(l.key, Qt::CaseInsensitive)) keys.append(l.key);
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
    const QString name = TrimBlanks(ASection);
    std::erase_if(m_sections, [&](const Section& s) { return SameName(s.name, name); });
}

void IniFile::DeleteKey(const QString& ASection, const QString& AKey) {
    Section* s = FindSection(TrimBlanks(ASection));
    if (!s) return;
    const QString key = TrimBlanks(AKey);
    std::erase_if(s->lines, [&](const Line& l) { return !l.key.isEmpty() && SameName(l.key, key); });
}

void IniFile::Clear() {
    m_preamble.clear();
    m_sections.clear();
}

void IniFile::UpdateFile() {
    QString text;
    for (const QString& l : m_preamble)
        text += l + m_lineBreak;
    for (const Section& s : m_sections) {
        text += u'[' + s.name + u']' + m_lineBreak;
        for (const Line& l : s.lines)
            text += (l.raw.isEmpty() && !l.key.isEmpty() ? l.key + u'=' + l.value : l.raw) + m_lineBreak;
    }
    QSaveFile file(m_fileName);
    if (!file.open(QIODevice::WriteOnly) || file.write(text.toUtf8()) < 0 || !file.commit())
        throw kvp::Exception(
            QStringLiteral("Cannot create file \"%1\". %2").arg(m_fileName, file.errorString()));
}

} // namespace kvwin
