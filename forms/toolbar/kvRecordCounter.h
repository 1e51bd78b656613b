#pragma once
// The record counter of a form's tool bar: the focused record's number and the number of
// records, each six digits wide. While the dataset has fetched only part of its rows the count
// is a link: a click counts the rows with one query over the dataset's final statement. A
// count that fails says so ("?????" with the error as hint) instead of showing a number.
#include "controls/grid/kvGridTableView.h"
#include "platform/data/DataSetState.h"
#include <memory>
#include <QLabel>
#include <QPointer>

namespace kvdata {
class DataSet;
}

namespace kv {

class TkvTreeList;

// The label text of a number: at least six digits, padded with zeros, never cut (the labels
// grow with it); the hint stays empty.
void CounterText(qint64 AValue, bool APosition, QString& AText, QString& AHint);

// "SELECT COUNT(*) FROM (<rows>) X" over a final statement, the head and tail kept in place.
QString CountStatement(const QString& AFinalSQL);

class TkvRecordCounter : public QObject {
    Q_OBJECT
public:
    explicit TkvRecordCounter(QWidget* AParent);
    ~TkvRecordCounter() override;

    QLabel* PositionLabel() const { return m_position; }
    QLabel* CountLabel() const { return m_count; }
    void SetView(TkvCustomGridTableView* AView);
    // An unbound tree list: its visible nodes are counted, the focused one's place among them
    // is the position.
    void SetTree(TkvTreeList* ATree);
    // A form that draws its records (a plan, a chart) instead of listing them: the dataset's
    // current record and its records are counted as a grid's would be.
    void SetDataSet(kvdata::DataSet* ADataSet);
    void Update();
    // The count query (a click on the count label when it is a link).
    void CountRecords();
    bool IsLink() const { return m_partial && !m_counted; }
    bool CountFailed() const { return m_failed; }

protected:
    bool eventFilter(QObject* AWatched, QEvent* AEvent) override;

private:
    class DataSetWatch;
    void Serve(TkvCustomGridTableView* AView, TkvTreeList* ATree, kvdata::DataSet* ADataSet);
    void Watch(QAbstractItemModel* AModel);
    void WatchDataSet(kvdata::DataSet* ADataSet);
    // The dataset counted: the grid's or the one drawn.
    kvdata::DataSet* CountedDataSet() const;

    QPointer<TkvCustomGridTableView> m_view;
    QPointer<TkvTreeList> m_tree;
    QPointer<QAbstractItemModel> m_model;
    std::unique_ptr<DataSetWatch> m_dataSetWatch;
    QLabel* m_position;
    QLabel* m_count;
    bool m_counted = false;
    bool m_partial = false;
    bool m_failed = false;
    qint64 m_countedValue = 0;
    QString m_countedSQL;
};

} // namespace kv
