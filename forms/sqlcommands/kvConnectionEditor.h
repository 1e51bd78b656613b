#pragma once
// The editor of one named database connection (_Connections): its connection string, login and
// password; login and password are stored scrambled with the installation's scramble key.
#include "forms/bases/kvModalForm.h"

class QLineEdit;
class QPlainTextEdit;

namespace kvdata {
class DataSet;
}

namespace kv {

class TfrmEditConnection : public TkvModalForm {
    Q_OBJECT
public:
    explicit TfrmEditConnection(QWidget* AParent = nullptr);

    QPlainTextEdit* memNote;
    QLineEdit* edUser;
    QLineEdit* edPswd;

    // Shows the current row of a dataset over _Connections; on OK writes it back (the caller posts).
    static bool EditConnectionRecord(kvdata::DataSet* ADataSet, QWidget* AParent = nullptr);
    // Opens the row of AConnectionID, edits it and posts on OK.
    static bool EditConnectionByID(const QString& AConnectionID, QWidget* AParent = nullptr);
};

} // namespace kv
