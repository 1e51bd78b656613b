// An incrementally loaded root ("/*INCLOAD*/"): the list reads a portion of rows and one more,
// and reads the next portion when the user reaches that extra row. Search by typing goes on
// through further portions until the list has grown to its ask point; there the user is offered
// a filter instead, since searching on would read the whole table. Selecting all reads every
// row first.
#include "controls/grid/kvGridColumn.h"
#include "controls/grid/kvGridTableView.h"
#include "core/interfaces/kvCore_InterfacesSys.h"
#include "forms/dialogs/kvInputDlg.h"
#include "forms/viewer/kvViewer.h"
#include "platform/common/ScopeExit.h"
#include "platform/data/DataSet.h"

#include <QKeyEvent>

namespace kv {

namespace {

// Watches the root view's keys: select-all and typed search text.
class TkvIncrementalRootKeys : public QObject {
public:
    TkvIncrementalRootKeys(TkvViewer* AViewer) : QObject(AViewer), m_viewer(AViewer) {}

    bool eventFilter(QObject* AWatched, QEvent* AEvent) override {
        TkvGridDBTableView* view = m_viewer->RootLevel() ? m_viewer->RootLevel()->View.data() : nullptr;
        if (AWatched != view || AEvent->type() != QEvent::KeyPress) return false;
        auto* key = static_cast<QKeyEvent*>(AEvent);
        if (key->matches(QKeySequence::SelectAll)) {
            m_viewer->LoadAllRootRows(); // the view then selects what is there
            return false;
        }
        if (!view->incSearch || view->isEditing() ||
            (key->modifiers() & (Qt::ControlModifier | Qt::AltModifier)))
            return false;
        const kvgrid::GridColumn* column = view->focusedColumn();
        const QString typed = key->text();
        if (!column || !column->allowIncSearch || typed.isEmpty() || !typed.at(0).isPrint() ||
            (typed == QStringLiteral(" ") && !view->isSearching()))
            return false;
        return m_viewer->SearchRoot(view->searchText() + typed);
    }

private:
    TkvViewer* m_viewer;
};

} // namespace

TkvViewer::TkvSearchQuestion& TkvViewer::SearchQuestion() {
    static TkvSearchQuestion question = [](const QString& AMessage, QString& AText) {
        return InputMaskText(QStringLiteral("Question"), AMessage, AText, QString(), 4);
    };
    return question;
}

void TkvViewer::InstallIncrementalRoot() {
    if (!m_root->Incremental || !m_root->View) return;
    m_root->View->installEventFilter(new TkvIncrementalRootKeys(this));
}

void TkvViewer::LoadAllRootRows() {
    if (!m_root || !m_root->Incremental || !m_root->DataSet->isActive()) return;
    AsDEO(m_root->DataSet.get())->LoadMore(true);
    if (m_root->View) m_root->View->viewport()->update();
}

void TkvViewer::LoadNextRootPortion() {
    if (!m_root || !m_root->Incremental || !m_root->DataSet->isActive()) return;
    IkvDEO* deo = AsDEO(m_root->DataSet.get());
    if (!deo->IsOnLoadMoreRow()) return;
    deo->LoadMore(false);
    if (m_root->View) m_root->View->viewport()->update();
}

bool TkvViewer::SearchRoot(const QString& AText) {
    TkvGridDBTableView* view = m_root->View;
    kvdata::DataSet* ds = m_root->DataSet.get();
    IkvDEO* deo = AsDEO(ds);
    for (;;) {
        if (view->searchFor(AText)) return true;
        if (!ds->isActive() || ds->isEmpty()) return false;
        // Not among the rows read. The dataset walks to the end of its portion as a scroll
        // would, with the viewer's focus handling held meanwhile.
        const int recNo = ds->recNo();
        const int state = m_state;
        m_state = 4;
        bool more = false, atLimit = false;
        {
            kvp::ScopeExit restoreState([&] { m_state = state; });
            ds->last();
            more = deo->IsOnLoadMoreRow();
            if (more) {
                ds->prior();
                atLimit = deo->IsAtLoadLimit();
            }
            if (more && !atLimit) {
                ds->last();
                deo->LoadMore(false);
            } else {
                ds->setRecNo(recNo);
            }
        }
        if (!more) return false; // the whole list was searched: the view beeps
        if (atLimit) {
            AskSearchFilter(AText);
            return true;
        }
        view->viewport()->update();
    }
}

void TkvViewer::AskSearchFilter(const QString& AText) {
    TkvGridDBTableView* view = m_root->View;
    kvdata::DataSet* ds = m_root->DataSet.get();
    QString text = AText + QLatin1Char('*');
    const QString message =
        QStringLiteral("Record was not found within first %1 records.\r\nOnly filter can be used "
                       "instead of search-by-typing.\r\nChoose Yes - to apply the filter\r\n"
                       "Choose Cancel - to cancel searching")
            .arg(ds->recordCount());
    const bool yes = SearchQuestion()(message, text);
    if (yes)
        if (auto* column = dynamic_cast<QObject*>(view->focusedColumn()))
            AsDEO(ds)->GetSQLObject()->AddPopupFilter(3, column, text);
    // The search ends once the key that asked is handled.
    QMetaObject::invokeMethod(
        this, [this, yes] { SearchQuestionAnswered(yes); }, Qt::QueuedConnection);
}

void TkvViewer::SearchQuestionAnswered(bool AFilterApplied) {
    if (!m_root || !m_root->View) return;
    m_root->View->cancelSearch();
    if (AFilterApplied) AsDS(m_root->DataSet.get())->Requery(true, false);
    GotoFirst();
}

} // namespace kv
