#pragma once
// The table registry window "frmTablesFields": the registered tables with a language text, the
// audit-log flag of each as its check mark (a click switches the log on or off at once), the
// generator "Table metadata generator" that registers the tables it is given, and the delete.
#include "forms/bases/kvMDIForm.h"
#include "forms/bases/kvModalForm.h"

class QPushButton;

namespace kv {

class TkvTreeList;
class TkvTreeListNode;

// The generator: the unregistered tables with a mark each; "Generate" registers the marked ones.
class TfrmTablesGener : public TkvModalForm {
    Q_OBJECT
public:
    Q_INVOKABLE explicit TfrmTablesGener(QWidget* AParent = nullptr);
    QStringList Selected() const;

    TkvTreeList* tlTables = nullptr;
    QPushButton* btnGenerate = nullptr;
    QPushButton* btnClose = nullptr;
};

class TfrmTablesFields : public TkvMDIForm {
    Q_OBJECT
public:
    Q_INVOKABLE explicit TfrmTablesFields(QWidget* AParent = nullptr);

    void Initialize(TkvParams* AParams) override;
    void NewRecord() override;
    void DeleteRecord() override;
    void RefreshAll() override { Load(); }
    void Load(const QString& AFocusID = QString());
    TkvTreeListNode* FindNode(const QString& ATableName) const;

    enum { ColName = 0, ColPrefix = 1, ColKeys = 2, ColNote = 3, ColID = 4 };

    TkvTreeList* tlTables = nullptr;
    QPushButton* btnNew = nullptr;
    QPushButton* btnDelete = nullptr;
};

} // namespace kv
