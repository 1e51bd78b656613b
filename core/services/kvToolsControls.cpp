// The tools service's control, grid, lookup and job operations. Controls are reached through
// the kit's introspection interfaces only (core does not know the kit's classes): a control
// that does not answer them is unknown, and unknown controls give nil, an empty text or no
// action.
#include "core/interfaces/kvControlAccess.h"
#include "core/interfaces/kvCore_Interfaces.h"
#include "core/interfaces/kvKitGridExport.h"
#include "core/interfaces/kvKitIntrospect.h"
#include "core/services/kvJobRunNow.h"
#include "core/services/kvToolsImpl.h"
#include "core/util/kvFiles.h"
#include "core/util/kvStrings.h"
#include "core/util/kvTypes.h"
#include "core/util/kvWaitCursor.h"
#include "platform/common/ScopeExit.h"
#include "platform/data/DataSet.h"
#include "platform/data/DataSource.h"

#include "core/services/kvPrompter.h"

#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QUrl>

namespace kv {

namespace {

// Null for a null object as well as for one without the interface, so callers need a single test
// before they use the result.
IkvKitIntrospect* Kit(QObject* AObject) {
    return AObject ? KitIntrospect(AObject) : nullptr;
}

// Works without an application object too, with the folder that GetTempDirectory gives.
QString TempFolder() {
    return HasApp() ? App()->GetTempDir() : GetTempDirectory();
}

} // namespace

// Falls back to the control itself when it is not an in-place editor of a column, so the result is
// null only for a null control.
QObject* TkvToolsImpl::GetInplaceEditColumn(QObject* AControl) {
    IkvKitIntrospect* kit = Kit(AControl);
    QObject* column = kit ? kit->KitInplaceEditColumn() : nullptr;
    return column ? column : AControl;
}

// Asks in a fixed order: the kit's caption, then the "text" property, then "title". The first one
// that exists wins, even when it is empty.
QString TkvToolsImpl::GetComponentCaption(QObject* AComponent) {
    if (!AComponent) return QString();
    if (IkvKitIntrospect* kit = Kit(AComponent)) {
        const QString caption = kit->KitCaption();
        // Null means that the kit has no caption to give and the search goes on; an empty caption
        // that is not null is an answer and is returned.
        if (!caption.isNull()) return caption;
    }
    // A plain control: its text.
    if (AComponent->isWidgetType()) {
        // An invalid variant means that the property does not exist. A group box, for example, has
        // no "text" and is answered by its "title".
        const QVariant text = AComponent->property("text");
        if (text.isValid()) return text.toString();
        const QVariant title = AComponent->property("title");
        if (title.isValid()) return title.toString();
    }
    return QString();
}

kvdata::DataSet* TkvToolsImpl::GetComponentDataSet(QObject* AComponent) {
    IkvKitIntrospect* kit = Kit(AComponent);
    return kit ? kit->KitDataSet() : nullptr;
}

kvdata::Field* TkvToolsImpl::GetComponentField(QObject* AComponent) {
    IkvKitIntrospect* kit = Kit(AComponent);
    return kit ? kit->KitField() : nullptr;
}

QString TkvToolsImpl::GetComponentFieldName(QObject* AComponent) {
    IkvKitIntrospect* kit = Kit(AComponent);
    return kit ? kit->KitFieldName() : QString();
}

kvdata::DataSet* TkvToolsImpl::GetLookupDataSet(QObject* AComponent) {
    IkvKitIntrospect* kit = Kit(AComponent);
    return kit ? kit->KitLookupDataSet() : nullptr;
}

kvdata::Field* TkvToolsImpl::GetLookupKeyField(QObject* AComponent, bool AListSide) {
    IkvKitIntrospect* kit = Kit(AComponent);
    return kit ? kit->KitLookupKeyField(AListSide) : nullptr;
}

QObject* TkvToolsImpl::ReservedQuery() {
    return nullptr;
}

void TkvToolsImpl::ApplyFontCharset(QObject*) {}

// The kit's own read-only state and the access flags are separate interfaces; a control may have
// either or both, so each is tried on its own.
void TkvToolsImpl::SetControlReadOnly(QObject* AControl, bool AReadOnly) {
    if (IkvKitIntrospect* kit = Kit(AControl)) kit->KitSetReadOnly(AReadOnly);
    if (auto* access = Supports<IkvControlAccess>(AControl)) {
        // Only the afCodeReadOnly bit changes. SetDataSourceReadOnly keeps its state in
        // afLinkReadOnly, so releasing one lock leaves the other in force.
        const TkvAccessFlags flags = access->GetAccess();
        access->SetAccess(AReadOnly ? TkvAccessFlags(flags | afCodeReadOnly)
                                    : TkvAccessFlags(flags & ~afCodeReadOnly));
    }
}

// Moving the focus between a form's controls belongs to the widget layer, which the forms' own
// key handling uses; this service leaves the key alone.
void TkvToolsImpl::HandleNavigationKey(QWidget*, QObject*, int&, Qt::KeyboardModifiers, bool) {}

QString TkvToolsImpl::GetViewName(QObject* AComponent) {
    IkvKitIntrospect* kit = Kit(AComponent);
    return kit ? kit->KitViewName() : QString();
}

QObject* TkvToolsImpl::GetGridRecordAtCursor(QObject* AGridSite) {
    IkvKitIntrospect* kit = Kit(AGridSite);
    return kit ? kit->KitGridRecordAtCursor() : nullptr;
}

QObject* TkvToolsImpl::GetFocusedColumn(QObject* AGrid) {
    IkvKitIntrospect* kit = Kit(AGrid);
    return kit ? kit->KitFocusedColumn() : nullptr;
}

void TkvToolsImpl::FocusFirstColumn(QObject* AGrid) {
    if (IkvKitIntrospect* kit = Kit(AGrid)) kit->KitFocusFirstColumn();
}

namespace {

// Moves a grid or tree with its dataset's extension events locked; the unlock (one
// after-scroll) runs also when the move raises.
void NavigateLocked(TkvToolsImpl& ATools, QObject* AControl, IkvKitIntrospect::TkvKitNavigation AWhere) {
    IkvKitIntrospect* kit = Kit(AControl);
    if (!kit) return;
    kvdata::DataSet* ds = ATools.GetComponentDataSet(AControl);
    // A closed dataset has no record to move to. A control without any dataset still moves, just
    // without the event lock.
    if (ds && !ds->isActive()) return;
    IkvDEO* deo = ds ? AsDEO(ds, true) : nullptr;
    if (deo) deo->LockEvents(true);
    // Declared after the lock and before the move, so each lock is paired with exactly one unlock
    // on the way out.
    kvp::ScopeExit unlock([&] {
        if (deo) deo->LockEvents(false);
    });
    kit->KitGoto(AWhere);
}

} // namespace

void TkvToolsImpl::GotoFirst(QObject* AControl) {
    NavigateLocked(*this, AControl, IkvKitIntrospect::TkvKitNavigation::First);
}

void TkvToolsImpl::GotoLast(QObject* AControl) {
    TkvWaitCursor hourglass;
    NavigateLocked(*this, AControl, IkvKitIntrospect::TkvKitNavigation::Last);
}

void TkvToolsImpl::GotoNext(QObject* AControl) {
    NavigateLocked(*this, AControl, IkvKitIntrospect::TkvKitNavigation::Next);
}

void TkvToolsImpl::GotoPrior(QObject* AControl) {
    NavigateLocked(*this, AControl, IkvKitIntrospect::TkvKitNavigation::Prior);
}

namespace {

// There is one saved position for the whole service: a second store replaces the first. The
// matching restore must use the same ARelative, because the token is kept as a plain number that
// does not tell which kind it is.
void StoreFocus(TkvToolsImpl& ATools, QObject* AGridOrView, bool ARelative) {
    IkvKitIntrospect* kit = Kit(AGridOrView);
    const QVariant token = kit ? kit->KitStoreFocus(ARelative) : QVariant();
    if (!token.isValid()) return; // not a grid table view: the saved position stays
    ATools.SavedGridView = AGridOrView;
    ATools.SavedGridPosition = token.toInt();
}

void RestoreFocus(TkvToolsImpl& ATools, bool ARelative) {
    // The view is taken out of the slot before anything can fail, so a stored position is used at
    // most once and a second restore does nothing. The QPointer is null when the grid was
    // destroyed in the meantime, and Kit then gives null.
    QPointer<QObject> view = ATools.SavedGridView;
    ATools.SavedGridView = nullptr;
    IkvKitIntrospect* kit = Kit(view.data());
    if (!kit) return;
    try {
        kit->KitRestoreFocus(ATools.SavedGridPosition, ARelative);
    } catch (...) {
        // A position that no longer exists is not an error worth showing.
    }
}

} // namespace

void TkvToolsImpl::StoreGridFocusRelative(QObject* AGridOrView) {
    StoreFocus(*this, AGridOrView, true);
}

void TkvToolsImpl::RestoreGridFocusRelative() {
    RestoreFocus(*this, true);
}

void TkvToolsImpl::StoreGridFocus(QObject* AGridOrView) {
    StoreFocus(*this, AGridOrView, false);
}

void TkvToolsImpl::RestoreGridFocus() {
    RestoreFocus(*this, false);
}

// Formats 0 to 3 are xlsx, HTML, XML and text. With AOpenDirectly the file goes to the temporary
// folder under a free name and is opened afterwards; otherwise the user picks the name, and a
// cancel ends the call before anything is exported.
void TkvToolsImpl::ExportGrid(QObject* AGrid, quint8 AFormat, bool AOpenDirectly) {
    auto* grid = dynamic_cast<IkvKitGridExport*>(AGrid);
    // AFormat is the index into the three arrays below, so the range test has to come before their
    // use. The cast gives null for a null grid and for one that cannot export.
    if (!grid || AFormat > 3 || !grid->KitCanExport(AFormat)) return;
    // The three arrays run in parallel, one entry per format; a new format needs an entry in each
    // and a higher limit in the test above.
    static const char* const extensions[] = {"xlsx", "HTML", "XML", "TXT"};
    static const char* const defaults[] = {"xlsx", "html", "xml", "txt"};
    static const char* const filters[] = {"Excel files|*.xlsx", "HTML files|*.HTML;*HTM", "XML files|*.XML",
                                          "Text files|*.TXT"};
    QString fileName;
    if (AOpenDirectly) {
        const QDir dir(TempFolder());
        const QString ext = QString::fromLatin1(extensions[AFormat]);
        fileName = dir.filePath(QStringLiteral("kvExport.") + ext);
        // Takes the first free name: with kvExport.xlsx and kvExport_1.xlsx present, n = 1 is
        // passed over and kvExport_2.xlsx is used. Earlier exports, which may still be open in
        // another program, are not overwritten.
        for (int n = 1; QFileInfo::exists(fileName); ++n)
            fileName = dir.filePath(QStringLiteral("kvExport_%1.%2").arg(n).arg(ext));
    } else {
        fileName = QStringLiteral("kvExport.") + QString::fromLatin1(defaults[AFormat]);
        if (!AskFileName(fileName, true, QString::fromLatin1(filters[AFormat]))) return;
        // Only a name without an extension gets one: "report" becomes "report.xlsx" for format 0,
        // while "report.v2" counts as having the suffix "v2" and stays.
        if (QFileInfo(fileName).suffix().isEmpty())
            fileName += QLatin1Char('.') + QString::fromLatin1(defaults[AFormat]);
    }
    grid->KitExport(AFormat, fileName);
    // Comes after the export, as the file must exist before the desktop is asked to open it.
    if (AOpenDirectly) QDesktopServices::openUrl(QUrl::fromLocalFile(fileName));
}

void TkvToolsImpl::RefreshDBTree(QObject*, const QString&) {}

void TkvToolsImpl::AddImageComboItem(QObject* ATarget, const QVariant& AValue, const QString& ADescription,
                                     int ATag) {
    if (IkvKitIntrospect* kit = Kit(ATarget)) kit->KitAddImageComboItem(AValue, ADescription, ATag);
}

void TkvToolsImpl::ReservedCommand() {}

void TkvToolsImpl::RequeryLookup(QObject* AComponent) {
    // A component without a lookup dataset gives null here and nothing is requeried.
    if (IkvDS* ds = AsDS(GetLookupDataSet(AComponent), true)) ds->TryRequery(true);
}

// Orders a lookup list by its shown fields unless its statement sorts already; the list
// stays closed until its next use opens it.
void TkvToolsImpl::ApplyLookupListOrder(QObject* AComponent) {
    // The list and its field names come from one of two places: the lookup field that the
    // component is bound to or, failing that, the component's own "Properties" object. Both must
    // be found, or the list is left untouched and open.
    kvdata::DataSet* list = nullptr;
    QString listFields;
    kvdata::Field* field = GetComponentField(AComponent);
    if (field && field->isLookup() && field->lookupDataSet) {
        list = field->lookupDataSet;
        listFields = field->lookupResultField;
    } else if (AComponent) {
        // An editor with lookup-combo properties: its list.
        const auto* properties = AComponent->property("Properties").value<QObject*>();
        listFields = properties ? properties->property("ListFieldNames").toString() : QString();
        list = listFields.isEmpty() ? nullptr : GetLookupDataSet(AComponent);
    }
    if (!list || listFields.isEmpty()) return;
    IkvDS* ds = AsDS(list, true);
    IkvDEO* deo = AsDEO(list, true);
    IkvSQL* sql = deo ? deo->GetSQLObject() : nullptr;
    // Closed before the SQL object is looked at, so the list is closed even when no order can be
    // set on it.
    list->close();
    if (!ds || !sql) return;
    // The order added by an earlier call goes first; otherwise the composed statement below would
    // contain it and be taken for one that sorts by itself.
    sql->ClearOrder();
    const std::shared_ptr<IkvSelectParser> parser = DB()->CreateSelectParser(ds->GetComposedSQL());
    // The statement's own ORDER BY wins. When no parser is available the fields are added as if
    // there were none.
    if (parser && parser->HasOrderBy()) return;
    // "Name; City" gives two orders, Name and then City; the blanks are trimmed and empty parts
    // are skipped.
    for (const QString& name : listFields.split(QLatin1Char(';'), Qt::SkipEmptyParts))
        sql->AddOrder(name.trimmed(), 1);
}

// The active control, or the editor that holds it, posts its modified value.
void TkvToolsImpl::PostActiveEdit() {
    // The focus often sits in a plain inner widget, such as the line edit inside an editor, so the
    // walk goes up through the parents. It stops at the first object that answers, and editors
    // further out are not asked to post.
    for (QObject* o = QGuiApplication::focusObject(); o; o = o->parent())
        if (IkvKitIntrospect* kit = Kit(o)) {
            kit->KitPostActiveEdit();
            return;
        }
}

void TkvToolsImpl::SetDataSourceReadOnly(kvdata::DataSource* ADataSource, bool AReadOnly) {
    // Covers the controls bound to this source. The link state is set through the kit and, where a
    // control has access flags, in afLinkReadOnly as well, which leaves a lock set by
    // SetControlReadOnly alone.
    const QList<QObject*> controls = KitBoundControls(ADataSource);
    for (auto it = controls.crbegin(); it != controls.crend(); ++it) {
        if (IkvKitIntrospect* kit = KitIntrospect(*it)) kit->KitSetLinkReadOnly(AReadOnly);
        auto* access = Supports<IkvControlAccess>(*it);
        if (!access) continue;
        const TkvAccessFlags flags = access->GetAccess();
        access->SetAccess(AReadOnly ? TkvAccessFlags(flags | afLinkReadOnly)
                                    : TkvAccessFlags(flags & ~afLinkReadOnly));
    }
}

void TkvToolsImpl::RunJobNow(const QString& AConnectionCode, const QString& AJobID, bool AWait,
                             int ATimeout) {
    // The runner exists for this call only, while RunningJobs belongs to the service and lasts
    // from one call to the next.
    TkvJobRunNow(RunningJobs).Run(AConnectionCode, AJobID, AWait, ATimeout);
}

void TkvToolsImpl::GetDataSourceDataSets(QObject* AOwner, QList<kvdata::DataSet*>& AList) {
    // Cleared before the owner is tested, so a null owner gives an empty list and not the caller's
    // old content.
    AList.clear();
    if (!AOwner) return;
    // The search covers children at every depth. Sources without a dataset are left out, and a
    // dataset shared by two sources appears twice.
    for (kvdata::DataSource* source : AOwner->findChildren<kvdata::DataSource*>())
        if (source->dataSet()) AList.append(source->dataSet());
}

// AProperties: lookup-combo properties, one list column per name of ListFieldNames, reached by
// their invokable column-width accessors.
void TkvToolsImpl::SetLookupColumnWidths(QObject* AProperties, const QString& AWidths) {
    if (!AProperties || AWidths.isEmpty()) return;
    const QMetaObject* meta = AProperties->metaObject();
    // Both accessors are needed, one to set and one to read back; an object that lacks either
    // keeps its widths and its DropDownWidth. The signatures must be written without blanks or
    // argument names to be found.
    if (meta->indexOfMethod("SetListColumnWidth(int,int)") < 0 ||
        meta->indexOfMethod("ListColumnWidth(int)") < 0)
        return;
    const int columns = TokenCount(AProperties->property("ListFieldNames").toString(), QLatin1Char(';'));
    int total = 0;
    for (int i = 0; i < columns; ++i) {
        bool ok = false;
        // A part that is not a number leaves its column as it is: "100;x;80" sets columns 0 and 2
        // and keeps the width of column 1.
        const int width = GetToken(AWidths, i, QLatin1Char(';')).trimmed().toInt(&ok);
        if (ok)
            QMetaObject::invokeMethod(AProperties, "SetListColumnWidth", Q_ARG(int, i), Q_ARG(int, width));
        // The width is read back rather than taken from AWidths, so the total also counts columns
        // that were not set. If column 1 in that example is 60 wide and the others take their
        // values, the total is 240.
        int current = 0;
        QMetaObject::invokeMethod(AProperties, "ListColumnWidth", Q_RETURN_ARG(int, current), Q_ARG(int, i));
        total += current;
    }
    AProperties->setProperty("DropDownWidth", total);
}

void TkvToolsImpl::ResetLookupPopupSize(QObject* AEdit) {
    // Called by name, because core does not know the editor's class; an editor without this method
    // is left as it is.
    if (AEdit) QMetaObject::invokeMethod(AEdit, "ResetPopupSize");
}

} // namespace kv
