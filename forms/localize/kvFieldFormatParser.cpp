#include "forms/localize/kvFieldFormatParser.h"

namespace kv {

QHash<QString, QString> ParseDelimitedSettings(const QString& AText) {
    QHash<QString, QString> values;
    QString item;
    bool quoted = false;
    auto flush = [&] {
        const int eq = item.indexOf(QLatin1Char('='));
        if (eq > 0) values.insert(item.left(eq).trimmed().toUpper(), item.mid(eq + 1));
        item.clear();
    };
    for (QChar c : AText) {
        if (c == QLatin1Char('"'))
            quoted = !quoted;
        else if (!quoted && (c == QLatin1Char(';') || c == QLatin1Char(' ')))
            flush();
        else
            item += c;
    }
    flush();
    return values;
}

TkvFieldFormat ParseFieldFormat(const QString& AType, const QString& ASettings) {
    TkvFieldFormat format;
    const QHash<QString, QString> s = ParseDelimitedSettings(ASettings);
    const QString type = AType.trimmed().toUpper();
    if (type == QLatin1String("NUMBER")) {
        format.PropertiesClass = QStringLiteral("TkvNumberEditProperties");
        format.DisplayFormat = s.value(QStringLiteral("DISPLAYFORMAT"));
        const int dot = format.DisplayFormat.indexOf(QLatin1Char('.'));
        // The digit places after the point; a unit written after them ("0.00 Kč") is no decimal.
        for (int i = dot < 0 ? int(format.DisplayFormat.size()) : dot + 1; i < format.DisplayFormat.size();
             ++i) {
            const QChar c = format.DisplayFormat[i];
            if (c != QLatin1Char('0') && c != QLatin1Char('#')) break;
            ++format.DecimalPlaces;
        }
        format.FooterFormat = s.value(QStringLiteral("FOOTERFORMAT"));
        format.GroupFooterFormat = s.value(QStringLiteral("GROUPFOOTERFORMAT"));
    } else if (type == QLatin1String("DATETIME")) {
        bool ok = false;
        int kind = s.value(QStringLiteral("FORMAT")).toInt(&ok);
        if (!ok) kind = 0;
        if (kind == 0 || kind == 1) {
            format.PropertiesClass = QStringLiteral("TkvDateEditProperties");
            format.WithTime = kind == 1;
        } else if (kind >= 2 && kind <= 4) {
            format.PropertiesClass = QStringLiteral("TkvTimeEditProperties");
            format.WithSeconds = kind == 3;
            format.ShowDate = kind == 4;
        }
    } else if (type == QLatin1String("CHECK")) {
        format.PropertiesClass = QStringLiteral("TkvCheckBoxProperties");
        format.ValueChecked = s.value(QStringLiteral("VALUECHECKED"));
        format.ValueUnchecked = s.value(QStringLiteral("VALUEUNCHECKED"));
    } else if (type == QLatin1String("IMAGE")) {
        format.PropertiesClass = QStringLiteral("TkvImageProperties");
        format.GraphicClass = s.value(QStringLiteral("FORMAT"));
    }
    return format;
}

} // namespace kv
