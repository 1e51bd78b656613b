#pragma once
// The four container kinds: master-detail (a master above its details on pages), combo (one
// form at a time chosen in a combo box), paginal (one page per form) and dock (every form in a
// dock panel the user may rearrange, with a stored arrangement and a timed refresh).
#include "forms/containers/kvFormContainer.h"

#include <QPointer>

class QComboBox;
class QMainWindow;
class QSplitter;
class QStackedWidget;
class QTabWidget;
class QTimer;

namespace kv {

// Pages of admitted forms in a tab widget; forms are created when their page is first shown.
class TfrmPaginalContainer : public TkvFormContainer {
    Q_OBJECT
public:
    Q_INVOKABLE explicit TfrmPaginalContainer(QWidget* AParent = nullptr);
    bool BuildContainer() override;
    bool ShowCurrentForm(bool AAgain) override;
    QTabWidget* Pages() const { return m_pages; }

protected:
    // Shows the form of a page: created on the first visit, re-activated on a later one.
    bool ShowPage(int APage);
    // The user's page change: refused (the page stays) when the form on the page keeps unsaved
    // changes or the new form does not show; the left form closes its data.
    void PageChanged(int APage);
    QTabWidget* m_pages = nullptr;
    QList<TkvIFInfo*> m_pageEntries;
    int m_currentPage = -1;
};

// The first admitted master above, the other forms on pages below.
class TfrmMasterDetailContainer : public TkvFormContainer {
    Q_OBJECT
public:
    Q_INVOKABLE explicit TfrmMasterDetailContainer(QWidget* AParent = nullptr);
    bool BuildContainer() override;
    bool ShowCurrentForm(bool AAgain) override;
    TkvMDIForm* GetMasterForm() override;
    bool IsMasterForm(QWidget* AForm) override;
    void Notify(const QString& AEvent, QObject* AParam) override;
    int GetMasterHeight() override;
    void SetMasterHeight(int AHeight) override;
    bool IsDetailVisible() override;
    void SetDetailVisible(bool AVisible) override;
    QString GetDetailFormName() override;
    void RequeryDetail() override;
    bool RefreshMaster(bool ACurrentRecordOnly) override;
    bool IsMasterInserting() override;
    QVariant GetMasterFieldValue(const QString& AFieldName) override;
    bool MasterFieldExists(const QString& AFieldName) override;
    bool IsMasterEmpty() override;

    // The master views: several only when the masters are metadata viewers.
    QComboBox* MasterViews() const { return m_masterViews; }
    QTabWidget* MasterPages() const { return m_masterPages; }
    QTabWidget* DetailPages() const { return m_details; }
    // Makes the master view AView (an index into the views) the current one; false when the
    // active form keeps unsaved changes or the view's form cannot be shown.
    bool SelectMasterView(int AView);
    // The master height goes into the user's settings with the window's placement.
    void SavePlacement() override;

protected:
    void showEvent(QShowEvent* AEvent) override;

private:
    bool ShowDetail(int APage);
    void DetailChanged(int APage);
    void MasterViewChosen(int AView);
    // The height the master gets for AHeight: -1 the default; never below 50 pixels.
    int MasterHeightFor(int AHeight);
    QWidget* m_top = nullptr;
    QComboBox* m_masterViews = nullptr;
    QSplitter* m_splitter = nullptr;
    QTabWidget* m_masterPages = nullptr;
    QList<TkvIFInfo*> m_masterEntries;
    TkvIFInfo* m_master = nullptr;
    QTabWidget* m_details = nullptr;
    QList<TkvIFInfo*> m_detailEntries;
    int m_currentDetail = -1;
    int m_masterHeight = 50;
    bool m_switching = false;
    bool m_shownOnce = false;
};

// One form at a time, chosen in a combo box.
class TfrmComboContainer : public TkvFormContainer {
    Q_OBJECT
public:
    Q_INVOKABLE explicit TfrmComboContainer(QWidget* AParent = nullptr);
    bool BuildContainer() override;
    bool ShowCurrentForm(bool AAgain) override;
    QComboBox* Chooser() const { return m_combo; }

private:
    bool ShowEntry(int AIndex);
    // The user's choice: refused (the list goes back) as a page change of the paginal kind.
    void EntryChosen(int AIndex);
    QComboBox* m_combo = nullptr;
    QStackedWidget* m_stack = nullptr;
    QList<TkvIFInfo*> m_entries;
    int m_lastIndex = -1;
};

// Every admitted form in its own dock panel "dkp" + form name.
class TfrmDockContainer : public TkvFormContainer {
    Q_OBJECT
public:
    Q_INVOKABLE explicit TfrmDockContainer(QWidget* AParent = nullptr);
    bool BuildContainer() override;
    bool ShowCurrentForm(bool AAgain) override;
    void ContainerActivated(bool AActive) override;
    QMainWindow* DockSite() const { return m_site; }
    // The refresh timer (inactive without "_RefreshTimer_").
    QTimer* RefreshTimer() const { return m_timer; }
    // What the timer runs: refreshes now while the program and the container are active,
    // else remembers that a refresh is due.
    void TimerElapsed();
    bool RefreshPending() const { return m_refreshPending; }

protected:
    QString LayoutText() const override;
    void ApplyLayoutText(const QString& AText) override;

private:
    void RefreshNow();
    QMainWindow* m_site = nullptr;
    QTimer* m_timer = nullptr;
    bool m_appActive = false;
    bool m_containerActive = false;
    bool m_refreshPending = false;
};

} // namespace kv
