#pragma once
// The settings dialog: a "Default" page of general settings and one page per registered page
// factory, chosen from a tree; "Apply" saves every page, "OK" applies and closes.
#include "forms/bases/kvModalForm.h"

#include <functional>
#include <QCheckBox>
#include <QList>

class QLabel;
class QPushButton;
class QStackedWidget;
class QTreeWidget;

namespace kv {

// A page of the settings dialog: reads its values when created, writes them in SaveConfig and
// calls Changed from its controls' change handlers.
class TkvConfigPage : public QWidget {
    Q_OBJECT
public:
    using QWidget::QWidget;
    virtual void SaveConfig() {}
    void Changed() { emit changed(); }
signals:
    void changed();
};

class TfrmConfig : public TkvModalForm {
    Q_OBJECT
public:
    using PageFactory = std::function<TkvConfigPage*(QWidget*)>;
    using Callback = std::function<void(TfrmConfig*)>;

    // Pages registered once per run, shown in registration order.
    static void RegisterConfigPage(const PageFactory& AFactory);
    // A page class: a TkvConfigPage made through its Q_INVOKABLE constructor with the parent
    // (or without one). A null class or any other class is refused.
    static void RegisterConfigPageClass(const QMetaObject* APageClass);
    static void ClearRegisteredPages();

    explicit TfrmConfig(QWidget* AParent = nullptr);

    // The opener fills and saves the "Default" page through these.
    void SetOnApply(const Callback& AOnApply) { m_onApply = AOnApply; }
    // Saves every page; "Apply" is disabled afterwards.
    void ApplyChanges();
    void ConfigChanged();
    bool ApplyEnabled() const;
    QList<TkvConfigPage*> Pages() const { return m_pages; }

    QCheckBox* edConfirmSave;
    QCheckBox* edConfirmDelete;
    QCheckBox* edConfirmAppClose;
    QCheckBox* edOpenExport;
    QCheckBox* edInitShowStartPanel;
    QCheckBox* edPDFDirectSend;
    QCheckBox* edShowExitToolBtn;

    void accept() override;
    void reject() override;

private:
    void ShowPage(int AIndex, const QString& ACaption);

    QTreeWidget* m_tree;
    QLabel* m_caption;
    QStackedWidget* m_stack;
    QPushButton* m_apply;
    QList<TkvConfigPage*> m_pages;
    Callback m_onApply;
};

// Shows the settings dialog modally: AOnInit fills the "Default" page, AOnApply saves it.
void ShowConfigDialog(const TfrmConfig::Callback& AOnInit, const TfrmConfig::Callback& AOnApply,
                      QWidget* AParent = nullptr);

} // namespace kv
