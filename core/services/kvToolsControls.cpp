// The tools service's control, grid, lookup and job operations. They act on the controls and
// grids and run the jobs, none of which exist yet: until they do, these do nothing and find
// nothing.
#include "core/services/kvJobRunNow.h"
#include "core/services/kvToolsImpl.h"

namespace kv {

QObject* TkvToolsImpl::GetInplaceEditColumn(QObject*) {
    return nullptr;
}
QString TkvToolsImpl::GetComponentCaption(QObject*) {
    return QString();
}
kvdata::DataSet* TkvToolsImpl::GetComponentDataSet(QObject*) {
    return nullptr;
}
kvdata::Field* TkvToolsImpl::GetComponentField(QObject*) {
    return nullptr;
}
QString TkvToolsImpl::GetComponentFieldName(QObject*) {
    return QString();
}
kvdata::DataSet* TkvToolsImpl::GetLookupDataSet(QObject*) {
    return nullptr;
}
kvdata::Field* TkvToolsImpl::GetLookupKeyField(QObject*, bool) {
    return nullptr;
}
QObject* TkvToolsImpl::ReservedQuery() {
    return nullptr;
}
void TkvToolsImpl::ApplyFontCharset(QObject*) {}
void TkvToolsImpl::SetControlReadOnly(QObject*, bool) {}
void TkvToolsImpl::HandleNavigationKey(QWidget*, QObject*, int&, Qt::KeyboardModifiers, bool) {}
QString TkvToolsImpl::GetViewName(QObject*) {
    return QString();
}
QObject* TkvToolsImpl::GetGridRecordAtCursor(QObject*) {
    return nullptr;
}
QObject* TkvToolsImpl::GetFocusedColumn(QObject*) {
    return nullptr;
}
void TkvToolsImpl::FocusFirstColumn(QObject*) {}
void TkvToolsImpl::GotoFirst(QObject*) {}
void TkvToolsImpl::GotoLast(QObject*) {}
void TkvToolsImpl::GotoNext(QObject*) {}
void TkvToolsImpl::GotoPrior(QObject*) {}
void TkvToolsImpl::StoreGridFocusRelative(QObject*) {}
void TkvToolsImpl::RestoreGridFocusRelative() {}
void TkvToolsImpl::StoreGridFocus(QObject*) {}
void TkvToolsImpl::RestoreGridFocus() {}
void TkvToolsImpl::ExportGrid(QObject*, quint8, bool) {}
void TkvToolsImpl::RefreshDBTree(QObject*, const QString&) {}
void TkvToolsImpl::AddImageComboItem(QObject*, const QVariant&, const QString&, int) {}
void TkvToolsImpl::ReservedCommand() {}
void TkvToolsImpl::RequeryLookup(QObject*) {}
void TkvToolsImpl::ApplyLookupListOrder(QObject*) {}
void TkvToolsImpl::PostActiveEdit() {}
void TkvToolsImpl::SetDataSourceReadOnly(kvdata::DataSource*, bool) {}
void TkvToolsImpl::RunJobNow(const QString& AConnectionCode, const QString& AJobID, bool AWait,
                             int ATimeout) {
    TkvJobRunNow(RunningJobs).Run(AConnectionCode, AJobID, AWait, ATimeout);
}
void TkvToolsImpl::GetDataSourceDataSets(QObject*, QList<kvdata::DataSet*>&) {}
void TkvToolsImpl::SetLookupColumnWidths(QObject*, const QString&) {}
void TkvToolsImpl::ResetLookupPopupSize(QObject*) {}

} // namespace kv
