#pragma once
// Writes a form designed in code into the metadata tables: its _Forms row and default view
// when missing, its datasets in _DataSets, a _FormControls row (with a caption in the current
// language) for every control not described yet, rows whose parent prefix no longer fits
// repaired, and rows of controls the form no longer has removed when the user agrees. Every
// write of one import runs in one transaction: a failure leaves the tables as they were.
#include <QList>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QWidget>

namespace kv {

// A control as the metadata names it: frcFieldName, frcParentGrid, frcParentForm, its caption.
struct TkvImportedControl {
    QString Name, GridPrefix, FormPrefix, Caption;
};

class TkvFormMetaDataImporter {
public:
    explicit TkvFormMetaDataImporter(QWidget* AForm);

    // The name the form is kept under: the settings section of an MDI form, else its component
    // name without a trailing "_" and number.
    static QString FormNameOf(QWidget* AForm);

    // The controls of the form in the order they are imported (columns and their edit
    // controls, then the other controls, then the remaining labels).
    QList<TkvImportedControl> DescribeControls() const;
    // The names of the datasets behind the form's grid views (a viewer: its root dataset).
    QStringList DataSetNames() const;

    // The import: asks about rows of removed controls first, then writes everything in one
    // transaction. AFormID: the form's id, empty for a form without _Forms row (it receives the
    // new id). False when nothing was written; the reason was shown.
    bool Run(QString& AFormID);
    // Whether the last run inserted, repaired or removed some control row.
    bool Changed() const { return m_changed; }

private:
    struct StoredRow {
        QString ID, Name, GridPrefix, FormPrefix;
    };
    // 1: the grid prefix was cleared (the form prefix stays), 2: the form prefix was cleared.
    struct Repair {
        int Kind = 0;
        QString ID, Name, Remaining;
    };
    struct ViewPlan {
        QString ViewID;
        QList<StoredRow> Removed; // empty when the user keeps them
        QList<Repair> Repairs;
    };

    bool IsViewerWithRoot() const;
    // Reads the view's rows and finds those of missing controls and those to repair.
    ViewPlan PlanView(const QString& AViewID) const;
    bool ComponentExists(const QString& AName) const;

    // The steps inside the transaction; each raises on a failing statement.
    void EnsureFormRows(QString& AFormID, bool ANew);
    void RegisterDataSets(const QString& AFormID, bool ANew);
    void EnsureFormTexts(const QString& AFormID);
    void ApplyPlan(const ViewPlan& APlan);
    void ImportControl(const TkvImportedControl& AControl, const ViewPlan& APlan);
    void Exec(const QString& ASql);

    QPointer<QWidget> m_form;
    QString m_formName;
    bool m_changed = false;
    QStringList m_notices; // shown after the transaction
};

} // namespace kv
