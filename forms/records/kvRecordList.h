#pragma once
// A modal list from which the user picks one row of a statement's result (key, code, name).
#include "forms/bases/kvModalForm.h"

class QTableWidget;

namespace kv {

class TfrmRecordList : public TkvModalForm {
    Q_OBJECT
public:
    explicit TfrmRecordList(QWidget* AParent = nullptr);

    // Fills the list from a statement whose first three columns are the key, a code and a name;
    // the first row gets the focus. Raises the database error.
    void LoadRecords(const QString& AStatement);
    int GetRecordCount() const;
    // Empty for an empty list; the only row's key; else the focused row's key (the first row's
    // when none is focused).
    QString GetSelectedKey() const;

    QTableWidget* TableView;
};

} // namespace kv
