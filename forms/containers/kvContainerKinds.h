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
    QTabWidget* m_pages = nullptr;
    QList<TkvIFInfo*> m_pageEntries;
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

private:
    bool ShowDetail(int APage);
    QSplitter* m_splitter = nullptr;
    QWidget* m_masterHost = nullptr;
    TkvIFInfo* m_master = nullptr;
    QTabWidget* m_details = nullptr;
    QList<TkvIFInfo*> m_detailEntries;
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
    QComboBox* m_combo = nullptr;
    QStackedWidget* m_stack = nullptr;
    QList<TkvIFInfo*> m_entries;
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
