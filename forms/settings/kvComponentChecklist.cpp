#include "forms/settings/kvComponentChecklist.h"

#include "core/interfaces/kvDataInterfaces.h"
#include "core/util/kvFormat.h"
#include "platform/data/DataSet.h"

#include <memory>

namespace kv {

TkvComponentChecklist::TkvComponentChecklist(QWidget* AParent) : QListWidget(AParent) {
    setMaximumHeight(15 * 18);
    connect(this, &QListWidget::itemChanged, this, &TkvComponentChecklist::changed);
}

void TkvComponentChecklist::LoadComponents(int ALangID) {
    const QSignalBlocker quiet(this);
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
    ds->open();
    for (ds->first(); !ds->eof(); ds->next()) {
        auto* item = new QListWidgetItem(ds->fieldByName(QStringLiteral("lntShortText")).asString(), this);
        item->setData(Qt::UserRole, ds->fieldByName(QStringLiteral("ccId")).asString().trimmed());
        item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable | Qt::ItemIsSelectable);
        item->setCheckState(Qt::Unchecked);
    }
}

void TkvComponentChecklist::SetValueText(const QString& AText) {
    const QSignalBlocker quiet(this);
    const QString text = QLatin1Char(',') + AText.trimmed() + QLatin1Char(',');
    for (int i = 0; i < count(); ++i) {
        const QString id = QLatin1Char(',') + item(i)->data(Qt::UserRole).toString() + QLatin1Char(',');
        item(i)->setCheckState(!AText.trimmed().isEmpty() && text.contains(id) ? Qt::Checked : Qt::Unchecked);
    }
}

QString TkvComponentChecklist::ValueText() const {
    QStringList ids;
    for (int i = 0; i < count(); ++i)
        if (item(i)->checkState() == Qt::Checked) ids << item(i)->data(Qt::UserRole).toString();
    return ids.join(QLatin1Char(','));
}

} // namespace kv
