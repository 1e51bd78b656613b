// A Gantt viewer: the root level's rows as events of the Gantt panel. The panel reads its events
// whenever the root opens; selecting an event moves the root to its record, Enter and a double
// click on an event edit that record.
#include "controls/base/kvImageSource.h"
#include "controls/gantt/kvGanttPanel.h"
#include "core/interfaces/kvCore_InterfacesSys.h"
#include "core/interfaces/kvFormInterfaces.h"
#include "core/util/kvTypes.h"
#include "forms/registry/kvFormsMessages.h"
#include "forms/viewer/kvViewer.h"
#include "forms/viewer/kvViewerText.h"
#include "platform/data/DataSet.h"

#include <QLayout>

namespace kv {

namespace {

// The picture of events whose record has documents: image 28 of the main window's images.
QIcon DocumentsImage() {
    try {
        IkvMainForm* main = MainFormIntf();
        const IkvImageSource* images = main ? ImageSourceOf(main->GetImageList()) : nullptr;
        return images ? images->ImageAt(28) : QIcon();
    } catch (const std::exception&) {
        return QIcon(); // a main window of another kind has no event images
    }
}

} // namespace

void TkvViewer::BuildGantt() {
    TkvViewerLevel* level = m_root.get();
    QSet<int> hidden;
    const char* const hideEntries[] = {"Gantt_HideTimeGridView", "Gantt_HideDayView", "Gantt_HideWeekView"};
    for (int view = 1; view <= 3; ++view)
        if (level->GetExtInfo(QString::fromLatin1(hideEntries[view - 1])) == QLatin1String("1"))
            hidden << view;
    TkvGanttHooks hooks;
    hooks.CreateSidePanel = [this](QWidget* AParent) { return CreateGanttSidePanel(AParent); };
    hooks.SidePanelCaption = [this] { return GetGanttSidePanelCaption(); };
    hooks.PeriodChanged = [this](const QDateTime& AStart, const QDateTime& AFinish) {
        GanttPeriodChanged(AStart, AFinish);
    };
    hooks.EventSelected = [level](const QVariant& AKey) {
        if (!level->KeyField.isEmpty() && level->DataSet->isActive())
            level->DataSet->locate(level->KeyField, AKey);
    };
    hooks.EnterPressed = [this] { ShowEditForm(); };
    hooks.EventDoubleClicked = [this, level](const QVariant& AKey) {
        if (level->KeyField.isEmpty() || !level->DataSet->isActive()) return;
        level->DataSet->locate(level->KeyField, AKey);
        EditFocusedRecord(nullptr);
    };
    hooks.Style = [](const QString& ACode) -> QObject* {
        return Forms() ? Forms()->GetStyle(ACode) : nullptr;
    };
    hooks.CenterDate = [this] { return GanttCenterDate(); };
    hooks.DocumentsImage = DocumentsImage();
    m_gantt = new TkvGanttPanel(std::move(hooks), hidden, m_gridSheet);
    m_gantt->setObjectName(QStringLiteral("ganttViewer"));
    m_gantt->setProperty("Tag", QVariant::fromValue<void*>(level));
    m_gridSheet->layout()->addWidget(m_gantt);
    // The root opened on its data while it was built, before the panel existed.
    if (level->DataSet->isActive()) GanttLevelOpened();
}

void TkvViewer::GanttLevelOpened() {
    if (!m_gantt) return;
    QString problem;
    if (!m_gantt->LoadEvents(m_root->DataSet.get(), &problem) && !m_ganttColumnsReported) {
        // Said once; the viewer goes on without events.
        m_ganttColumnsReported = true;
        m_problems << problem;
        ShowFormsMessage(problem);
    }
    const QVariant kept = m_root->KeptKey;
    m_root->KeptKey = Null();
    if (!VarIsNull(kept) && kept.isValid()) m_root->LocateKey(kept);
}

QDateTime TkvViewer::GanttCenterDate() {
    QString sql = m_root->GetExtInfo(QStringLiteral("Gantt_CenterDate"));
    if (sql.trimmed().isEmpty()) return QDateTime::currentDateTime();
    try {
        sql = m_root->ReplaceMasterMacros(sql, viewer::MasterFieldNames(sql));
        sql = Tools()->ExpandMacros(sql, this, true);
        QDateTime center;
        if (IkvDSFactory* factory = m_root->GetFactory()) {
            if (factory->QueryDateTime(sql, center) && center.isValid()) return center;
        } else {
            QVariant value;
            if (DB()->QueryVariant(sql, value) && !VarIsNull(value) && value.toDateTime().isValid())
                return value.toDateTime();
        }
    } catch (const std::exception&) {
        // A failing statement centres on now, as a missing one does.
    }
    return QDateTime::currentDateTime();
}

} // namespace kv
