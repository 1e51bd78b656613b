/*
 * Fills a check list with components from the database and converts between its ticks and a
 * comma-separated id text. LoadComponents must run before SetValueText, which ticks only items
 * already in the list.
 */
#include "forms/settings/kvComponentChecklist.h"

#include "core/interfaces/kvDataInterfaces.h"
#include "core/util/kvFormat.h"
#include "platform/data/DataSet.h"

#include <memory>

namespace kv {

TkvComponentChecklist::TkvComponentChecklist(QWidget* AParent) : TkvCheckListBox(AParent) {
    setMaximumHeight(15 * 18);
    connect(this, &TkvCheckListBox::ClickCheck, this, &TkvComponentChecklist::changed);
}

void TkvComponentChecklist::LoadComponents(int ALangID) {
    clear();
    std::unique_ptr<kvdata::DataSet> ds(DB()->CreateDataSet(
        Format(
            QStringLiteral(
                "SELECT ccId,lntShortText + ' - ' + CONVERT(varchar(10),ccId) AS lntShortText FROM "
                "CatComponent "
                "INNER JOIN _LangText ON ccLangTextId=lntObjectID WHERE lnt_obtID=100 AND lnt_lngID=%d AND "
                "ccId<>0 ORDER BY lntShortText"),
            {ALangID}),
        false, true));
    // The list was cleared first, so a reload adds no duplicates; if opening throws, it stays
    // empty.
    ds->open();
    for (ds->first(); !ds->eof(); ds->next())
        AddItem(ds->fieldByName(QStringLiteral("lntShortText")).asString(),
                ds->fieldByName(QStringLiteral("ccId")).asString().trimmed());
}

// Commas around both the text and the id force whole matches: "112,7" becomes ",112,7,", which
// contains ",7," but not ",12,". Only outer blanks are trimmed, so the ids must be separated by
// bare commas. An empty text unticks every item.
void TkvComponentChecklist::SetValueText(const QString& AText) {
    const QString text = QLatin1Char(',') + AText.trimmed() + QLatin1Char(',');
    for (int i = 0; i < count(); ++i) {
        const QString id = QLatin1Char(',') + ItemData(i).toString() + QLatin1Char(',');
        SetChecked(i, !AText.trimmed().isEmpty() && text.contains(id));
    }
}

QString TkvComponentChecklist::ValueText() const {
    QStringList ids;
    for (int i = 0; i < count(); ++i)
        if (Checked(i)) ids << ItemData(i).toString();
    return ids.join(QLatin1Char(','));
}

} // namespace kv
