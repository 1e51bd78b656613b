/*
 * Turns one stored structure row into a working level: LoadFromRow reads the row and its stored
 * command, creates the dataset and opens it once to learn the result fields. Later reads go
 * through Reload, which closes the dataset, has PrepareSQL build the statement afresh from the raw
 * SQL, and opens it again. Questions about the current record take two paths: a tree level answers
 * from the focused node through ColumnMap, other levels from the dataset. KeptKey carries the
 * record to return to across a close. Master values come from the parent level or, for the root of
 * a detail viewer, from the container's master form.
 */
#include "forms/viewer/kvViewerLevel.h"

#include "controls/gantt/kvGanttPanel.h"
#include "controls/grid/kvGrid.h"
#include "controls/grid/kvGridTableView.h"
#include "controls/tree/kvTreeList.h"
#include "core/interfaces/kvCore_InterfacesSys.h"
#include "core/util/kvFormat.h"
#include "core/util/kvSqlLiterals.h"
#include "core/util/kvTypes.h"
#include "core/util/kvVariants.h"
#include "forms/bases/kvEditForm.h"
#include "forms/viewer/kvViewer.h"
#include "forms/viewer/kvViewerText.h"
#include "platform/common/ScopeExit.h"
#include "platform/data/DataSet.h"
#include "platform/data/DataSource.h"
#include "platform/data/FieldFactory.h"

