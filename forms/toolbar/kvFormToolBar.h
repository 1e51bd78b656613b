#pragma once
// The tool bar a form asks the registry for: the bar with the main window's child actions, placed
// at the top of the form, answered to the form through the tool-bar interface.
#include "core/interfaces/kvCore_Interfaces.h"
#include "core/interfaces/kvCore_InterfacesSys.h"

#include <map>
#include <memory>
#include <QObject>
#include <QVariant>

class QWidget;

namespace kv {

class TkvActionInfo;
class TkvToolBarProxy;

class TkvFormToolBar : public QObject, public IkvToolBar, public IkvToolBarSys {
public:
    // Lives as long as ABar (it is ABar's child).
    explicit TkvFormToolBar(TkvToolBarProxy* ABar);
    ~TkvFormToolBar() override;

    TkvToolBarProxy* Bar() const { return m_bar; }

    IkvAction* GetReturnValueAction() override { return Named("actReturnValue"); }
    IkvAction* GetFirstAction() override { return Named("actFirst"); }
    IkvAction* GetPriorAction() override { return Named("actPrior"); }
    IkvAction* GetNextAction() override { return Named("actNext"); }
    IkvAction* GetLastAction() override { return Named("actLast"); }
    IkvAction* GetTreeStateAction() override { return Named("actTreeState"); }
    IkvAction* GetNewAction() override { return Named("actNew"); }
    IkvAction* GetNewChildAction() override { return Named("actNewChild"); }
    IkvAction* GetEditAction() override { return Named("actEdit"); }
    IkvAction* GetSaveAction() override { return Named("actSave"); }
    IkvAction* GetCancelAction() override { return Named("actCancel"); }
    IkvAction* GetDeleteAction() override { return Named("actDelete"); }
    IkvAction* GetEditLangTextAction() override { return Named("actEditLangText"); }
    IkvAction* GetTranslatePanelAction() override { return Named("actTranslatePanel"); }
    IkvAction* GetEditCommentsAction() override { return Named("actEditComments"); }
    IkvAction* GetRefreshAction() override { return Named("actRefresh"); }
    IkvAction* GetExpandAction() override { return Named("actExpand"); }
    IkvAction* GetColapseAction() override { return Named("actColapse"); }
    QObject* GetGrid() override;
    void SetGrid(QObject* AComponent) override;
    bool GetRecordCounterVisible() override;
    void SetRecordCounterVisible(bool AVisible) override;
    bool GetFilterComboVisible() override;
    void SetFilterComboVisible(bool AVisible) override;
    bool GetEnabled() override;
    void SetEnabled(bool AEnabled) override;
    bool GetActive() override;
    void SetActive(bool AActive) override;
    bool GetTreeStateChecked() override;
    bool GetPageActionsVisible() override { return m_pageActionsVisible; }
    void SetPageActionsVisible(bool AVisible) override;
    QVariant GetGridViewValue() override;
    void SetGridViewValue(const QVariant& AValue) override;
    IkvAction* FindAction(const QString& AName, bool ASilent) override;
    void SetPageState(bool AFormPage, bool AGridPageEnabled, bool AFormPageEnabled) override;
    void HideFormActions() override;
    void UpdateExtFunctions() override;
    void AddControl(QWidget* AControl, int APosition) override;
    void SetDMSListCommand(const QVariant& ACommandID) override;
    void SelectFilter(const QVariant& AFilterID) override;
    void SetGridViewDataSet(kvdata::DataSet* ADataSet) override;

    // IkvToolBarSys
    kvdata::DataSet* GetDataSet() override;
    // The dataset of the served grid is bound with the grid; another one is not taken.
    void BindDataSet(kvdata::DataSet* ADataSet) override;
    void UpdateActionStates(int AKind) override;
    void UpdateActionLock() override;
    QWidget* GetGridControl() override;
    void SetFocusedControl(QWidget*) override {}
    void SetTreeStateChecked(bool AValue) override;
    QObject* GetContextViewsItem() override;
    bool CanUseAsGrid(QObject*& AComponent) override;
    // The bar stays where the form put it.
    void SetDock(QObject*) override {}
    bool ApplyDefaultFilter() override;

private:
    IkvAction* Named(const char* AName) { return FindAction(QString::fromLatin1(AName), true); }

    TkvToolBarProxy* m_bar;
    std::map<QString, std::unique_ptr<TkvActionInfo>> m_infos; // lower-case name
    bool m_pageActionsVisible = true;
};

// The bar of AForm with the child actions of the main window (nullptr without a main window that
// lends them), placed at the top of AForm's layout.
TkvFormToolBar* CreateFormToolBar(QWidget* AForm, bool AInContainer);

// Whether this user may not run the child action AName on AForm: a restriction of the form's
// settings section, or of the dataset bound to the form's active tool bar.
bool IsChildActionRestricted(QWidget* AForm, const QString& AName);

} // namespace kv
