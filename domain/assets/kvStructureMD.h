#pragma once
// The structure and rule editors, twins: "frmStructureMD" for the machinery
// structures (TfrmStructureMD) and "frmResStructureMD" for the resource
// structures (TfrmResStructureMD). Structures on top; below left the component
// types a structure allows, below right its rules (which type may stand
// directly under which). One form tool bar serves the grid the user entered. A
// binding whose type changes or which is deleted takes the structure's rules
// naming that type with it, in one transaction with the binding's own delete.
#include "forms/bases/kvMDIForm.h"

#include <memory>

class QSplitter;

namespace kvdata {
class DataSet;
class DataSource;
} // namespace kvdata

namespace kv {

class TkvDataSet;
class TkvGrid;
class TkvGridDBTableView;
struct TkvStructureDef;

class TfrmStructureMD : public TkvMDIForm {
    Q_OBJECT
public:
    Q_INVOKABLE explicit TfrmStructureMD(QWidget* AParent = nullptr);
    ~TfrmStructureMD() override;

    void Initialize(TkvParams* AParams) override;
    bool ReinitializeAndShow(TkvParams* AParams, bool AKeepPosition) override;
    IkvToolBar* ActiveToolBar() const override { return m_toolBar; }
    void NewRecord() override;
    void EditRecord() override;
    void SaveRecord() override;
    void CancelRecord() override;
    void DeleteRecord() override;
    void RefreshAll() override;
    void SetGridReadOnly(bool AReadOnly) override;
    void EditLangTexts() override;
    bool CheckUnsavedChanges(bool AAsk) override;

    // The binding and rule lists read for the focused structure again.
    void ReloadDetails();

    enum TkvPart { Structures, Bindings, Rules };
    TkvGridDBTableView* View(TkvPart APart) const;
    kvdata::DataSet* Data(TkvPart APart) const;
    // The part the tool bar serves.
    TkvPart ActivePart() const { return m_active; }
    // Attaches the tool bar to APart's grid, as entering that grid does.
    void EnterPart(TkvPart APart);

protected:
    TfrmStructureMD(QWidget* AParent, const TkvStructureDef& ADef);
    bool eventFilter(QObject* AWatched, QEvent* AEvent) override;
    void showEvent(QShowEvent* AEvent) override;

private:
    struct TkvPartControls;
    void BuildPart(TkvPart APart, QWidget* AParent, const QString& APanel, const QString& ACaption,
                   const QString& AGrid);
    void CreateDataSets();
    void SetupColumns(TkvPart APart);
    void BindingBeforePost();
    bool DeleteBinding();
    // True, the refusal shown, when nodes stand in the focused structure.
    bool StructureHasNodes();
    void DeleteRules(const QString& AStructure, const QStringList& AConditions, const QString& AType,
                     bool ARaise);
    void UpdateToolBarState();
    template <typename TBody> void RunCommand(TBody ABody);
    TkvDataSet* ActiveData() const;
    QString SettingsSection(const QString& APanel) const;

    const TkvStructureDef& m_def;
    std::unique_ptr<TkvPartControls> m_parts[3];
    std::unique_ptr<TkvDataSet> m_ruleLookup;
    QSplitter* m_splMstDet = nullptr;
    QSplitter* m_splDetails = nullptr;
    IkvToolBar* m_toolBar = nullptr;
    TkvPart m_active = Structures;
    bool m_initialized = false;
    // The heights and widths the panels open with: the user's, else these.
    int m_masterHeight = 200;
    int m_componentsWidth = 240;
    bool m_panelsSized = false;
    QVariant m_oldType;
};

class TfrmResStructureMD : public TfrmStructureMD {
    Q_OBJECT
public:
    Q_INVOKABLE explicit TfrmResStructureMD(QWidget* AParent = nullptr);
};

} // namespace kv