namespace kv {

using namespace kv::viewer;

namespace {

// A missing column and a NULL both read as an empty string, so callers cannot tell the two apart.
QString Text(kvdata::DataSet* ARow, const char* AName) {
    kvdata::Field* f = ARow->findField(QString::fromLatin1(AName));
    return f && !f->isNull() ? f->asString() : QString();
}

// A missing column or a NULL counts as false, so an option is on only when the row says so.
bool Flag(kvdata::DataSet* ARow, const char* AName) {
    kvdata::Field* f = ARow->findField(QString::fromLatin1(AName));
    return f && !f->isNull() && f->asBoolean();
}

} // namespace

TkvViewerLevel::TkvViewerLevel(TkvViewer* AViewer, TkvViewerLevel* AParent)
    : Viewer(AViewer), Parent(AParent) {}

// Children go first because they read this level's dataset through Parent. The view is detached
// before its source dies, and the source goes before the dataset it was built on. Resetting the
// dataset here also ends it before ConnectionFactory, which member destruction alone would release
// first, being declared later.
TkvViewerLevel::~TkvViewerLevel() {
    Children.clear();
    delete EditForm.data();
    if (View) View->SetDataSource(nullptr);
    DataSource.reset();
    DataSet.reset();
}

// The returned pointer is owned by Children. It stays valid while the vector grows, since only the
// unique_ptr moves, and dies with this level.
TkvViewerLevel* TkvViewerLevel::AddChild() {
    Children.push_back(std::make_unique<TkvViewerLevel>(Viewer, this));
    return Children.back().get();
}

QString TkvViewerLevel::GetExtInfo(const QString& AName) const {
    return EntryValue(ExtInfo, AName);
}

// Chart and pivot kinds have no edit form even when the row names one.
bool TkvViewerLevel::HasEditForm() const {
    return !EditFormName.isEmpty() &&
           (Kind == vlkTable || Kind == vlkBanded || Kind == vlkCard || Kind == vlkTree || Kind == vlkGantt);
}

bool TkvViewerLevel::EditFormHasChanges() const {
    return EditForm && (EditForm->IsInserting() || EditForm->IsEditing());
}

// Works in stages that depend on each other: options from the row, write rights, the stored
// command, the dataset, then a first open that yields the fields. Any stage may throw, so a level
// is usable only after this returns normally.
void TkvViewerLevel::LoadFromRow(kvdata::DataSet* ARow) {
    LevelID = Text(ARow, "vwsID").trimmed();
    LevelName = Text(ARow, "vwsName").trimmed();
    kvdata::Field* type = ARow->findField(QStringLiteral("vwsType"));
    // A NULL type becomes 0, which lies below vlkTable (1) and is rejected just below, with NULL
    // shown in the message.
    Kind = type && !type->isNull() ? type->asInteger() : 0;
    const QString where = QStringLiteral("Viewer row '%1' (%2)").arg(LevelName, LevelID);
    if (Kind < vlkTable || Kind > vlkGantt)
        throw Exception(QStringLiteral("%1: level kind %2 is not known.")
                            .arg(where, type && !type->isNull() ? type->asString() : QStringLiteral("NULL")));

    // The column may hold two parts: "docID;DOC" gives the field docID and the object type DOC,
    // while "docID" alone leaves the object type empty.
    const QString entity = Text(ARow, "vwsEntityItemField");
    const qsizetype semi = entity.indexOf(QLatin1Char(';'));
    EntityItemField = semi < 0 ? entity : entity.left(semi);
    LangObjectType = semi < 0 ? QString() : entity.mid(semi + 1);
    if (!EntityItemField.isEmpty()) DMSCommandID = Text(ARow, "vwsDMS_sqcID").trimmed();
    MultiEdit = Flag(ARow, "vwsMultiEdit") && !IsTreeLevel();
    EditFormName = Text(ARow, "vwsEditForm").trimmed();

    ExtInfo = SplitEntries(Text(ARow, "vwsExtInfo"));
    DetailRootField = GetExtInfo(QStringLiteral("DetailRootValue"));
    // The prefix is five characters long, so "MDST_cusID" becomes cusID, the bare name
    // GetRootValue asks the container for.
    if (DetailRootField.startsWith(QStringLiteral("MDST_"), Qt::CaseInsensitive))
        DetailRootField = DetailRootField.mid(5);
    // Stays Null when nothing is stored. Text that does not parse as a typed value is kept as a
    // plain string.
    MasterRootValue = Null();
    const QString rootText = GetExtInfo(QStringLiteral("MasterRootValue"));
    if (!rootText.isEmpty() && !ParseTypedValue(rootText, MasterRootValue)) MasterRootValue = rootText;
    TreeFullyLoaded = GetExtInfo(QStringLiteral("TreeFullyLoaded")) == QStringLiteral("1");
    ExpandDepth = TreeFullyLoaded ? INT_MAX : 2;
    EditFields = Text(ARow, "vwsEditFields").split(QLatin1Char(';'), Qt::SkipEmptyParts);

    // Write access fails closed: only a registration that grants writing (access True) lets the
    // level edit; a missing registration or an unknown (Null) access keeps it read-only, except
    // for administrators, who write wherever a form has no right object.
    bool denied = true;
    if (IkvFormsSys* sys = FormsSys())
        if (IkvFormRegInfo* reg = sys->GetFormRegInfo(Viewer->FormName())) {
            const QVariant access = reg->GetAccess();
            denied = VarIsNull(access) ? !(HasApp() && App()->IsAdmin()) : !access.toBool();
        }
    // EditReadOnly must be settled first, because the insert and delete switches below both build
    // on it: a read-only level can neither insert nor delete.
    EditReadOnly = Flag(ARow, "vwsEditReadOnly") || denied;
    InsertDisabled = Flag(ARow, "vwsEditDisableInsert") || EditReadOnly;
    DeleteDisabled = denied || EditReadOnly || Flag(ARow, "vwsEditDisableDelete");

    // Trees always use the client side; for other kinds the root and the detail levels each have
    // their own flag in the row.
    const bool clientSide = IsTreeLevel() ? true
                                          : (!IsRootLevel() ? Flag(ARow, "vwsFullModeDataSetD")
                                                            : Flag(ARow, "vwsFullModeDataSetM"));
    const QString commandID = Text(ARow, "vws_sqcID").trimmed();
    if (commandID.isEmpty()) throw Exception(QStringLiteral("%1 names no statement.").arg(where));
    std::unique_ptr<kvdata::DataSet> command(DB()->CreateDataSet(
        Format(QStringLiteral("SELECT * FROM [_SqlCommands] WHERE sqcID=%s"), {VarToQuotedSQL(commandID)}),
        false, true));
    command->open();
    if (command->eof())
        throw Exception(
            QStringLiteral("%1 names the statement '%2', which does not exist.").arg(where, commandID));
    const QString text = Text(command.get(), "sqcCommand");
    KeyField = Text(command.get(), "sqcKeyField").trimmed();
    MasterPart = Text(command.get(), "sqcMasterPart");
    DetailPart = Text(command.get(), "sqcDetailPart");
    const QString connection = Text(command.get(), "sqc_conID").trimmed();
    // Everything needed from the command row has been copied into strings by now, so its dataset
    // can go before the level's own is created.
    command.reset();
    // An incrementally loaded root reads its portions through a client-side cursor.
    Incremental =
        IsRootLevel() && !IsTreeLevel() && text.contains(QStringLiteral("/*INCLOAD*/"), Qt::CaseInsensitive);
    const bool clientCursor = clientSide || Incremental;

    if (connection.isEmpty()) {
        DataSet.reset(DB()->CreateDataSet(QString(), false, clientCursor));
    } else {
        // The factory is held in a member so that it lives as long as the dataset it creates.
        ConnectionFactory = DB()->CreateConnectionFactory(connection);
        DataSet.reset(ConnectionFactory->CreateDataSet(QString(), false, clientCursor));
    }
    // The head is expanded and handed over once, here. SQL stays raw with its macros, because
    // PrepareSQL expands it anew for each open, when master values may have changed.
    SplitStatementList(text, StatementHead, SQL);
    if (!StatementHead.isEmpty()) {
        QString rest;
        AsDS(DataSet.get())->ExtractStatementList(Tools()->ExpandMacros(StatementHead, Viewer, true), rest);
    }
    DataSet->name = QStringLiteral("dst") + Viewer->FormName() + LevelName;
    DataSource = std::make_unique<kvdata::DataSource>(DataSet.get());
    DataSource->setObjectName(QStringLiteral("src") + Viewer->FormName() + LevelName);
    if (!KeyField.isEmpty()) AsDEO(DataSet.get())->GetSQLObject()->SetKeyFieldName(KeyField);
    // Names are gathered from both parts because PrepareSQL picks one of them per open, and the
    // same list must serve either choice.
    MasterFieldNames = viewer::MasterFieldNames(SQL + MasterPart + DetailPart);

    // The fields come from an empty open; a statement that fails is reported with its row. The
    // root of a grid opens on its data at once instead: the viewer shows it right after building,
    // and one open of the statement costs half of two.
    const bool openWithData = IsRootLevel() && !IsTreeLevel();
    try {
        Reload(!openWithData);
    } catch (const std::exception& e) {
        throw Exception(
            QStringLiteral("%1: its statement fails: %2").arg(where, QString::fromUtf8(e.what())));
    }
    // The definitions and the key check are taken while the dataset is still open, before the
    // close below. A missing key is reported only at the end.
    const QVector<kvdata::FieldDef> defs = DataSet->fieldDefs();
    const bool hasKey = KeyField.isEmpty() || DataSet->findField(KeyField);
    Fields.clear();
    for (const kvdata::FieldDef& def : defs)
        Fields.append({def.name, def.type});
    OpenedWithData = openWithData;
    if (!openWithData) {
        // One persistent field per result column, so detail views and trees get their columns
        // while the dataset is closed.
        CloseDataSet();
        for (const kvdata::FieldDef& def : defs)
            DataSet->addField(kvdata::FieldFactory::create(def));
    }
    if (!hasKey)
        throw Exception(
            QStringLiteral("%1: the key field '%2' is not in its statement.").arg(where, KeyField));
}

// The result and the value mean different things: false leaves the macro in the statement, while
// true with Null replaces it by the SQL form of Null.
bool TkvViewerLevel::GetMasterValue(const QString& AName, QVariant& AValue) {
    if (Parent) {
        kvdata::Field* f = Parent->DataSet ? Parent->DataSet->findField(AName) : nullptr;
        if (!f) return false;
        // A closed or empty master still answers for its fields, with Null, so the detail
        // statement stays complete and can run.
        AValue = Parent->DataSet->isActive() && !Parent->DataSet->isEmpty() ? f->value() : Null();
        return true;
    }
    AValue = Null();
    if (!Viewer->IsDetailInContainer()) return true;
    // A detail viewer's master is the container's master form; while it enters a new record
    // there is nothing to show.
    TkvFormContainer* container = Viewer->Container();
    // Asked before the field check, so while the master is inserting any name is answered with
    // Null, even one the master form lacks.
    if (container->IsMasterInserting()) return true;
    if (!container->MasterFieldExists(AName)) return false;
    AValue = container->GetMasterFieldValue(AName);
    return true;
}

// Outside a container the stored value applies. Inside one, a level without a detail root field
// has a Null root, so its top nodes are those whose parent is NULL.
QVariant TkvViewerLevel::GetRootValue() const {
    if (!Viewer->IsDetailInContainer()) return MasterRootValue;
    if (DetailRootField.isEmpty()) return Null();
    return Viewer->Container()->GetMasterFieldValue(DetailRootField);
}

// Builds the statement from the raw SQL each time, never from the previous result. The order
// matters: the master or detail part and the extra filter go in first, so that macros inside them
// are replaced by the later steps, and the tree's ORDER BY is appended last. With AForFields the
// statement yields columns but no rows.
void TkvViewerLevel::PrepareSQL(bool AForFields) {
    QString sql = SQL;
    const bool detail = IsRootLevel() && Viewer->IsDetailInContainer();
    if (IsRootLevel()) {
        // A detail in a container shows its detail part (a tree only until it has nodes); any
        // other root its master part.
        const bool treeEmpty = !Viewer->TreeList() || Viewer->TreeList()->TopCount() == 0;
        sql = ReplaceAllNoCase(sql, QStringLiteral("#MDPART#"),
                               detail && (!IsTreeLevel() || treeEmpty) ? DetailPart : MasterPart);
    }
    sql = ReplaceAllNoCase(sql, QStringLiteral("#ExtraFilter#"), ExtraFilter);
    sql = ReplaceMasterMacros(sql, MasterFieldNames);
    sql = Tools()->ExpandMacros(sql, Viewer, true);
    if (TreeFullyLoaded) sql += QStringLiteral(" ORDER BY TreeLevelId,ParentId");
    IkvDS* ds = AsDS(DataSet.get());
    ds->SetSQL(sql);
    // Set on each call, so the empty result left by a fields-only open does not carry over into
    // the next real one.
    AsDEO(DataSet.get())
        ->GetSQLObject()
        ->SetEmptyResult(AForFields || (detail && Viewer->Container()->IsMasterInserting()));
    // Starts the tree at its root value, so that a plain reload reads the top nodes.
    if (IsTreeLevel()) SetTreeParentFilter(GetRootValue());
}

// Each name is replaced regardless of case. With a master value of 5 for cusID, "#MDST_cusID#"
// becomes the literal for 5, written by the level's own factory if it has one and by the main
// database otherwise.
QString TkvViewerLevel::ReplaceMasterMacros(const QString& ASql, const QStringList& ANames) {
    QString sql = ASql;
    IkvDSFactory* factory = GetFactory();
    for (const QString& name : ANames) {
        QVariant value;
        if (!GetMasterValue(name, value)) continue;
        sql = ReplaceAllNoCase(sql, QStringLiteral("#MDST_") + name + QLatin1Char('#'),
                               factory ? factory->VarToSQL(value) : DB()->VarToSQL(value));
    }
    return sql;
}

// The stored format must leave out the operator, since NULL needs a different one: "ParentId%s"
// becomes "ParentId=7" for the parent 7 and "ParentId IS NULL" for a Null parent. Without a format
// the parameter is left untouched.
void TkvViewerLevel::SetTreeParentFilter(const QVariant& AParentValue) {
    const QString format = GetExtInfo(QStringLiteral("TreeParentFilter"));
    if (format.isEmpty()) return;
    IkvDSFactory* factory = GetFactory();
    const QString condition = VarIsNull(AParentValue)
                                  ? QStringLiteral(" IS NULL")
                                  : QStringLiteral("=") + (factory ? factory->VarToSQL(AParentValue)
                                                                   : DB()->VarToSQL(AParentValue));
    AsDS(DataSet.get())
        ->SetParam(QStringLiteral("TreeParentFilter"),
                   QString(format).replace(QStringLiteral("%s"), condition));
}

void TkvViewerLevel::OpenDataSet() {
    AsDS(DataSet.get())->Requery(true, false);
    if (Kind == vlkGantt && IsRootLevel()) Viewer->GanttLevelOpened();
}

// The key has to be saved before the close, while there is still a current record to read it from.
// When there is none, KeptKey keeps its earlier value.
void TkvViewerLevel::CloseDataSet() {
    if (IsTreeLevel() && DataSet->isActive() && Viewer->TreeList() && Viewer->TreeList()->FocusedNode())
        KeptKey = Viewer->NodeKey(Viewer->TreeList()->FocusedNode());
    if (Kind == vlkGantt && DataSet->isActive() && !DataSet->isEmpty() && !KeyField.isEmpty())
        KeptKey = GetKeyValue();
    DataSet->close();
}

// Closing comes first so that CloseDataSet can still read the old record's key.
void TkvViewerLevel::Reload(bool AForFields) {
    CloseDataSet();
    PrepareSQL(AForFields);
    OpenDataSet();
}

// A tree can re-read just the focused node; without a focused node it is rebuilt whole. Other
// levels refresh in place if they are open, and a closed one gets a full reload even when only the
// current record was asked for.
void TkvViewerLevel::Reopen(bool ACurrentRecordOnly) {
    if (IsTreeLevel()) {
        TkvTreeList* tree = Viewer->TreeList();
        TkvTreeListNode* node = tree ? tree->FocusedNode() : nullptr;
        if (ACurrentRecordOnly && node) {
            // Re-reads the focused node's row alone and copies it into the node.
            const QVariant key = Viewer->NodeKey(node);
            // Closes the dataset directly, not through CloseDataSet, so KeptKey is not overwritten
            // by this small re-read.
            DataSet->close();
            IkvSQL* composer = AsDEO(DataSet.get())->GetSQLObject();
            // The row hangs under its parent node, so the parent filter must name that parent and
            // not the root value, or a deeper node would not be found.
            SetTreeParentFilter(GetMasterKeyValue());
            composer->SetEmptyResult(false);
            composer->SetKeyValueFilter(key);
            // The key filter must go even when the open throws; left in place, it would limit the
            // next reads of this level to a single row.
            kvp::ScopeExit dropFilter([&] { composer->SetKeyValueFilter(Null()); });
            OpenDataSet();
            // If the row no longer exists, the node keeps its old values.
            if (!DataSet->eof()) Viewer->CopyRowToNode(node);
            return;
        }
        // The key is read before Clear removes the node. Clearing must also precede Reload,
        // because PrepareSQL chooses the detail part for a tree in a container only while the tree
        // has no nodes.
        const QVariant kept = node ? Viewer->NodeKey(node) : Null();
        if (tree) tree->Clear();
        Reload(false);
        Viewer->LoadTreeNodes(nullptr);
        if (!VarIsNull(kept)) LocateKey(kept);
        return;
    }
    if (ACurrentRecordOnly && DataSet->isActive()) {
        // A Gantt panel shows the refreshed rows again, on the same record.
        const QVariant key = Kind == vlkGantt && !IsEmpty() ? GetKeyValue() : Null();
        AsDS(DataSet.get())->RefreshData();
        if (Kind == vlkGantt) {
            // Set before the call so that the viewer finds the key of the record to return to; it
            // is Null if the level was empty.
            KeptKey = key;
            Viewer->GanttLevelOpened();
        }
        return;
    }
    Reload(false);
}

// In a tree the target node may not be loaded yet, so its ancestors are looked up first and then
// opened from the top down. Other levels search the dataset by KeyField.
bool TkvViewerLevel::LocateKey(const QVariant& AValue) {
    if (IsTreeLevel()) {
        if (VarIsNull(AValue)) return false;
        TkvTreeList* tree = Viewer->TreeList();
        // The chain of parents up to the top, read with the level's parent statement.
        QVariantList chain{AValue};
        const QString parentSql =
            Tools()->ExpandMacros(GetExtInfo(QStringLiteral("GetParentSQL")), Viewer, true);
        if (!parentSql.isEmpty()) {
            // Climbs one parent per query. For key 42 under 7 under 1 the chain becomes 42, 7, 1.
            // It ends when there is no parent, or at the root value, which is no node itself; the
            // repeat check and the step limit keep cyclic data from looping forever.
            for (int guard = 0; guard < 10000; ++guard) {
                QVariant parent;
                const QString sql =
                    QString(parentSql).replace(QStringLiteral("%s"), DB()->VarToSQL(chain.last()));
                if (!DB()->QueryVariant(sql, parent) || VarIsNull(parent)) break;
                if (!VarIsNull(GetRootValue()) && VarSameValue(parent, GetRootValue())) break;
                if (chain.contains(parent)) break; // a loop in the data
                chain << parent;
            }
        }
        TkvTreeListNode* current = nullptr;
        // Walks the chain backwards, from the topmost ancestor to the wanted key: 1, 7, 42. Each
        // node found is expanded before its children are counted, so children added by the
        // expansion are seen.
        for (qsizetype i = chain.size() - 1; i >= 0; --i) {
            if (current && !current->Expanded()) current->Expand(false);
            const int count = current ? current->Count() : tree->TopCount();
            TkvTreeListNode* found = nullptr;
            for (int c = 0; c < count && !found; ++c) {
                TkvTreeListNode* child = current ? current->Items(c) : tree->TopNode(c);
                if (VarSameValue(Viewer->NodeKey(child), chain[i])) found = child;
            }
            // A gap in the chain stops the walk. The deepest ancestor found still gets the focus,
            // but the result is false because its key is not the one asked for.
            if (!found) break;
            current = found;
        }
        if (current) {
            current->SetFocused(true);
            tree->scrollTo(tree->nodes()->indexOf(current));
        }
        return current && VarSameValue(Viewer->NodeKey(current), AValue);
    }
    if (KeyField.isEmpty() || !DataSet->isActive()) return false;
    const bool found = DataSet->locate(KeyField, AValue);
    if (Kind == vlkGantt && Viewer->GanttPanel()) Viewer->GanttPanel()->LocateEvent(AValue);
    return found;
}

QVariant TkvViewerLevel::GetKeyValue() {
    return GetFieldValue(KeyField);
}

QString TkvViewerLevel::GetKeyValueText() {
    return KeyValueText(GetKeyValue());
}

// A top node has no parent node, so it answers with the root value, the same one its statement was
// filtered by. With no focused node the root value is returned too.
QVariant TkvViewerLevel::GetMasterKeyValue() {
    if (IsTreeLevel()) {
        TkvTreeListNode* node = Viewer->TreeList() ? Viewer->TreeList()->FocusedNode() : nullptr;
        if (node && node->Parent()) return Viewer->NodeKey(node->Parent());
        return GetRootValue();
    }
    return Parent ? Parent->GetKeyValue() : Null();
}

// While the edit form is inserting, the current record is not the one being entered, so its item
// must not be reported.
QVariant TkvViewerLevel::GetEntityItemValue() {
    if (EditForm && EditForm->IsInserting()) return Null();
    if (EntityItemField.isEmpty() || !FieldExists(EntityItemField)) return Null();
    return GetFieldValue(EntityItemField);
}

// A typed constant wins; any other text is taken as a field name. An entry "Status=StateID" thus
// reads the field StateID, and a bare "Status" reads the field Status itself.
QVariant TkvViewerLevel::ValueOfText(const QString& AName, const QString& AText) {
    QVariant value;
    if (ParseTypedValue(AText, value)) return value;
    return GetFieldValue(AText.isEmpty() ? AName : AText);
}

QVariant TkvViewerLevel::GetEditFieldValue(const QString& AName) {
    for (const QString& entry : EditFields) {
        const qsizetype eq = entry.indexOf(QLatin1Char('='));
        const QString name = eq < 0 ? entry : entry.left(eq);
        if (name.trimmed().compare(AName, Qt::CaseInsensitive) == 0)
            return ValueOfText(name.trimmed(), eq < 0 ? QString() : entry.mid(eq + 1).trimmed());
    }
    return Null();
}

// Passes each EditFields entry under its own name, then adds the key as ID. The IsEmpty test
// avoids reading a key where there is no record.
void TkvViewerLevel::FillRecordParams(TkvParams* AParams) {
    for (const QString& entry : EditFields) {
        const qsizetype eq = entry.indexOf(QLatin1Char('='));
        const QString name = (eq < 0 ? entry : entry.left(eq)).trimmed();
        AParams->SetValue(name, ValueOfText(name, eq < 0 ? QString() : entry.mid(eq + 1).trimmed()));
    }
    AParams->SetValue(QStringLiteral("ID"), IsEmpty() ? Null() : GetKeyValue());
    if (IsTreeLevel()) AParams->SetValue(QStringLiteral("ParentID"), GetMasterKeyValue());
}

QList<TkvTreeListNode*> TkvViewerLevel::GetSelectedNodes(bool AAll) {
    QList<TkvTreeListNode*> nodes;
    TkvTreeList* tree = Viewer->TreeList();
    if (!tree) return nodes;
    // On the edit sheet the commands act on the node it shows, as a grid level's on its record.
    if (Viewer->IsEditSheetShown()) {
        if (tree->FocusedNode()) nodes << tree->FocusedNode();
        return nodes;
    }
    const QList<TkvTreeListNode*> selected = tree->SelectedNodes();
    for (TkvTreeListNode* node : selected) {
        bool underSelected = false;
        // Looks up through all ancestors, not just the direct parent: with A and its grandchild C
        // selected, only A is returned, unless AAll is set.
        if (!AAll)
            for (TkvTreeListNode* p = node->Parent(); p && !underSelected; p = p->Parent())
                underSelected = selected.contains(p);
        if (!underSelected) nodes << node;
    }
    if (nodes.isEmpty() && tree->FocusedNode()) nodes << tree->FocusedNode();
    return nodes;
}

int TkvViewerLevel::GetSelectedCount() {
    if (IsTreeLevel()) return Viewer->TreeList() ? int(Viewer->TreeList()->SelectedNodes().size()) : 0;
    return View ? View->selectedCount() : 0;
}

void TkvViewerLevel::GotoSelected(int AIndex) {
    if (IsTreeLevel()) {
        const QList<TkvTreeListNode*> nodes = Viewer->TreeList()->SelectedNodes();
        if (AIndex < nodes.size()) nodes[AIndex]->SetFocused(true);
        return;
    }
    if (View) View->GotoSelectedRecord(AIndex);
}

// AMode matters only to trees, where 1 also includes nodes under a selected node. AProc takes no
// argument, so each record is made current before the call.
bool TkvViewerLevel::ForEachSelected(int AMode, const std::function<bool()>& AProc) {
    if (IsTreeLevel()) {
        TkvTreeList* tree = Viewer->TreeList();
        // The list is taken before the loop because moving the focus can change the selection; the
        // loop after it selects the same nodes again, also after an early stop.
        const QList<TkvTreeListNode*> nodes = GetSelectedNodes(AMode == 1);
        bool result = true;
        for (TkvTreeListNode* node : nodes) {
            node->SetFocused(true);
            result = AProc();
            if (!result) break;
        }
        for (TkvTreeListNode* node : nodes)
            tree->selectionModel()->select(tree->nodes()->indexOf(node),
                                           QItemSelectionModel::Select | QItemSelectionModel::Rows);
        return result;
    }
    if (Viewer->IsEditSheetShown() || !View || View->selectedCount() == 0) return AProc();
    bool result = true;
    // Runs from the last index down, 2, 1, 0 for three records, so that a record dropping out of
    // the selection does not shift those still to come.
    for (int i = View->selectedCount() - 1; i >= 0; --i) {
        View->GotoSelectedRecord(i);
        result = AProc();
        if (!result) break;
    }
    return result;
}

// A tree is judged by its nodes, since its dataset may be closed or hold only the rows of one
// parent.
bool TkvViewerLevel::IsEmpty() {
    if (IsTreeLevel()) return !Viewer->TreeList() || Viewer->TreeList()->TopCount() == 0;
    return !DataSet || AsDS(DataSet.get())->IsEmpty();
}

bool TkvViewerLevel::FieldExists(const QString& AFieldName) {
    if (IsTreeLevel()) return ColumnMap.contains(AFieldName.toLower());
    return DataSet && DataSet->findField(AFieldName) != nullptr;
}

// An unknown name throws in a tree, while a known one with no focused node gives Null. Names are
// lowered first because ColumnMap is keyed in lower case.
QVariant TkvViewerLevel::GetFieldValue(const QString& AFieldName) {
    if (IsTreeLevel()) {
        auto it = ColumnMap.constFind(AFieldName.toLower());
        if (it == ColumnMap.cend()) throw Exception(QStringLiteral("Field '%1' not found").arg(AFieldName));
        TkvTreeListNode* node = Viewer->TreeList() ? Viewer->TreeList()->FocusedNode() : nullptr;
        return node ? node->Values(*it) : Null();
    }
    return DataSet->fieldByName(AFieldName).value();
}

// May return null, so callers here fall back to the main database for writing literals.
IkvDSFactory* TkvViewerLevel::GetFactory() {
    IkvDEO* deo = DataSet ? AsDEO(DataSet.get(), true) : nullptr;
    return deo ? deo->GetFactory() : nullptr;
}

// Trees and Gantt levels refuse a search by arbitrary fields; LocateKey is the way to move them,
// by key alone.
bool TkvViewerLevel::Locate(const QString& AKeyFields, const QVariant& AValue) {
    if (IsTreeLevel() || Kind == vlkGantt) return false;
    return DataSet->locate(AKeyFields, AValue);
}

} // namespace kv
