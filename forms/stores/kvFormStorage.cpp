/*
 * Keeps the layout of a window's grids, trees, pivot grids, charts and print links in numbered
 * property stores, and moves those stores to and from rows of _PropertyStore or a file. The Add
 * methods must run first: they register components and the property paths to keep, and saving or
 * restoring then works on what is registered. Hook adds what plain properties cannot express, and
 * on reading it queues view and chart layouts in m_deferred, which ApplyBlob applies once the
 * store is restored. Default editors work on the shared row of their object group, other users on
 * a personal row that hides the shared one when loading. Failures end up in m_lastError and in a
 * message, and an unreadable blob is reported once per run.
 */
#include "forms/stores/kvFormStorage.h"

#include "controls/chart/kvChartLayout.h"
#include "controls/chart/kvDBChart.h"
#include "controls/chart/kvGridChartView.h"
#include "controls/grid/kvGrid.h"
#include "controls/grid/kvGridColumn.h"
#include "controls/grid/kvGridTableView.h"
#include "controls/pivot/kvDBPivotGrid.h"
#include "controls/tree/kvTreeList.h"
#include "core/interfaces/kvCore_Interfaces.h"
#include "core/services/kvPrompter.h"
#include "core/util/kvFormat.h"
#include "core/util/kvSqlLiterals.h"
#include "core/util/kvStrings.h"
#include "core/util/kvTypes.h"
#include "core/util/kvWaitCursor.h"
#include "forms/bases/kvMDIForm.h"
#include "forms/gridtools/kvGridPrint.h"
#include "forms/registry/kvFormsMessages.h"
#include "platform/data/DataSet.h"
#include "platform/grid/ViewLayout.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMetaProperty>
#include <QMutex>
#include <QSaveFile>
#include <QSet>

