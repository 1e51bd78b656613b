#pragma once
// The editors of language texts and comments: the texts of one object in every active language
// (with copying between languages and a page for pasted tables), the comments of one object, and
// the translators' panel of many objects in a source and a target language with its workbook.
#include "forms/bases/kvModalForm.h"

#include <memory>
#include <QHash>
#include <QList>
#include <QStringList>

class QComboBox;
class QPushButton;
class QStackedWidget;
class QTableWidget;

namespace kv {

class TkvLangTextLog;
namespace langtexts {
struct LangText;
}

// One row per active language, in the order the database lists them.
struct TkvLanguage {
    int ID = 0;
    QString Code;
};
QList<TkvLanguage> ActiveLanguages();

class TfrmLngEditLocal : public TkvModalForm {
    Q_OBJECT
public:
    enum Column { colLang, colShortcut, colName, colNote, colLangID };
    explicit TfrmLngEditLocal(QWidget* AParent = nullptr);

    // Loads the texts of the object, shows the dialog and saves on OK; true when it ended with OK.
    bool Execute(int AObjectType, const QString& AObjectID);
    void Load(int AObjectType, const QString& AObjectID);
    // Writes the rows that changed; false (message shown) when the database refused.
    bool Save();
    // What the last save changed (old and new texts per object and language); empty when nothing.
    TkvLangTextLog* Log() const { return m_log.get(); }

    void CopyToAll();
    // The selected columns of every language row into the copy buffer shared by all such dialogs.
    void CopyColumns();
    void PasteColumns();
    // The import page: clipboard text (tab-separated rows) pasted at its selection, then copied over.
    void PasteImport(const QString& AText);
    void AcceptImport();

    QTableWidget* grdLang;
    QTableWidget* grdImport;
    QStackedWidget* pages;

    void accept() override;

private:
    int m_type = 0;
    QString m_id;
    QHash<int, QStringList> m_loaded; // shortcut, name, note by language
    std::shared_ptr<TkvLangTextLog> m_log;
};

class TfrmEditComments : public TkvModalForm {
    Q_OBJECT
public:
    enum Column { colLang, colSystem, colUser, colLangID };
    explicit TfrmEditComments(QWidget* AParent = nullptr);
    bool Execute(int AObjectType, const QString& AObjectID);
    void Load(int AObjectType, const QString& AObjectID);
    bool Save();

    QTableWidget* grdLang;
    QPushButton* btnFillFromFields;

    void accept() override;

private:
    int m_type = 0;
    QString m_id;
};

class TfrmLngEditGlobal : public TkvModalForm {
    Q_OBJECT
public:
    explicit TfrmLngEditGlobal(QWidget* AParent = nullptr);

    // The objects are AObjectIDs; text kinds: 0 shortcut, name and note; 1 shortcut and name; else name.
    bool Execute(int AObjectType, const QStringList& AObjectIDs, int ATextKinds);
    void Load(int AObjectType, const QStringList& AObjectIDs, int ATextKinds);
    void Reload();
    // Writes the target texts that changed; false (message shown) on a database error.
    bool Apply();
    bool Export(const QString& APath);
    bool Import(const QString& APath);
    bool IsChanged() const { return m_changed; }
    // What the applies changed (old and new texts per object); empty when nothing.
    TkvLangTextLog* Log() const { return m_log.get(); }
    QList<QStringList> Cells() const { return m_cells; }

    QComboBox* cboSource;
    QComboBox* cboTarget;
    QTableWidget* grdLang;

    void accept() override;
    void done(int AResult) override;

private:
    void ShowCells();
    void TargetChanged();

    int m_type = 0;
    QStringList m_ids;
    int m_kinds = 2;
    int m_target = 0;
    bool m_changed = false;
    bool m_loading = false;
    QList<QStringList> m_cells;
    QList<QStringList> m_loadedCells;
    std::shared_ptr<TkvLangTextLog> m_log;
};

} // namespace kv
