#pragma once
// The table registry window "frmTablesFields": the registered tables with a language text, the
// audit-log flag of each as its check mark (a click switches the log on or off at once), the
// values the administrator keeps with a table in the fields below the list, the generator
// "Table metadata generator" that registers the tables it is given, the delete, and the language
// texts and translation panel of the tables.
#include "forms/bases/kvMDIForm.h"
#include "forms/bases/kvModalForm.h"

class QCheckBox;
class QLineEdit;
class QPushButton;
class QSpinBox;
class QToolBar;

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
    void RefreshAll() override { Load(FocusedID()); }
    // The texts (object type 14) of the focused table; of every listed table.
    void EditLangTexts() override;
    void ShowTranslationPanel() override;
    // ":tblID" is the focused table's id.
    bool GetParamValue(const QString& AName, QVariant& AValue) override;
    void Load(const QString& AFocusID = QString());
    TkvTreeListNode* FindNode(const QString& ATableName) const;
    QString FocusedID() const;

    enum {
        ColName,
        ColPrefix,
        ColKeys,
        ColNote,
        ColID,
        ColUp,
        ColDown,
        ColCnt,
        ColLinkTable,
        ColLinkKey,
        ColOrder,
        ColExcluded,
        ColVisible,
        ColSalesNoSync,
        ColLastUpdated
    };

    TkvTreeList* tlTables = nullptr;
    QPushButton* btnNew = nullptr;
    QPushButton* btnDelete = nullptr;
    QToolBar* tbTables = nullptr;
    QAction* actEditLangText = nullptr;
    QAction* actTranslatePanel = nullptr;
    // The values of the focused table; "Save" writes them.
    QSpinBox* seUp = nullptr;
    QSpinBox* seDown = nullptr;
    QSpinBox* seCnt = nullptr;
    QSpinBox* seOrder = nullptr;
    QLineEdit* edNote = nullptr;
    QLineEdit* edLinkTable = nullptr;
    QLineEdit* edLinkKey = nullptr;
    QLineEdit* edExcluded = nullptr;
    QCheckBox* chkVisible = nullptr;
    QPushButton* btnSave = nullptr;

private:
    void ShowValues();
    void SaveValues();
};

} // namespace kv
