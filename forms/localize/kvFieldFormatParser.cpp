/*
 * Turns a field's type name and settings text into a TkvFieldFormat, then puts that format on a
 * grid or tree column. ParseDelimitedSettings splits the text, ParseFieldFormat picks an editor
 * class and its values from it, and ApplyFieldFormat sets the class on the column and fills in its
 * properties by name. PropertiesClass links the last two steps: the names set by the parser are
 * the ones the apply step compares against, so both must change together.
 */
#include "forms/localize/kvFieldFormatParser.h"

#include "controls/editors/kvCheckEdit.h"
#include "controls/editors/kvDateEdit.h"
#include "controls/grid/kvGridColumn.h"
#include "controls/tree/kvTreeList.h"

namespace kv {

// Items end at a semicolon or space outside quotes; the quotes themselves are dropped.
// DisplayFormat="0.00 Kč";FooterFormat=0 gives DISPLAYFORMAT with 0.00 Kč and FOOTERFORMAT with 0.
// Without the quotes the space would end the first value at 0.00.
QHash<QString, QString> ParseDelimitedSettings(const QString& AText) {
    QHash<QString, QString> values;
    QString item;
    bool quoted = false;
    auto flush = [&] {
        const int eq = item.indexOf(QLatin1Char('='));
        // Items with no name or no equals sign are dropped, such as the empty one between a
        // semicolon and a space. A repeated name keeps its last value.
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
    // The last item has no separator after it, so it is stored here.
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
        // Without a point the loop below starts at the end and counts nothing; "#,##0.0#" counts
        // two, as optional digits count too.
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
        // A missing or unreadable FORMAT means 0, a date without time. Numbers outside 0 to 4
        // choose no class below.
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

// True means the column is of a known kind, even if there was nothing to set; false is for other
// objects and for null.
bool ApplyFieldFormat(QObject* AColumn, const TkvFieldFormat& AFormat) {
    QObject* p = nullptr;
    if (auto* grid = qobject_cast<TkvGridColumn*>(AColumn)) {
        if (AFormat.PropertiesClass.isEmpty()) return true;
        // The class is set before Properties() is asked, so that the values filled in below go to
        // the properties of the new class.
        grid->SetPropertiesClassName(AFormat.PropertiesClass);
        p = grid->Properties();
    } else if (auto* tree = qobject_cast<TkvTreeListColumn*>(AColumn)) {
        if (AFormat.PropertiesClass.isEmpty()) return true;
        tree->SetPropertiesClassName(AFormat.PropertiesClass);
        p = tree->Properties();
    } else {
        return false;
    }
    if (!p) return true;
    if (AFormat.PropertiesClass == QLatin1String("TkvNumberEditProperties")) {
        p->setProperty("DecimalPlaces", AFormat.DecimalPlaces);
        p->setProperty("DisplayFormat", AFormat.DisplayFormat);
        p->setProperty("EditFormat", AFormat.DisplayFormat); // used also when editing
        // Only a grid column takes the footer format; for a tree column it is passed over.
        if (auto* grid = qobject_cast<TkvGridColumn*>(AColumn))
            grid->summaryDisplayFormat = AFormat.FooterFormat;
    } else if (AFormat.PropertiesClass == QLatin1String("TkvDateEditProperties")) {
        p->setProperty("ShowTime", AFormat.WithTime);
    } else if (AFormat.PropertiesClass == QLatin1String("TkvTimeEditProperties")) {
        // 3: hours, minutes and seconds; 4: hours and minutes with the date; 2: as the editor has it.
        if (AFormat.WithSeconds)
            p->setProperty("TimeFormat", QVariant::fromValue(TkvTimeEditProperties::tfHourMinSec));
        else if (AFormat.ShowDate)
            p->setProperty("TimeFormat", QVariant::fromValue(TkvTimeEditProperties::tfHourMin));
        p->setProperty("ShowDate", AFormat.ShowDate);
    } else if (AFormat.PropertiesClass == QLatin1String("TkvCheckBoxProperties")) {
        p->setProperty("ValueChecked", AFormat.ValueChecked);
        p->setProperty("ValueUnchecked", AFormat.ValueUnchecked);
        p->setProperty("NullStyle", QVariant::fromValue(TkvCheckBoxProperties::nssUnchecked));
    } else if (AFormat.PropertiesClass == QLatin1String("TkvImageProperties")) {
        p->setProperty("GraphicClassName", AFormat.GraphicClass);
    }
    return true;
}

} // namespace kv