namespace kv {

namespace {

// Column order, sort keys and summaries of a view are not among these paths; they travel in the
// ViewLayout record that Hook adds.
const QStringList kViewPaths = {"DataController.DataModeController.GridMode",
                                "DataController.Options",
                                "DataController.Summary.Options",
                                "OptionsCustomize.ColumnFiltering",
                                "OptionsCustomize.ColumnGrouping",
                                "OptionsCustomize.ColumnHiding",
                                "OptionsCustomize.ColumnMoving",
                                "OptionsCustomize.ColumnSorting",
                                "OptionsSelection.CellMultiSelect",
                                "OptionsSelection.CellSelect",
                                "OptionsSelection.MultiSelect",
                                "OptionsView.CellAutoHeight",
                                "OptionsView.Footer",
                                "OptionsView.GroupByBox",
                                "OptionsView.GroupFooters",
                                "OptionsView.Header",
                                "OptionsView.Indicator",
                                "OptionsView.ShowEditButtons"};
// Kept for each column, whether or not a repository item is bound to it.
const QStringList kItemPaths = {"Tag",
                                "FooterAlignmentHorz",
                                "HeaderAlignmentHorz",
                                "HeaderAlignmentVert",
                                "Options.Focusing",
                                "Options.IncSearch",
                                "Options.ShowEditButtons",
                                "Options.Grouping",
                                "Options.HorzSizing",
                                "Options.Moving",
                                "Options.Sorting",
                                "SortOrder",
                                "Width",
                                "Visible",
                                "Properties.Alignment.Horz",
                                "Summary.FooterKind",
                                "Summary.GroupFooterKind"};
// Left out for columns bound to a repository item, whose item owns these settings.
const QStringList kItemOwnPaths = {"Summary.FooterFormat",     "Summary.GroupFooterFormat",
                                   "Properties.EditMask",      "Properties.ShowTime",
                                   "Properties.InputKind",     "Properties.Kind",
                                   "Properties.DisplayFormat", "Properties.UseTimeFormatWhenUnfocused",
                                   "Properties.NullStyle",     "Properties.ValueChecked",
                                   "Properties.ValueUnchecked"};
// Appended last for bound and unbound columns alike, so a column bound to a repository item still
// keeps these settings of its own.
const QStringList kItemTailPaths = {"Properties.Max", "Properties.OverloadValue", "Properties.ShowOverload",
                                    "Properties.ShowTextStyle"};
// A tree has no ViewLayout record in Hook, so what is not named here or in the column lists below
// is not kept for it.
const QStringList kTreePaths = {"OptionsBehavior.AlwaysShowEditor",
                                "OptionsBehavior.Sorting",
                                "OptionsView.Footer",
                                "OptionsView.Headers",
                                "OptionsView.Indicator",
                                "OptionsView.ShowRoot"};
// Position is listed because a tree's column order is kept column by column, unlike a grid's,
// which is part of the view's layout record.
const QStringList kTreeColumnPaths = {
    "Caption",           "Options", "Position", "SortOrder", "Visible", "Width", "Properties.Alignment.Horz",
    "SummaryFooter.Kind"};
// Added for tree columns without a repository item, by the same rule as kItemOwnPaths for grid
// columns.
const QStringList kTreeColumnOwnPaths = {"SummaryFooter.Format", "Properties.EditMask",
                                         "Properties.ShowTime",  "Properties.InputKind",
                                         "Properties.Kind",      "Properties.DisplayFormat"};
// A pivot grid keeps its groups and option groups (each option group property by property),
// and per field its place, grouping, sorting, totals, top values and filter.
const QStringList kPivotOptionGroups = {"OptionsCustomize", "OptionsDataField", "OptionsView"};
// AddPivotGrid extends this list at run time with the properties it finds in the option groups
// above.
const QStringList kPivotPaths = {"Groups", "OptionsData.AnsiSort", "OptionsData.SummaryNullIgnore"};
// Area and AreaIndex together give a field its place in the pivot grid; the fields are registered
// as components of their own, beside the grid.
const QStringList kPivotFieldPaths = {"AllowedAreas",
                                      "Area",
                                      "AreaIndex",
                                      "CustomTotals",
                                      "DisplayFormat",
                                      "FilterValues",
                                      "GroupExpanded",
                                      "GroupIndex",
                                      "GroupInterval",
                                      "GroupIntervalRange",
                                      "Hidden",
                                      "SortBySummaryInfo",
                                      "SortOrder",
                                      "SummaryType",
                                      "SummaryVariation",
                                      "TopValueCount",
                                      "TopValueShowOthers",
                                      "TotalsVisibility",
                                      "Visible",
                                      "Width"};

// Record keys of the extra records.
const QString kPropertiesClass = QStringLiteral("PropertiesClass");
// Holds the CBOR form of a kvgrid::ViewLayout, for record views as well as for chart controls.
const QString kViewLayout = QStringLiteral("ViewLayout");

// Unreadable blobs already reported in this run (object, store, condition, blob digest).
QSet<QByteArray>& ReportedBlobs() {
    // Created at the first call and kept until the program ends, so the "once per run" rule spans
    // all storage objects and windows.
    static QSet<QByteArray> set;
    return set;
}

// "=" and the quoted text; " IS NULL" for an empty text, which the database keeps as Null.
QString ConditionClause(const QString& ACondition) {
    // The result is put directly behind the column name: condition "A" gives pseCondition='A', an
    // empty one gives pseCondition IS NULL. Save leaves the field unset for an empty condition,
    // which is what makes the second form find the row again.
    return ACondition.isEmpty() ? QStringLiteral(" IS NULL") : QLatin1Char('=') + VarToQuotedSQL(ACondition);
}

// The rows of an object group; a user without one (no group is written as an empty text)
// matches the rows written without one.
QString GroupPredicate(const QString& AGroup) {
    // The parentheses are needed because callers join this text with AND; without them the OR
    // would let in rows of other objects and stores.
    return AGroup.isEmpty() ? QStringLiteral("(pse_otgID IS NULL OR pse_otgID='')")
                            : QStringLiteral("pse_otgID=") + VarToQuotedSQL(AGroup);
}

// An empty blob counts as readable: it holds nothing to restore, which is not an error.
bool IsReadable(TkvBlobState AState) {
    return AState == TkvBlobState::Ok || AState == TkvBlobState::Empty;
}

QString ErrorText(const std::exception& AError) {
    return QString::fromUtf8(AError.what());
}

} // namespace

// The form ID is needed for asking which columns are bound to repository items. It stays empty
// when there is no name or no forms registry, and the Add methods then skip that question.
TkvFormStorage::TkvFormStorage(QWidget* AForm, const QString& AFormName)
    : TkvStorage(nullptr), m_form(AForm) {
    QString name = AFormName;
    // A name passed by the caller wins; the form's own name is asked for only when none was given.
    if (auto* mdi = qobject_cast<TkvMDIForm*>(AForm); name.isEmpty() && mdi) name = mdi->FormName();
    if (!name.isEmpty())
        if (IkvForms* forms = Forms()) m_formID = forms->GetFormID(name);
}

// Store access in this class goes through here rather than through GetStore, so that the hook is
// in place before a store is written or read. Without it the editor classes and the view layouts
// would be missing from the blob.
TkvPropertiesStore* TkvFormStorage::Store(int AIndex) {
    TkvPropertiesStore* store = GetStore(AIndex);
    // Set once per store. The lambda captures this, so the hook must not be called after this
    // object is gone.
    if (!store->Hook)
        store->Hook = [this](TkvStoreHookMode AMode, QObject* AComponent, QVariantMap& ARecord) {
            Hook(AMode, AComponent, ARecord);
        };
    return store;
}

void TkvFormStorage::AddGridView(TkvGrid* AGrid, int AIndex) {
    if (!AGrid) return;
    // Asked once and shared by all views of the grid. If it stays empty, each column counts as
    // unbound and its format and editor settings are stored too.
    QStringList bound;
    if (IkvForms* forms = Forms(); forms && !m_formID.isEmpty())
        forms->GetRepositoryBoundControls(m_formID, bound);
    for (TkvCustomGridTableView* view : AGrid->Views())
        AddRecordView(view, AIndex, bound);
}

// Registers the view and the columns it has at this moment. Columns created later are not covered,
// so call this after the columns exist.
void TkvFormStorage::AddRecordView(kvgrid::RecordView* AView, int AIndex,
                                   const QStringList& ARepositoryBound) {
    if (!AView) return;
    TkvPropertiesStore* store = Store(AIndex);
    store->Add(AView)->Paths = kViewPaths;
    for (int i = 0; i < AView->columnCount(); ++i) {
        QObject* column = AView->column(i);
        QStringList paths = kItemPaths;
        // Names are compared ignoring case, so "colPrice" matches a bound control listed as
        // "COLPRICE". Storing these paths for a bound column would let an old layout override what
        // the repository item defines.
        if (!ARepositoryBound.contains(column->objectName(), Qt::CaseInsensitive)) paths << kItemOwnPaths;
        paths << kItemTailPaths;
        store->Add(column)->Paths = paths;
    }
}

// Works like the grid registration, with the tree itself as the first component and its current
// columns after it.
void TkvFormStorage::AddTreeList(TkvTreeList* ATreeList, int AIndex) {
    if (!ATreeList) return;
    QStringList bound;
    if (IkvForms* forms = Forms(); forms && !m_formID.isEmpty())
        forms->GetRepositoryBoundControls(m_formID, bound);
    TkvPropertiesStore* store = Store(AIndex);
    store->Add(ATreeList)->Paths = kTreePaths;
    for (int i = 0; i < ATreeList->ColumnCount(); ++i) {
        QObject* column = ATreeList->GetColumn(i);
        QStringList paths = kTreeColumnPaths;
        if (!bound.contains(column->objectName(), Qt::CaseInsensitive)) paths << kTreeColumnOwnPaths;
        store->Add(column)->Paths = paths;
    }
}

// The paths of the option groups are read from the live objects, so a property added to such a
// group later is stored without a change here.
void TkvFormStorage::AddPivotGrid(TkvDBPivotGrid* APivotGrid, int AIndex) {
    if (!APivotGrid) return;
    TkvPropertiesStore* store = Store(AIndex);
    QStringList paths = kPivotPaths;
    // A group that the pivot grid does not have, or that is not an object, is passed over.
    for (const QString& group : kPivotOptionGroups)
        if (QObject* options = APivotGrid->property(group.toLatin1().constData()).value<QObject*>()) {
            const QMetaObject* meta = options->metaObject();
            // Starting at propertyOffset leaves out inherited properties such as objectName. A
            // property Foo of OptionsView becomes the path "OptionsView.Foo".
            for (int i = meta->propertyOffset(); i < meta->propertyCount(); ++i)
                paths << group + u'.' + QString::fromLatin1(meta->property(i).name());
        }
    store->Add(APivotGrid)->Paths = paths;
    for (TkvPivotGridField* field : APivotGrid->Fields())
        store->Add(field)->Paths = kPivotFieldPaths;
}

void TkvFormStorage::AddSize(QObject* AComponent, int AIndex) {
    AddProperties(AComponent, {QStringLiteral("Height"), QStringLiteral("Width")}, AIndex);
}

// May be called repeatedly for one component, also after another Add method: the names are
// appended to the paths already there. AddSize on a registered tree list therefore keeps the tree
// options and adds Height and Width.
void TkvFormStorage::AddProperties(QObject* AComponent, const QStringList& ANames, int AIndex) {
    if (!AComponent || ANames.isEmpty()) return;
    TkvPropertiesStore* store = Store(AIndex);
    // Looking for the entry first keeps the component in a single entry, instead of splitting its
    // paths over two.
    TkvPropertiesStoreComponent* entry = store->Find(AComponent);
    if (!entry) entry = store->Add(AComponent);
    entry->Paths << ANames;
}

// Sets no paths on the new entry, unlike the other Add methods.
void TkvFormStorage::AddComponent(QObject* AComponent, int AIndex) {
    if (AComponent) Store(AIndex)->Add(AComponent);
}

// Registers the properties of the component's print link, not of the component itself. A printer
// that already exists is reused, otherwise one is created here, so the call can have a side effect
// even if nothing is ever printed. Components without a print owner are ignored.
void TkvFormStorage::AddPrintLink(QObject* AComponent, int AIndex) {
    if (!AComponent || !PrintOwnerOf(AComponent)) return;
    TkvComponentPrinter* printer = FindGridPrinter(AComponent);
    if (!printer) printer = CreateGridPrintLink(AComponent);
    if (!printer || !printer->CurrentLink()) return;
    AddProperties(printer->CurrentLink(),
                  {QStringLiteral("AssignedFormatValues"), QStringLiteral("BorderColor"),
                   QStringLiteral("Color"), QStringLiteral("DateFormat"), QStringLiteral("DrawBorders"),
                   QStringLiteral("FullExpand"), QStringLiteral("PageNumberFormat"),
                   QStringLiteral("ReportDocument"), QStringLiteral("ReportTitle"),
                   QStringLiteral("ShowPageFooter"), QStringLiteral("ShowPageHeader"),
                   QStringLiteral("ShrinkToPageWidth"), QStringLiteral("StartPageIndex"),
                   QStringLiteral("TimeFormat"), QStringLiteral("PrinterPage")},
                  AIndex);
}

// Called by the store around each component it writes or reads. Extra values go into the
// component's own record, so they share the blob with its plain properties.
void TkvFormStorage::Hook(TkvStoreHookMode AMode, QObject* AComponent, QVariantMap& ARecord) {
    if (auto* column = qobject_cast<TkvGridColumn*>(AComponent)) {
        // The editor kind first, so that the properties restored next land on the right object.
        if (AMode == TkvStoreHookMode::WriteBefore)
            ARecord.insert(kPropertiesClass, column->PropertiesClassName());
        else if (AMode == TkvStoreHookMode::ReadBefore) {
            // A record without a class name leaves the editor as it is, and an equal name is
            // skipped so that the current properties object is not replaced needlessly.
            const QString name = ARecord.value(kPropertiesClass).toString();
            if (!name.isEmpty() && name != column->PropertiesClassName())
                column->SetPropertiesClassName(name);
        }
    } else if (auto* view = qobject_cast<kvgrid::RecordView*>(AComponent)) {
        // Column order, sort keys and summaries: applied after the whole store, so that the
        // columns' own properties cannot undo them.
        if (AMode == TkvStoreHookMode::WriteAfter) {
            // A chart view is a record view too, so its chart part is added to the same layout
            // object and both are written as one value.
            kvgrid::ViewLayout layout = kvgrid::ViewLayout::capture(*view);
            if (auto* chart = qobject_cast<TkvGridDBChartView*>(view)) CaptureChartLayout(*chart, layout);
            ARecord.insert(kViewLayout, layout.toCbor());
        } else if (AMode == TkvStoreHookMode::ReadAfter && ARecord.contains(kViewLayout))
            m_deferred.append({view, ARecord.value(kViewLayout).toByteArray()});
    } else if (auto* chart = qobject_cast<TkvDBChart*>(AComponent)) {
        // A chart control keeps its series, without data, and its options.
        if (AMode == TkvStoreHookMode::WriteAfter) {
            kvgrid::ViewLayout layout;
            CaptureChartLayout(*chart, layout);
            ARecord.insert(kViewLayout, layout.toCbor());
        } else if (AMode == TkvStoreHookMode::ReadAfter && ARecord.contains(kViewLayout))
            m_deferred.append({chart, ARecord.value(kViewLayout).toByteArray()});
    }
}

// Restores one store in two passes: RestoreFromBlob sets the plain properties and lets Hook fill
// m_deferred, then the queued layouts are applied. The returned state speaks of the blob alone;
// names that no longer fit are reported here but do not change it.
TkvBlobState TkvFormStorage::ApplyBlob(int AIndex, const QByteArray& ABlob) {
    // Drops entries that an earlier restore may have left behind when it ended with an exception.
    m_deferred.clear();
    const TkvBlobState state = Store(AIndex)->RestoreFromBlob(ABlob);
    QStringList missingGroups, problems;
    for (const auto& [target, cbor] : m_deferred) {
        bool ok = false;
        const kvgrid::ViewLayout layout = kvgrid::ViewLayout::fromCbor(cbor, &ok);
        // A layout that cannot be decoded, or whose target is gone, is skipped without ending the
        // loop, so the other components still get theirs.
        if (!target || !ok) continue;
        if (auto* chart = qobject_cast<TkvDBChart*>(target.data())) {
            ApplyChartLayout(*chart, layout, &problems);
        } else if (auto* view = qobject_cast<kvgrid::RecordView*>(target.data())) {
            // Collects columns missing from the grouping apart from other problems, because they
            // are joined into a single line of the message below.
            layout.apply(*view, &missingGroups, &problems);
            if (auto* chartView = qobject_cast<TkvGridDBChartView*>(view))
                ApplyChartLayout(*chartView, layout, &problems);
        }
    }
    // Emptied before a message can appear, so no queued target is still held while the user reads
    // it.
    m_deferred.clear();
    // The rest of the layout stands; what it names but the window no longer has is said once.
    if (!missingGroups.isEmpty())
        problems << QStringLiteral(
                        "it groups by columns that no longer exist: %1; the rows are shown without "
                        "these groups")
                        .arg(missingGroups.join(QStringLiteral(", ")));
    if (!problems.isEmpty()) {
        // The digest ties the report to the content: loading the same blob again stays silent, a
        // newly saved one may be reported again. The "names" prefix sets these keys apart from
        // those for unreadable blobs.
        const QByteArray key = "names\n" + QCryptographicHash::hash(ABlob, QCryptographicHash::Md5);
        if (!ReportedBlobs().contains(key)) {
            ReportedBlobs().insert(key);
            ShowFormsMessage(
                QStringLiteral("The stored layout does not fit the window any more; the rest of it "
                               "was applied:\n%1")
                    .arg(problems.join(QLatin1Char('\n'))));
        }
    }
    return state;
}

// AWhat names the place of the blob, and together with the digest it forms the report key. Two
// objects with identical broken blobs are therefore each reported, while reopening one of them is
// not.
bool TkvFormStorage::RestoreStore(int AIndex, const QByteArray& ABlob, const QString& AWhat) {
    const TkvBlobState state = ApplyBlob(AIndex, ABlob);
    if (state == TkvBlobState::Ok || state == TkvBlobState::Empty) return true;
    const QByteArray key = AWhat.toUtf8() + '\n' + QCryptographicHash::hash(ABlob, QCryptographicHash::Md5);
    // Set before the check for an earlier report, so the caller finds the reason even when no
    // message is shown.
    m_lastError = BlobStateText(state);
    if (!ReportedBlobs().contains(key)) {
        ReportedBlobs().insert(key);
        ShowFormsMessage(QStringLiteral("The stored layout (store %1) cannot be read: %2. It is ignored and "
                                        "kept as it is until you save the layout.")
                             .arg(AIndex)
                             .arg(m_lastError));
    }
    return false;
}

// Decides which row Save, Load and DeleteStore work on. Without an application object the answer
// is false.
bool TkvFormStorage::IsDefaultEditor() const {
    IkvApp* app = App();
    return app && (app->IsAdmin() || app->CanEditDefaultSettings());
}

void TkvFormStorage::Fail(const QString& AMessage) {
    m_lastError = AMessage;
    ShowFormsMessage(AMessage);
}

// Updates the row for this object, group, store, condition and kind, or adds it when there is
// none. A default editor writes pseDefault=1 without a user; others write pseDefault=0 with their
// user ID. Exceptions are turned into a message and false.
bool TkvFormStorage::Save(const QString& AObjectID, int AIndex, const QString& ACondition) {
    m_lastError.clear();
    TkvWaitCursor wait;
    try {
        IkvApp* app = App();
        const bool def = IsDefaultEditor();
        const QString group = app->GetUserObjectGroup();
        // The blob is not tested here, so a row emptied by DeleteStore is found and filled again
        // instead of being joined by a second one.
        QString sql =
            Format(QStringLiteral("SELECT * FROM _PropertyStore WHERE pseObjectID=%s AND %s AND "
                                  "pseStoreID=%d AND pseCondition%s AND pseValid<>0 AND pseDefault=%d"),
                   {VarToQuotedSQL(AObjectID), GroupPredicate(group), AIndex, ConditionClause(ACondition),
                    def ? 1 : 0});
        // Without this a user's save could overwrite the personal row of someone else in the same
        // group.
        if (!def) sql += QStringLiteral(" AND pse_usgID=") + VarToQuotedSQL(app->GetUserID());
        const QByteArray blob = Store(AIndex)->SaveToBlob();
        // The stamp is the server's time: clients' clocks disagree.
        const QDateTime now = DB()->GetServerDateTime();
        std::unique_ptr<kvdata::DataSet> ds(DB()->CreateDataSet(sql, true, true));
        ds->open();
        if (ds->isEmpty()) {
            ds->append();
            ds->fieldByName(QStringLiteral("pseID")).setValue(GuidWithoutDashes());
            ds->fieldByName(QStringLiteral("pseObjectID")).setValue(AObjectID);
            ds->fieldByName(QStringLiteral("pseStoreID")).setValue(AIndex);
            if (!ACondition.isEmpty()) ds->fieldByName(QStringLiteral("pseCondition")).setValue(ACondition);
            // May write an empty text; GroupPredicate accepts both Null and an empty text, so the
            // row is found again either way.
            ds->fieldByName(QStringLiteral("pse_otgID")).setValue(group);
            if (!def) ds->fieldByName(QStringLiteral("pse_usgID")).setValue(app->GetUserID());
            ds->fieldByName(QStringLiteral("pseDefault")).setValue(def);
            ds->fieldByName(QStringLiteral("pseValid")).setValue(true);
        } else {
            // Should several rows match, the first one is updated and the others stay untouched.
            ds->first();
            ds->edit();
        }
        // An empty blob is written as Null, which ChooseRow skips, so loading falls through to the
        // next row in its order.
        ds->fieldByName(QStringLiteral("pseStore")).setValue(blob.isEmpty() ? Null() : QVariant(blob));
        ds->fieldByName(QStringLiteral("pseLastNodeID")).setValue(app->GetNodeID());
        ds->fieldByName(QStringLiteral("pseLastUpdated")).setValue(now);
        ds->post();
        return true;
    } catch (const std::exception& e) {
        Fail(QStringLiteral("Save settings error.\r\n") + ErrorText(e));
        return false;
    }
}

// Finds the row that applies and puts its first column into AValue; false leaves AValue unchanged.
// The order is the user's personal row in the group, the group's default row, then the default row
// of the system object group. A default editor skips the personal row and so sees what Save would
// overwrite.
bool TkvFormStorage::ChooseRow(const QString& AObjectID, int AIndex, const QString& ACondition, bool AProbe,
                               QVariant& AValue) {
    IkvApp* app = App();
    // A probe fetches a small number instead of the blob, which spares the transfer when the
    // caller asks just whether a layout exists.
    const QString column =
        AProbe ? QStringLiteral("CASE WHEN pseStore IS NULL THEN 0 ELSE 1 END") : QStringLiteral("pseStore");
    // Rows with a Null blob are left out, so a reset personal layout does not hide the group's
    // default.
    const QString head =
        QStringLiteral("SELECT %s FROM _PropertyStore WHERE pseObjectID=%s AND %s AND "
                       "pseStoreID=%d AND pseCondition%s AND pseValid<>0 AND pseStore IS NOT NULL ");
    auto query = [&](const QString& AGroup, const QString& ATail) {
        const QString sql = Format(head, {column, VarToQuotedSQL(AObjectID), GroupPredicate(AGroup), AIndex,
                                          ConditionClause(ACondition)}) +
                            ATail;
        std::unique_ptr<kvdata::DataSet> ds(DB()->CreateDataSet(sql, false, true));
        ds->open();
        if (ds->isEmpty()) return false;
        ds->first();
        AValue = ds->field(0)->value();
        return true;
    };
    const QString group = app->GetUserObjectGroup();
    if (!IsDefaultEditor() &&
        query(group, QStringLiteral("AND pseDefault=0 AND pse_usgID=") + VarToQuotedSQL(app->GetUserID())))
        return true;
    if (query(group, QStringLiteral("AND pseDefault=1"))) return true;
    // When the user's group is the system group itself, its default row has just been looked for
    // and is not queried again.
    return group != kvSystemObjectGroupID && query(kvSystemObjectGroupID, QStringLiteral("AND pseDefault=1"));
}

// A failing query counts as "no layout" and shows no message; m_lastError is not touched either.
bool TkvFormStorage::HasStoredLayout(const QString& AObjectID, int AIndex, const QString& ACondition) {
    QVariant value;
    try {
        return ChooseRow(AObjectID, AIndex, ACondition, true, value) && value.toInt() == 1;
    } catch (const std::exception&) {
        return false;
    }
}

// Having no stored row is a success: the window keeps the layout it has. False means that the
// database access or restoring failed, or that the blob is unreadable.
bool TkvFormStorage::Load(const QString& AObjectID, int AIndex, const QString& ACondition) {
    m_lastError.clear();
    TkvWaitCursor wait;
    try {
        QVariant value;
        if (!ChooseRow(AObjectID, AIndex, ACondition, false, value)) return true;
        // Object, store index and condition, one per line, identify the row in the report key.
        return RestoreStore(AIndex, value.toByteArray(),
                            AObjectID + QLatin1Char('\n') + QString::number(AIndex) + QLatin1Char('\n') +
                                ACondition);
    } catch (const std::exception& e) {
        Fail(QStringLiteral("Load settings error.\r\n\r\n") + ErrorText(e));
        return false;
    }
}

// Resets a layout by clearing the blob and keeping the row. After a user's reset the next Load
// finds the default row, and a later Save fills the same row again. Unlike Save and Load this does
// not catch exceptions; they reach the caller.
void TkvFormStorage::DeleteStore(const QString& AObjectID, int AIndex, const QString& ACondition) {
    IkvApp* app = App();
    QString sql =
        Format(QStringLiteral("UPDATE _PropertyStore SET pseStore=NULL,pseLastNodeID=%d,"
                              "pseLastUpdated=GETDATE() WHERE pseObjectID=%s AND %s AND "
                              "pseStoreID=%d AND pseCondition%s AND pseValid<>0 AND pseDefault=%d"),
               {app->GetNodeID(), VarToQuotedSQL(AObjectID), GroupPredicate(app->GetUserObjectGroup()),
                AIndex, ConditionClause(ACondition), IsDefaultEditor() ? 1 : 0});
    // Limits the reset to the user's own row; a default editor clears the shared one instead.
    if (!IsDefaultEditor()) sql += QStringLiteral(" AND pse_usgID=") + VarToQuotedSQL(app->GetUserID());
    DB()->ExecSQL(sql, true, true);
}

namespace {

const QString kStorageFileFilter = QStringLiteral("Property storage file (*.stg)|*.stg");

} // namespace

// False also when the user cancels the file dialog; m_lastError is then left as it was.
bool TkvFormStorage::ExportToFile() {
    QString name;
    if (!AskFileName(name, true, kStorageFileFilter) || name.isEmpty()) return false;
    // The file always has the storage extension, in place of any other the user typed.
    const QFileInfo info(name);
    // Examples: "grid" and "grid.txt" both become "grid.stg", "a.b.txt" becomes "a.b.stg", and
    // "grid.STG" stays as typed because the comparison ignores case.
    if (info.suffix().compare(QStringLiteral("stg"), Qt::CaseInsensitive) != 0)
        name = info.dir().filePath(info.suffix().isEmpty() ? info.fileName() : info.completeBaseName()) +
               QStringLiteral(".stg");
    return ExportToFile(name);
}

bool TkvFormStorage::ImportFromFile() {
    QString name;
    if (!AskFileName(name, false, kStorageFileFilter) || name.isEmpty()) return false;
    return ImportFromFile(name);
}

// Writes one row per store with the store's index as ID, so the file fits windows that number
// their stores the same way.
bool TkvFormStorage::ExportToFile(const QString& AFileName) {
    TkvWaitCursor wait;
    TkvStoreTable table;
    table.Kind = TkvStoreKind::StoreFile;
    for (int i = 0; i < GetStoreCount(); ++i)
        table.Rows << QVariantMap{{QStringLiteral("ID"), i},
                                  {QStringLiteral("Store"), Store(i)->SaveToBlob()}};
    // QSaveFile writes to a temporary file and replaces the target at commit, so a failed export
    // leaves an existing file intact.
    QSaveFile file(AFileName);
    if (!file.open(QIODevice::WriteOnly) || file.write(WriteStoreTable(table)) < 0 || !file.commit()) {
        Fail(QStringLiteral("Save settings error."));
        return false;
    }
    return true;
}

// Applies the file to the window and writes nothing to the database; Save is needed to keep the
// result. The components must be registered beforehand.
bool TkvFormStorage::ImportFromFile(const QString& AFileName) {
    QFile file(AFileName);
    if (!file.open(QIODevice::ReadOnly)) {
        Fail(QStringLiteral("Load settings error."));
        return false;
    }
    TkvWaitCursor wait;
    TkvStoreTable table;
    // Just Ok is accepted for the file as a whole, while an Empty blob inside a single row is
    // fine.
    if (ReadStoreTable(file.readAll(), TkvStoreKind::StoreFile, table) != TkvBlobState::Ok) {
        Fail(QStringLiteral("Error on restoring settings."));
        return false;
    }
    for (const QVariantMap& row : table.Rows) {
        // A row without an ID gets -1 and is refused. The range is tested before ApplyBlob, so
        // with two stores an ID of 2 ends the import without touching a store.
        const int index = row.value(QStringLiteral("ID"), -1).toInt();
        // Rows before a bad one stay applied.
        if (index < 0 || index >= GetStoreCount() ||
            !IsReadable(ApplyBlob(index, row.value(QStringLiteral("Store")).toByteArray()))) {
            Fail(QStringLiteral("Error on restoring settings."));
            return false;
        }
    }
    return true;
}

// Registers how a layout store is made for a form. No name is passed, so the form ID comes from
// the form itself, and the caller owns the storage it receives.
void TkvFormStorage::Install() {
    SetFormLayoutStoreMaker([](QWidget* AForm) -> std::unique_ptr<IkvFormLayoutStore> {
        return std::make_unique<TkvFormStorage>(AForm);
    });
}

} // namespace kv
