#pragma once
// One level of a metadata viewer: one _ViewerStructure row bound to a dataset, the view or tree
// that shows it, an optional record edit form, and its detail levels. A level composes the SQL
// its dataset runs from the stored command, the master record and the viewer's parameters, and
// answers questions about its current record.
#include "core/interfaces/kvCore_Interfaces.h"
#include "platform/data/FieldType.h"

#include <memory>
#include <QHash>
#include <QPointer>
#include <vector>

namespace kvdata {
class DataSet;
class DataSource;
} // namespace kvdata

namespace kv {

class TkvEditForm;
class TkvGridLevel;
class TkvGridDBTableView;
class TkvTreeListNode;
class TkvViewer;

// Level kinds of vwsType.
enum TkvViewerLevelKind : int {
    vlkTable = 1,
    vlkBanded = 2,
    vlkChartView = 3,
    vlkTree = 4,
    vlkPivot = 5,
    vlkChart = 6,
    vlkCard = 7,
    vlkGantt = 8
};

class TkvViewerLevel : public IkvAbstractData {
public:
    TkvViewerLevel(TkvViewer* AViewer, TkvViewerLevel* AParent);
    ~TkvViewerLevel() override;

    // Reads the structure row and its stored command, creates the dataset and checks the
    // statement with an empty open. Errors name the row.
    void LoadFromRow(kvdata::DataSet* ARow);
    TkvViewerLevel* AddChild();

    bool IsTreeLevel() const { return Kind == vlkTree; }
    bool IsRootLevel() const { return Parent == nullptr; }
    QString GetExtInfo(const QString& AName) const;
    bool HasEditForm() const;
    bool EditFormHasChanges() const;

    // SQL and opening.
    void PrepareSQL(bool AForFields);
    void OpenDataSet();
    void CloseDataSet();
    void Reload(bool AForFields);
    // Reads the level again; with ACurrentRecordOnly only the current record (grid levels).
    void Reopen(bool ACurrentRecordOnly);
    bool LocateKey(const QVariant& AValue);
    // ASql with its "#MDST_name#" macros of ANames replaced by the master's values as SQL
    // literals; a macro that no master field answers stays.
    QString ReplaceMasterMacros(const QString& ASql, const QStringList& ANames);
    // The parent value the tree statement is filtered by ("TreeParentFilter").
    void SetTreeParentFilter(const QVariant& AParentValue);

    // The current record.
    QVariant GetKeyValue();
    QString GetKeyValueText();
    QVariant GetMasterKeyValue();
    // The value the top of a tree hangs under: the stored root value, or for a detail in a
    // container its master's field named by the detail root field.
    QVariant GetRootValue() const;
    QVariant GetEntityItemValue();
    QVariant GetEditFieldValue(const QString& AName);
    void FillRecordParams(TkvParams* AParams);
    int GetSelectedCount();
    void GotoSelected(int AIndex);
    // The tree's selected nodes in selection order (without those under a selected node unless
    // AAll); the focused node when none is selected.
    QList<TkvTreeListNode*> GetSelectedNodes(bool AAll);
    // Calls AProc for every selected record (the current one when none is selected or the edit
    // sheet is shown), stopping at the first false; the last answer.
    bool ForEachSelected(int AMode, const std::function<bool()>& AProc);

    // IkvAbstractData
    bool IsEmpty() override;
    bool FieldExists(const QString& AFieldName) override;
    QVariant GetFieldValue(const QString& AFieldName) override;
    IkvDSFactory* GetFactory() override;
    bool Locate(const QString& AKeyFields, const QVariant& AValue);

    TkvViewer* Viewer;
    TkvViewerLevel* Parent;
    int Kind = 0;
    QString LevelID, LevelName, SQL, StatementHead;
    QString KeyField, MasterPart, DetailPart;
    QString DMSCommandID, EntityItemField, LangObjectType;
    QString EditFormName;
    QStringList EditFields, ExtInfo, MasterFieldNames;
    bool MultiEdit = false;
    bool EditReadOnly = true, InsertDisabled = true, DeleteDisabled = true;
    bool TreeFullyLoaded = false;
    // The root grid level was opened on its data while being built: the first showing needs no
    // second open.
    bool OpenedWithData = false;
    // The root grid's statement reads its rows in portions ("/*INCLOAD*/").
    bool Incremental = false;
    int ExpandDepth = 2;
    QString ExtraFilter;
    QVariant MasterRootValue;
    QVariant KeptKey;
    QString DetailRootField;
    std::unique_ptr<kvdata::DataSet> DataSet;
    std::unique_ptr<kvdata::DataSource> DataSource;
    std::shared_ptr<IkvDSFactory> ConnectionFactory;
    TkvGridLevel* GridLevel = nullptr;
    QPointer<TkvGridDBTableView> View;
    QList<QPair<QString, kvdata::FieldType>> Fields; // from the empty open
    QHash<QString, int> ColumnMap;                   // lower-case field name -> tree column
    QPointer<TkvEditForm> EditForm;
    std::vector<std::unique_ptr<TkvViewerLevel>> Children;

private:
    // The "#MDST_name#" value of a master field; false when nothing answers for the name.
    bool GetMasterValue(const QString& AName, QVariant& AValue);
    QVariant ValueOfText(const QString& AName, const QString& AText);
};

} // namespace kv
