#pragma once
// A read-only panel that shows who inserted and who last updated the current record of a
// dataset, and when; it follows the record as the dataset scrolls.
#include <memory>
#include <QList>
#include <QObject>
#include <QPointer>

class QLabel;
class QScrollArea;

namespace kvdata {
class DataSet;
class DataSource;
} // namespace kvdata

namespace kv {

class TkvCustomEdit;

class TkvEntityRowInfoPanel : public QObject {
    Q_OBJECT
public:
    // The four bound fields, in row order.
    static const QStringList& FieldNames();

    TkvEntityRowInfoPanel(QWidget* AParent, kvdata::DataSet* AMaster);
    ~TkvEntityRowInfoPanel() override;

    int GetHeight() const { return 106; }
    int GetWidth() const { return 375; }
    TkvCustomEdit* Editor(int ARow) const { return m_editors.value(ARow); }
    QLabel* Label(int ARow) const { return m_labels.value(ARow); }

private:
    QPointer<QWidget> m_parent;
    std::unique_ptr<kvdata::DataSource> m_source;
    bool m_hadParent = false;
    QScrollArea* m_scroll = nullptr;
    QList<QLabel*> m_labels;
    QList<TkvCustomEdit*> m_editors;
};

} // namespace kv
