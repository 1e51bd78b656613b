#pragma once
// The dialog that edits one stored SQL command for its owner: statement, connection, key field,
// test values, master and detail parts; it test-runs the statement and, in list mode, lets the
// user pick, create, rename, copy and delete the named list commands.
#include "forms/bases/kvModalForm.h"

#include <memory>

class QComboBox;
class QLineEdit;
class QPushButton;
class QTableView;
class QToolButton;
class QWidget;

namespace kvdata {
class DataSetModel;
}

namespace kv {

class IkvDSFactory;
class TkvDataSet;
class TkvPageControl;
class TkvQueryDefHelper;
class TkvSqlMemo;
class TkvTabSheet;

class TfrmQueryDefinition : public TkvModalForm {
    Q_OBJECT
public:
    // Bits of the options.
    enum Option : quint8 {
        optMasterDetail = 1, // show the master and detail parts (outside list mode)
        optNoKeyField = 2,   // the key field may stay empty
        optConnection = 4,   // offer the connection choice
        optList = 8,         // pick one of the named list commands
        optReadOnly = 16,
    };

    TfrmQueryDefinition(TkvQueryDefHelper* ADef, quint8 AOptions, QWidget* AParent = nullptr);
    ~TfrmQueryDefinition() override;

    bool IsChanged() const { return m_changed; }
    // Runs the statement as it stands into the result page; raises the database error.
    void RunTestQuery();
    // The statement with "#MDPART#" and the test values filled in, as it would run.
    QString FinalStatement();

    // The buttons' operations.
    void btnOKClick();
    void btnDeleteClick();
    void btnCopyClick();
    void spbAddClick();
    void spbEditClick();
    void spbDelClick();
    void spbCopyClick();

    QWidget* pnlMDPart;
    QWidget* pnlConnection;
    QWidget* pnlList;
    QWidget* pnlListFields;
    QLineEdit* edMasterPart;
    QLineEdit* edDetailPart;
    QComboBox* cboConnection;
    QToolButton* spbEditConn;
    QComboBox* cboList;
    QToolButton* spbAdd;
    QToolButton* spbEdit;
    QToolButton* spbDel;
    QToolButton* spbCopy;
    QLineEdit* edListFields;
    QLineEdit* edListWidths;
    QLineEdit* edKeyField;
    QLineEdit* edDefParams;
    TkvPageControl* pgcMain;
    TkvTabSheet* tabSQL;
    TkvTabSheet* tabResult;
    TkvSqlMemo* edSQL;
    QTableView* grdResult;
    QPushButton* btnOK;
    QPushButton* btnDelete;
    QPushButton* btnCancel;
    QPushButton* btnCopy;

    void reject() override;

protected:
    bool eventFilter(QObject* AWatched, QEvent* AEvent) override;

private:
    bool ListMode() const { return m_options & optList; }
    QString ChosenListID() const;
    void LoadLists(const QString& AChoose);
    void LoadConnections();
    void LoadListCommand();
    bool SaveListCommand();
    // The unsaved-edits question; false when the user cancels.
    bool AskSaveListEdits();
    bool CheckFilled();
    void Changed() { m_changed = true; }
    // Runs writes in one transaction; shows the error and answers false when one fails.
    bool Write(const std::function<void()>& AWork);
    // The result page runs the statement first; a failing statement keeps the statement page.
    bool PageChanging(TkvTabSheet* ANewPage);

    TkvQueryDefHelper* m_def;
    quint8 m_options;
    bool m_changed = false;
    bool m_loading = false;
    std::shared_ptr<IkvDSFactory> m_factory;
    std::unique_ptr<TkvDataSet> m_result;
    std::unique_ptr<kvdata::DataSetModel> m_resultModel;
};

} // namespace kv
