// The viewer's charts: a chart view level (categories from "CVCateg", the bar diagram for
// "CVType" = "DB", one series per field of "CVSeries") and the chart control of a chart root,
// which takes no data source but the root's. A double click on a bar and Enter on a chart make
// the record current and edit it as the grid does.
#include "controls/chart/kvChartSeriesEditor.h"
#include "controls/chart/kvDBChart.h"
#include "controls/chart/kvGridChartView.h"
#include "forms/gridtools/kvGridPrint.h"
#include "forms/registry/kvFormsMessages.h"
#include "forms/viewer/kvViewer.h"
#include "forms/viewer/kvViewerText.h"
#include "platform/data/DataSet.h"
#include "platform/data/DataSource.h"

#include <QKeyEvent>
#include <QLayout>

namespace kv {

namespace {

// The values of a list entry: "CVSeries=a;b;c" is split with the other entries at ";", so the
// nameless entries after it continue its list.
QStringList ListEntryValues(const QStringList& AEntries, const QString& AName) {
    QStringList values;
    bool inList = false;
    for (const QString& entry : AEntries) {
        const qsizetype eq = entry.indexOf(QLatin1Char('='));
        if (eq >= 0) {
            inList = entry.left(eq).compare(AName, Qt::CaseInsensitive) == 0;
            if (inList && !entry.mid(eq + 1).trimmed().isEmpty()) values << entry.mid(eq + 1).trimmed();
        } else if (inList && !entry.trimmed().isEmpty()) {
            values << entry.trimmed();
        }
    }
    return values;
}

// Enter on a chart edits the current record; the key goes no further.
class TkvChartKeys : public QObject {
public:
    TkvChartKeys(TkvViewer* AViewer, QObject* AParent) : QObject(AParent), m_viewer(AViewer) {}
    bool eventFilter(QObject* AWatched, QEvent* AEvent) override {
        if (AEvent->type() == QEvent::KeyPress) {
            const int key = static_cast<QKeyEvent*>(AEvent)->key();
            if ((key == Qt::Key_Return || key == Qt::Key_Enter)) {
                m_viewer->ShowEditForm();
                return true;
            }
        }
        return QObject::eventFilter(AWatched, AEvent);
    }

private:
    TkvViewer* m_viewer;
};

} // namespace

void TkvViewer::SetupChartView(TkvViewerLevel* ALevel, TkvGridDBTableView* AView) {
    auto* chart = qobject_cast<TkvGridDBChartView*>(AView);
    if (!chart) return;
    chart->Categories()->FieldName = ALevel->GetExtInfo(QStringLiteral("CVCateg")).trimmed();
    const bool bars = ALevel->GetExtInfo(QStringLiteral("CVType")).trimmed() == QStringLiteral("DB");
    chart->DiagramBar()->Active = bars;
    chart->DiagramColumn()->Active = !bars;
    for (const QString& field : ListEntryValues(ALevel->ExtInfo, QStringLiteral("CVSeries")))
        chart->CreateSeries(field);
    // The chart still opens on what it has; the fields it lacks are named once.
    const QStringList missing = chart->MissingFields();
    if (!missing.isEmpty()) {
        m_problems << QStringLiteral(
                          "Viewer row '%1': the chart names fields its statement does not return: %2.")
                          .arg(ALevel->LevelName, missing.join(QStringLiteral(", ")));
        ShowFormsMessage(m_problems.last());
    }
    connect(chart, &TkvGridDBChartView::RecordDoubleClicked, this, [this] { ShowEditForm(); });
    WatchChartCommands(chart);
}

void TkvViewer::BuildChartControl() {
    m_chart = new TkvDBChart(m_gridSheet);
    m_chart->setObjectName(QStringLiteral("crt") + m_root->LevelName);
    m_chart->setProperty("Tag", QVariant::fromValue<void*>(m_root.get()));
    m_gridSheet->layout()->addWidget(m_chart);
    // Only the root's data source is a valid source (another source, even of the root's
    // dataset, is refused).
    m_chart->OnIsValidDataSource = [this](QObject* ASource, bool& AValid) {
        AValid = ASource && ASource == m_root->DataSource.get();
    };
    m_chart->SetDataSource(m_root->DataSource.get());
    connect(m_chart, &TkvDBChart::RecordDoubleClicked, this, [this] { ShowEditForm(); });
    WatchChartCommands(m_chart);
    CreateGridPrintLink(m_chart);
}

void TkvViewer::WatchChartCommands(QWidget* AControl) {
    AControl->installEventFilter(new TkvChartKeys(this, AControl));
}

bool TkvViewer::ShowChartSeriesEditor() {
    if (!m_chart) return false;
    kv::ShowChartSeriesEditor(m_chart, this);
    return true;
}

} // namespace kv
