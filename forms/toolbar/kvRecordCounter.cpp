/*
 * Shows the position in a list and its record count on two labels. SetView, SetTree and SetDataSet
 * go through Serve, which keeps one source at a time and ties its changes to Update, where both
 * labels are recomputed. A click on the count label runs CountRecords: for a dataset not fully
 * loaded it runs a counting statement, stores the result together with the statement it belongs to
 * and calls Update, which uses the stored number until that statement changes or the rows are all
 * loaded.
 */
#include "forms/toolbar/kvRecordCounter.h"

#include "platform/data/DataSetModel.h"

#include "controls/grid/kvGridTableView.h"
#include "controls/tree/kvTreeList.h"
#include "core/interfaces/kvDataInterfaces.h"
#include "core/util/kvTypes.h"
#include "core/util/kvWaitCursor.h"
#include "data/sql/kvSelectParser.h"
#include "platform/data/DataSet.h"

#include <memory>
#include <QEvent>
#include <QMouseEvent>

namespace kv {

// 42 gives 000042, while 1234567 keeps its seven digits.
void CounterText(qint64 AValue, bool APosition, QString& AText, QString& AHint) {
    Q_UNUSED(APosition);
    // Six digits at least; a longer number is shown whole (a cut one reads as another number).
    AText = QString::number(AValue).rightJustified(6, QLatin1Char('0'));
    AHint.clear();
}

// Wraps the statement as a derived table: SELECT TOP 100 ID FROM Orders WHERE Paid = 0 becomes
// SELECT COUNT(*) FROM (SELECT ID FROM Orders WHERE Paid = 0) X. Without TOP the count goes beyond
// the row limit; the head and tail stay outside the parentheses.
QString CountStatement(const QString& AFinalSQL) {
    TkvSelectParser P(AFinalSQL);
    return P.GetHead() + QStringLiteral("SELECT COUNT(*) FROM (") + P.GetSelectWithoutTop() + P.GetFrom() +
           P.GetWhere() + P.GetGroupBy() + QStringLiteral(") X") + P.GetTail();
}

// Tells the counter of every change of a drawn dataset; forgets a dataset that goes away.
class TkvRecordCounter::DataSetWatch : public kvdata::DataLink {
public:
    DataSetWatch(TkvRecordCounter* ACounter, kvdata::DataSet* ADataSet)
        : m_counter(ACounter), m_ds(ADataSet) {
        m_ds->addLink(this);
    }
    ~DataSetWatch() override {
        if (m_ds) m_ds->removeLink(this);
    }
    kvdata::DataSet* DataSet() const { return m_ds; }
    void dataEvent(kvdata::DataSet&, const kvdata::DataEvent& AEvent) override {
        using Kind = kvdata::DataEvent::Kind;
        switch (AEvent.kind) {
        case Kind::StateChange:
        case Kind::DataSetChange:
        case Kind::Scroll:
        case Kind::RowsFetched:
        case Kind::RowInserted:
        case Kind::RowRemoved:
            m_counter->Update();
            break;
        default:
            break;
        }
    }
    void dataSetDestroyed(kvdata::DataSet&) override {
        // Cleared before Update runs, so the counter no longer reads the dying dataset and the
        // destructor does not unlink from it.
        m_ds = nullptr;
        m_counter->Update();
    }

private:
    TkvRecordCounter* m_counter;
    kvdata::DataSet* m_ds;
};

TkvRecordCounter::TkvRecordCounter(QWidget* AParent)
    : QObject(AParent), m_position(new QLabel(AParent)), m_count(new QLabel(AParent)) {
    m_position->setObjectName(QStringLiteral("lblRecordPosition"));
    m_count->setObjectName(QStringLiteral("lblRecordCount"));
    // A QLabel has no signal for a plain click; eventFilter picks it up.
    m_count->installEventFilter(this);
    Update();
}

TkvRecordCounter::~TkvRecordCounter() = default;

void TkvRecordCounter::SetView(TkvCustomGridTableView* AView) {
    Serve(AView, nullptr, nullptr);
}

void TkvRecordCounter::SetTree(TkvTreeList* ATree) {
    Serve(nullptr, ATree, nullptr);
}

void TkvRecordCounter::SetDataSet(kvdata::DataSet* ADataSet) {
    Serve(nullptr, nullptr, ADataSet);
}

kvdata::DataSet* TkvRecordCounter::CountedDataSet() const {
    if (m_view) return m_view->dataSet();
    return m_dataSetWatch ? m_dataSetWatch->DataSet() : nullptr;
}

void TkvRecordCounter::WatchDataSet(kvdata::DataSet* ADataSet) {
    if (m_dataSetWatch && m_dataSetWatch->DataSet() == ADataSet) return;
    m_dataSetWatch.reset();
    if (ADataSet) m_dataSetWatch = std::make_unique<DataSetWatch>(this, ADataSet);
}

void TkvRecordCounter::Serve(TkvCustomGridTableView* AView, TkvTreeList* ATree, kvdata::DataSet* ADataSet) {
    const kvdata::DataSet* watched = m_dataSetWatch ? m_dataSetWatch->DataSet() : nullptr;
    // Serving the same source again returns early and keeps a count already made.
    if (m_view == AView && m_tree == ATree && watched == ADataSet) return;
    WatchDataSet(ADataSet);
    for (QObject* old : {static_cast<QObject*>(m_view.data()), static_cast<QObject*>(m_tree.data())})
        if (old) disconnect(old, nullptr, this, nullptr);
    m_view = AView;
    m_tree = ATree;
    // A count made for the earlier source says nothing about the new one.
    m_counted = false;
    const auto update = [this] { Update(); };
    if (m_view) {
        Watch(m_view->model());
        connect(m_view, &kvgrid::RecordView::focusedRowChanged, this, update);
    } else if (m_tree) {
        Watch(m_tree->model());
        connect(m_tree, &TkvTreeList::FocusedNodeChanged, this, update);
        connect(m_tree, &QTreeView::expanded, this, update);
        connect(m_tree, &QTreeView::collapsed, this, update);
    } else {
        Watch(nullptr);
    }
    Update();
}

void TkvRecordCounter::Watch(QAbstractItemModel* AModel) {
    if (m_model) disconnect(m_model, nullptr, this, nullptr);
    m_model = AModel;
    if (!AModel) return;
    // Opening, requerying, adding and deleting rows change the count without moving the focus.
    const auto update = [this] { Update(); };
    connect(AModel, &QAbstractItemModel::modelReset, this, update);
    connect(AModel, &QAbstractItemModel::rowsInserted, this, update);
    connect(AModel, &QAbstractItemModel::rowsRemoved, this, update);
    connect(AModel, &QAbstractItemModel::layoutChanged, this, update);
}

namespace {

// The nodes a user can see below AParent (expanded parents only), and the place of AFocused
// among them (0 when it is not seen).
void CountVisible(const TkvTreeList* ATree, const kvgrid::TreeNode* AParent, const kvgrid::TreeNode* AFocused,
                  qint64& ACount, qint64& APosition) {
    // Walks depth first, in display order. With A expanded over A1 and A2, followed by B, the
    // count is 4 and B has position 4; with A collapsed they are 2 and 2, and a focused A1 leaves
    // the position at 0.
    for (int i = 0; i < AParent->childCount(); ++i) {
        const kvgrid::TreeNode* node = AParent->child(i);
        ++ACount;
        if (node == AFocused) APosition = ACount;
        if (ATree->isExpanded(node)) CountVisible(ATree, node, AFocused, ACount, APosition);
    }
}

} // namespace

void TkvRecordCounter::Update() {
    m_partial = false;
    qint64 position = 0, count = 0;
    kvdata::DataSet* ds = CountedDataSet();
    if (m_tree) {
        CountVisible(m_tree, m_tree->nodes()->root(), m_tree->focusedNode(), count, position);
        m_counted = false;
    } else if (ds && ds->isActive()) {
        IkvDS* dsx = AsDS(ds, true);
        IkvDEO* deo = AsDEO(ds, true);
        // A count belongs to the statement it counted: a new filter or order needs a new one.
        if (m_counted && dsx && dsx->GetFinalSQL() != m_countedSQL) m_counted = false;
        // In grid mode, and without a view, the dataset's own record number is the position;
        // otherwise the zero-based focused row is raised by one, so row 0 reads as 1.
        position = !m_view || m_view->isGridMode() ? ds->recNo() : m_view->focusedRow() + 1;
        m_partial = deo ? !deo->IsFullyLoaded() : !ds->isFullyLoaded();
        // The counted number stands in only while rows are missing: with 200 of 5000 fetched it
        // shows 5000, and once all are loaded the dataset's own count takes over.
        count = m_counted && m_partial ? m_countedValue : ds->recordCount();
    } else {
        m_counted = false;
    }
    QString text, hint;
    CounterText(position, true, text, hint);
    m_position->setText(text);
    m_position->setToolTip(hint);
    QFont font = m_count->font();
    font.setUnderline(IsLink());
    m_count->setFont(font);
    m_count->setCursor(IsLink() ? Qt::PointingHandCursor : Qt::ArrowCursor);
    m_count->setEnabled(!IsLink());
    // Both flags are needed, since m_failed may remain from a count that no longer applies.
    // Returning here also leaves the label's hint alone.
    if (m_counted && m_failed) {
        m_count->setText(QStringLiteral("?????"));
        return;
    }
    CounterText(count, false, text, hint);
    m_count->setText(text);
    m_count->setToolTip(hint);
}

void TkvRecordCounter::CountRecords() {
    kvdata::DataSet* ds = CountedDataSet();
    IkvDS* dsx = ds ? AsDS(ds, true) : nullptr;
    IkvDEO* deo = ds ? AsDEO(ds, true) : nullptr;
    if (dsx && deo && !m_counted && !deo->IsFullyLoaded()) {
        TkvWaitCursor hourglass;
        // Kept with the count so that Update can see when the dataset's statement has changed.
        m_countedSQL = dsx->GetFinalSQL();
        m_failed = false;
        m_countedValue = 0;
        try {
            // A separate dataset runs the count, so the rows and position of the one on screen are
            // not disturbed.
            std::unique_ptr<kvdata::DataSet> counter(
                deo->GetFactory()->CreateDataSet(QString(), false, true));
            IkvDS* c = AsDS(counter.get());
            if (TkvStatementList* list = dsx->GetStatementList()) *c->GetStatementList() = *list;
            QVariant value;
            m_failed = !c->QueryVariant(CountStatement(m_countedSQL), value);
            if (!m_failed) m_countedValue = value.isNull() ? 0 : value.toLongLong();
        } catch (const std::exception& e) {
            m_failed = true;
            m_count->setToolTip(QString::fromUtf8(e.what()));
        }
        // Set after a failure too, so further clicks do not repeat the query until Update or Serve
        // clears the flag.
        m_counted = true;
    }
    Update();
    if (m_failed && m_counted) m_count->setToolTip(QStringLiteral("The records could not be counted."));
}

bool TkvRecordCounter::eventFilter(QObject* AWatched, QEvent* AEvent) {
    if (AWatched == m_count && AEvent->type() == QEvent::MouseButtonRelease &&
        static_cast<QMouseEvent*>(AEvent)->button() == Qt::LeftButton)
        CountRecords();
    // The click is not consumed here; the base class decides, and the label still handles the
    // event itself.
    return QObject::eventFilter(AWatched, AEvent);
}

} // namespace kv
