#pragma once
// "Select parameters": for one object (a report or a viewer level) an administrator chooses which
// dataset parameters the object asks the user for, and in which order.
#include "forms/bases/kvModalForm.h"

class QTableWidget;

namespace kv {

class TfrmSelectParams : public TkvModalForm {
    Q_OBJECT
public:
    Q_INVOKABLE explicit TfrmSelectParams(QWidget* AParent = nullptr);

    // Lists every valid parameter captioned in the user's language, sorted by caption, with the
    // object's choice.
    void Load(const QString& AObjectID);
    // Stores the choice in one transaction; closes with OK when it was stored.
    void SaveClicked();
    // The rows: parameter id, selected, caption, order.
    QTableWidget* Params() const { return m_grid; }
    QString ObjectID() const { return m_objectID; }

private:
    bool SaveSelection();
    QTableWidget* m_grid = nullptr;
    QString m_objectID;
};

} // namespace kv
