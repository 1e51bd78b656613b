// Opening containers by the menu's group list and by a chosen record.
#include "core/util/kvFormat.h"
#include "core/util/kvSqlLiterals.h"
#include "forms/records/kvRecordList.h"
#include "forms/service/kvFormsImpl.h"

#include <QApplication>

namespace kv {

void TkvFormsImpl::OpenContainer(const QString& AName, const QString& AGroups, TkvParams* ACommonParams,
                                 bool) {
    QStringList groups = AGroups.split(QLatin1Char(';'), Qt::SkipEmptyParts);
    OpenContainerEx(AName, groups.isEmpty() ? nullptr : &groups, ACommonParams, {});
}

void TkvFormsImpl::OpenContainerForRecord(const QString& AStatementFormat, const QString& AContainerName,
                                          const QVariant& AValue) {
    if (!HasDB()) return;
    // The value goes into the statement as a quoted literal; the user picks one of several rows.
    TfrmRecordList list(QApplication::activeWindow());
    list.LoadRecords(Format(AStatementFormat, {VarToQuotedSQL(AValue)}));
    if (list.GetRecordCount() > 1 && list.exec() != QDialog::Accepted) return;
    const QString value = list.GetSelectedKey();
    if (value.isEmpty()) return;
    const QStringList group{value};
    OpenContainerEx(AContainerName, &group, nullptr, {});
}

} // namespace kv
