#pragma once
// What the catalogue group and storage location editors share: one node of a self-referencing
// tree with its names in the current language, created as a sibling or a child, checked for use
// and deleted with its whole subtree. The two editors differ only in their statements (a
// TkvCatTreeNodeDef) and in what a new row or a save adds.
#include "domain/assets/kvEditorBox.h"
#include "forms/bases/kvEditForm.h"

#include <memory>
#include <QHash>
#include <QStringList>
#include <vector>

namespace kvdata {
class DataSet;
class DataSource;
} // namespace kvdata

namespace kv {

class TkvDataSet;

struct TkvCatTreeNodeDef {
    // A statement that counts what stands on one node (%0:s its key) and the place it is shown as
    // in "Record is used in %s and cannot be deleted.".
    struct Use {
        QString Sql;
        QString Where;
    };
    QString KeyField;
    QString ParentField;
    // With %0:d the current language and %1:s the node key.
    QString EditSql;
    // With %s the node key.
    QString ChildrenSql;
    // The rows of one node, in the order they are deleted; with %0:s the node key.
    QStringList DeleteSql;
    std::vector<Use> Uses;
    QString LangTextType;
};

class TkvCatTreeNodeEdit : public TkvEditForm {
    Q_OBJECT
public:
    TkvCatTreeNodeEdit(QWidget* AHost, TkvCatTreeNodeDef ADef);
    ~TkvCatTreeNodeEdit() override;

    bool Initialize() override;
    bool OpenRecord(TkvParams* AParams) override;
    void CloseRecord() override;
    void SetReadOnly(bool AReadOnly) override;
    bool IsInserting() override;
    bool IsEditing() override;
    void HandleNotify(const QString& AEvent, QObject* AParam, bool& AHandled) override;
    bool NewRecord(TkvParams* AParams) override;
    void SaveRecord(TkvSaveInfo* ASaveInfo) override;
    void CancelRecord() override;
    bool CheckDelete(TkvParams* AParams) override;
    bool DeleteRecord(TkvParams* AParams) override;
    QVariant GetKeyValue() override;
    QVariant GetFieldValue(const QString& AFieldName) override;
    bool FieldExists(const QString& AFieldName) override;

    kvdata::DataSet* EditData() const;
    // The editor of a field on the scroll box; nullptr when none.
    QWidget* EditorOf(const QString& AFieldName) const;

protected:
    // An editor of AFieldName on the scroll box, named AName, captioned ACaption.
    void AddEditor(const QString& AName, const QString& AFieldName, const QString& ACaption, bool AMemo);
    // The editors of the node's names in the current language: short name, name and description.
    void AddNameEditors();
    // A new row was appended with its key and parent: the editor adds what it keeps of AParams.
    virtual void FillNewRecord(TkvParams* AParams) { Q_UNUSED(AParams); }
    // Runs inside the post's transaction before the row is written.
    virtual void BeforePost() {}
    void SetField(const QString& AName, const QVariant& AValue);

private:
    void PointTo(const QVariant& AKey);
    bool CheckNode(TkvParams* AParams);
    bool DeleteNode(TkvParams* AParams);

    TkvCatTreeNodeDef m_def;
    std::unique_ptr<TkvDataSet> m_data;
    std::unique_ptr<kvdata::DataSource> m_source;
    // The child bags the delete checks built; they live until the form goes.
    std::vector<std::unique_ptr<TkvParams>> m_checkBags;
    TkvEditorBox m_editorBox;
    QHash<QString, QWidget*> m_editors; // field name (lower case) -> editor
    QVariant m_key;
};

} // namespace kv
