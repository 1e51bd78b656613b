#pragma once
// The document list of a form's tool bar: the documents of the form's master record, read by a
// stored command whose ":MasterDMSKeyValue" the form answers each time the list drops down.
// Hidden until a command is given; choosing a document opens it and clears the choice.
#include <functional>
#include <memory>
#include <QComboBox>
#include <QObject>
#include <QStringList>

class QLabel;
class QStandardItemModel;
class QTableView;

namespace kvdata {
class DataSet;
}

namespace kv {

class IkvSqlParamProvider;

// A combo that lets its owner refresh the list just before it drops down.
class TkvDocumentCombo : public QComboBox {
public:
    using QComboBox::QComboBox;
    std::function<void()> BeforeDropDown;
    void showPopup() override;
};

struct TkvDocumentHost {
    std::function<QString()> SettingsSection = [] { return QString(); };
    std::function<IkvSqlParamProvider*()> ParamProvider = [] { return nullptr; };
    std::function<void(const QVariant& ADocumentID)> OpenDocument;
};

class TkvToolBarDocuments : public QObject {
    Q_OBJECT
public:
    TkvToolBarDocuments(QWidget* AParent, TkvDocumentHost AHost);
    // Remembers the list column in the user's settings.
    ~TkvToolBarDocuments() override;

    TkvDocumentCombo* Combo() const { return m_combo; }
    QLabel* Image() const { return m_image; }
    QTableView* View() const { return m_view; }
    // Reads the list of the command (empty: nothing changes). Failures of the list are
    // swallowed; the list still shows.
    void SetCommand(const QString& ACommandID);
    // The field whose text the combo shows.
    QString ListField() const;
    // Who opens a chosen document (the documents subsystem).
    void SetOpenDocument(std::function<void(const QVariant& ADocumentID)> AOpen) {
        m_host.OpenDocument = std::move(AOpen);
    }

signals:
    void Shown();

private:
    void Fill();
    void FirstVisibleColumnLists();
    // Kept apart from the combo: the bar may free the combo before this object.
    void SetListColumn(int AColumn);

    TkvDocumentHost m_host;
    TkvDocumentCombo* m_combo;
    QLabel* m_image;
    QTableView* m_view;
    QStandardItemModel* m_model;
    std::unique_ptr<kvdata::DataSet> m_dataSet;
    QStringList m_fields;
    QString m_keyField;
    int m_listColumn = 0;
};

} // namespace kv
