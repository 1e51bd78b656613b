// The configuration dialog's pages of a chart view: "Series" (one row per series) and "Chart
// Options" (groups of rows, each headed by a caption-only row). Diagram rows act on the bar
// diagram when it is active, else on the column diagram.
#include "controls/base/kvPropertyPath.h"
#include "controls/chart/kvGridChartView.h"
#include "controls/grid/kvGridConfig.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QSpinBox>
#include <QTableWidget>
#include <QTabWidget>

namespace kv {

namespace {

// Tells LoadChartOptions which widget a row gets. ceHeading is a bold label without an editor, and
// ceList is a combo box whose index is read and written as the property's integer value.
enum ChartEditor { ceHeading, ceCheck, ceList, ceText, ceSpin };
// Picks the object that a row's property path starts from. Heading rows use ctNone because they
// read and write nothing.
enum ChartTarget { ctNone, ctDiagram, ctView };

// In this and the following lists a text's position is the value stored: picking "Desc" writes 2,
// and a stored 1 shows "Asc". Reordering or inserting a text changes what existing values mean, so
// the order has to follow the property's own numbering.
const QStringList kSortTexts = {QString(), QStringLiteral("Asc"), QStringLiteral("Desc")};
const QStringList kAlignTexts = {QStringLiteral("Center"), QStringLiteral("Default"), QStringLiteral("End"),
                                 QStringLiteral("Start")};
const QStringList kTickTexts = {QStringLiteral("Cross"), QStringLiteral("Inside"), QStringLiteral("None"),
                                QStringLiteral("Outside")};
const QStringList kBorderTexts = {QStringLiteral("Default"), QStringLiteral("None"),
                                  QStringLiteral("Single")};
const QStringList kOrientTexts = {QStringLiteral("Default"), QStringLiteral("Horizontal"),
                                  QStringLiteral("Vertical")};
// Shared by both legends and the chart title, so a change here affects all three Position rows.
const QStringList kPositionTexts = {QStringLiteral("Bottom"), QStringLiteral("Default"),
                                    QStringLiteral("Left"),   QStringLiteral("None"),
                                    QStringLiteral("Right"),  QStringLiteral("Top")};
const QStringList kCaptionTexts = {QStringLiteral("Center"), QStringLiteral("InsideBase"),
                                   QStringLiteral("InsideEnd"), QStringLiteral("None"),
                                   QStringLiteral("OutsideEnd")};

// One line of the "Chart Options" page, as data: adding a row to the table is enough to add an
// editor to the page.
struct ChartRow {
    // Holds a TkvGridConfigChartOption as an int, cast back when the row is tested. A heading
    // carries the same option as the rows below it, so a group appears or disappears as a whole.
    int Option;
    // Becomes the widget's object name, while Caption is the text the user sees. Captions repeat
    // between groups ("Alignment", "Border"), but names do not.
    const char* Name;
    const char* Caption;
    ChartTarget Target;
    // Dotted property path from the target, such as "AxisCategory.Title.Alignment"; empty for
    // headings.
    const char* Path;
    ChartEditor Editor;
    // Must be set on each ceList row, where it is dereferenced without a test; rows with other
    // editors leave it null.
    const QStringList* Texts = nullptr;
};

// The rows in page order; each group starts with its heading.
const ChartRow kChartRows[] = {
    {gcotCategory, "ChartCategories", "Categories", ctNone, "", ceHeading},
    {gcotCategory, "ChartCatSort", "Sort Order", ctView, "Categories.SortOrder", ceList, &kSortTexts},
    {gcotDiagramAxisCategory, "ChartDiagAxisCat", "Diagram Axis Category", ctNone, "", ceHeading},
    {gcotDiagramAxisCategory, "ChartCatCatReverse", "Categories in reverse order", ctDiagram,
     "AxisCategory.CategoriesInReverseOrder", ceCheck},
    {gcotDiagramAxisCategory, "ChartCatGridLines", "Grid lines", ctDiagram, "AxisCategory.GridLines",
     ceCheck},
    {gcotDiagramAxisCategory, "ChartCatTickKind", "Tick mark kind", ctDiagram, "AxisCategory.TickMarkKind",
     ceList, &kTickTexts},
    {gcotDiagramAxisCategory, "ChartCatTickLab", "Tick mark labels", ctDiagram, "AxisCategory.TickMarkLabels",
     ceCheck},
    {gcotDiagramAxisCategory, "ChartCatAxisTittleAlign", "Tittle Alignment", ctDiagram,
     "AxisCategory.Title.Alignment", ceList, &kAlignTexts},
    {gcotDiagramAxisCategory, "ChartCatAxisAsMaxCategory", "Value axis as max category", ctDiagram,
     "AxisCategory.ValueAxisAtMaxCategory", ceCheck},
    {gcotDiagramAxisCategory, "ChartCatAxisBetweenCategories", "Value axis between categories", ctDiagram,
     "AxisCategory.ValueAxisBetweenCategories", ceCheck},
    {gcotDiagramAxisCategory, "ChartAxisCategoryVisible", "Axis Category Visible", ctDiagram,
     "AxisCategory.Visible", ceCheck},
    {gcotDiagramAxisValues, "ChartDiagAxisValues", "Diagram Axis Values", ctNone, "", ceHeading},
    {gcotDiagramAxisValues, "ChartAxisGridLines", "Grid lines", ctDiagram, "AxisValue.GridLines", ceCheck},
    {gcotDiagramAxisValues, "ChartAxisMarkKind", "Tick mark kind", ctDiagram, "AxisValue.TickMarkKind",
     ceList, &kTickTexts},
    {gcotDiagramAxisValues, "ChartAxisMarkLabelFormat", "Tick mark label format", ctDiagram,
     "AxisValue.TickMarkLabelFormat", ceText},
    {gcotDiagramAxisValues, "ChartAxisMarkLabels", "Tick mark labels", ctDiagram, "AxisValue.TickMarkLabels",
     ceCheck},
    {gcotDiagramAxisValues, "ChartAxisValueTittleAlign", "Tittle align", ctDiagram,
     "AxisValue.Title.Alignment", ceList, &kAlignTexts},
    {gcotDiagramAxisValues, "ChartAxisValueVisible", "Axis Values Visible", ctDiagram, "AxisValue.Visible",
     ceCheck},
    {gcotDiagramLegend, "ChartDiagLegend", "Diagram Legend", ctNone, "", ceHeading},
    {gcotDiagramLegend, "ChartDLegAlignment", "Alignment", ctDiagram, "Legend.Alignment", ceList,
     &kAlignTexts},
    {gcotDiagramLegend, "ChartDLegBorder", "Border", ctDiagram, "Legend.Border", ceList, &kBorderTexts},
    {gcotDiagramLegend, "ChartDLegKeyBorder", "Key border", ctDiagram, "Legend.KeyBorder", ceList,
     &kBorderTexts},
    {gcotDiagramLegend, "ChartDLegOrient", "Orientation", ctDiagram, "Legend.Orientation", ceList,
     &kOrientTexts},
    {gcotDiagramLegend, "ChartDLegPosition", "Position", ctDiagram, "Legend.Position", ceList,
     &kPositionTexts},
    {gcotDiagramValues, "ChartDiagramValues", "Diagram Values", ctNone, "", ceHeading},
    {gcotDiagramValues, "ChartDValBordWidth", "Border Width", ctDiagram, "Values.BorderWidth", ceSpin},
    {gcotDiagramValues, "ChartDValCapPos", "Caption position", ctDiagram, "Values.CaptionPosition", ceList,
     &kCaptionTexts},
    {gcotDiagramValues, "ChartDValVaryColours", "Vary colors by category", ctDiagram,
     "Values.VaryColorsByCategory", ceCheck},
    {gcotLegend, "ChartChartLegend", "Chart Legend", ctNone, "", ceHeading},
    {gcotLegend, "ChartLegAlignment", "Alignment", ctView, "Legend.Alignment", ceList, &kAlignTexts},
    {gcotLegend, "ChartLegBorder", "Border", ctView, "Legend.Border", ceList, &kBorderTexts},
    {gcotLegend, "ChartLegKeyBorder", "Key border", ctView, "Legend.KeyBorder", ceList, &kBorderTexts},
    {gcotLegend, "ChartLegOrient", "Orientation", ctView, "Legend.Orientation", ceList, &kOrientTexts},
    {gcotLegend, "ChartLegPosition", "Position", ctView, "Legend.Position", ceList, &kPositionTexts},
    {gcotTittle, "ChartChartTittle", "Chart Tittle", ctNone, "", ceHeading},
    {gcotTittle, "ChartTitAlign", "Alignment", ctView, "Title.Alignment", ceList, &kAlignTexts},
    {gcotTittle, "ChartTitPosition", "Position", ctView, "Title.Position", ceList, &kPositionTexts},
};

// Builds a combo box showing ACurrent, clamped to the list: with three texts a stored 7 shows the
// last one, index 2. Clamping changes only the display, because callers write on a user's choice
// alone. ATexts must not be empty. The box has no parent until the caller puts it in a table or
// form, which then owns it.
QComboBox* TextList(const QStringList& ATexts, int ACurrent) {
    auto* combo = new QComboBox;
    combo->addItems(ATexts);
    combo->setCurrentIndex(qBound(0, ACurrent, int(ATexts.size()) - 1));
    return combo;
}

} // namespace

// Stores the options and updates the tab's visibility only; the rows and columns follow when
// LoadSeries next runs.
void TfrmGridConfigForm::SetSeriesOptions(TkvGridConfigSeriesOptions AOptions) {
    m_series = AOptions;
    m_pages->setTabVisible(pgSeries, IsChart() && !AOptions.IsEmpty());
}

void TfrmGridConfigForm::SetChartOptions(TkvGridConfigChartOptions AOptions) {
    m_chart = AOptions;
    m_pages->setTabVisible(pgChart, IsChart() && !AOptions.IsEmpty());
}

// Rebuilds the table from nothing on each call. This destroys the cell editors, so it must not run
// inside one of their signals; the handlers below call Edited() instead, which postpones the
// refill.
void TfrmGridConfigForm::LoadSeries() {
    // Null when there is no view or it is of another class; the table is then left empty and its
    // tab hidden.
    auto* chart = qobject_cast<TkvGridDBChartView*>(m_view.data());
    const bool shown = chart && !m_series.IsEmpty();
    m_pages->setTabVisible(pgSeries, shown);
    // Read before the rows are removed, since removing them loses the current row.
    const int current = m_seriesView->currentRow();
    m_seriesView->clear();
    m_seriesView->setRowCount(0);
    if (!shown) return;
    const QString captions[] = {QStringLiteral("Index"), QStringLiteral("Serie"), QStringLiteral("Sort"),
                                QStringLiteral("Value Caption Format"), QStringLiteral("Visible")};
    // Parallel to captions, one entry per column. The index column is filled but stays hidden, and
    // the series name shows whatever the options are.
    const bool columnShown[] = {false, true, m_series.Has(gcosSort), m_series.Has(gcosValCapFormat),
                                m_series.Has(gcosVisible)};
    m_seriesView->setColumnCount(5);
    for (int c = 0; c < 5; ++c) {
        m_seriesView->setHorizontalHeaderItem(c, new QTableWidgetItem(captions[c]));
        m_seriesView->setColumnHidden(c, !columnShown[c]);
    }
    m_seriesView->setRowCount(chart->SeriesCount());
    for (int i = 0; i < chart->SeriesCount(); ++i) {
        // The handlers capture this guarded pointer, so an editor that outlives its series does
        // nothing.
        QPointer<TkvGridDBChartSeries> series = chart->Series(i);
        m_seriesView->setItem(i, 0, new QTableWidgetItem(QString::number(i)));
        // The caption is shown, never edited here (it names the series' field).
        auto* caption = new QTableWidgetItem(series->DisplayText);
        caption->setFlags(caption->flags() & ~Qt::ItemIsEditable);
        m_seriesView->setItem(i, 1, caption);
        auto* sort = TextList(kSortTexts, series->SortOrder);
        // The activated signal comes only from a user's choice, not from setting the index in
        // code.
        connect(sort, &QComboBox::activated, this, [this, series](int AIndex) {
            if (!m_ready || !series) return;
            // Written by property name through Qt's meta-object system. The name must match a
            // declared property: setProperty would otherwise create a dynamic one and leave the
            // series' field unchanged.
            series->setProperty("SortOrder", AIndex);
            Edited();
        });
        m_seriesView->setCellWidget(i, 2, sort);
        auto* format = new QLineEdit(series->ValueCaptionFormat);
        connect(format, &QLineEdit::editingFinished, this, [this, series, format] {
            // editingFinished also fires when the field merely loses focus, so an unchanged text
            // is dropped here, avoiding a needless write and refill.
            if (!m_ready || !series || series->ValueCaptionFormat == format->text()) return;
            series->setProperty("ValueCaptionFormat", format->text());
            Edited();
        });
        m_seriesView->setCellWidget(i, 3, format);
        auto* visible = new QCheckBox;
        // Set before the signal is connected, because toggled also fires for changes made in code.
        visible->setChecked(series->Visible);
        connect(visible, &QCheckBox::toggled, this, [this, series](bool AOn) {
            if (!m_ready || !series) return;
            series->setProperty("Visible", AOn);
            Edited();
        });
        m_seriesView->setCellWidget(i, 4, visible);
    }
    // Restores the selection, clamped to the new rows: row 4 becomes row 2 when three series
    // remain, and -1 (no row before) becomes 0. Column 1 is used because column 0 is hidden. With
    // no series the upper bound would be -1, hence the test.
    if (chart->SeriesCount() > 0)
        m_seriesView->setCurrentCell(qBound(0, current, chart->SeriesCount() - 1), 1);
    m_seriesView->resizeColumnsToContents();
}

// Builds the form by walking kChartRows, binding each editor to one property path on one object.
// Like LoadSeries it destroys the old editors, so edits reach it only through the postponed
// refill.
void TfrmGridConfigForm::LoadChartOptions() {
    // removeRow deletes the row's widgets too, and the remaining rows move up, so row 0 is always
    // the next to go.
    while (m_chartForm->rowCount() > 0)
        m_chartForm->removeRow(0);
    QPointer<TkvGridDBChartView> chart = qobject_cast<TkvGridDBChartView*>(m_view.data());
    const bool shown = chart && !m_chart.IsEmpty();
    m_pages->setTabVisible(pgChart, shown);
    if (!shown) return;
    for (const ChartRow& row : kChartRows) {
        if (!m_chart.Has(TkvGridConfigChartOption(row.Option))) continue;
        if (row.Editor == ceHeading) {
            auto* heading = new QLabel(QLatin1String(row.Caption));
            heading->setObjectName(QLatin1String(row.Name));
            QFont bold = heading->font();
            bold.setBold(true);
            heading->setFont(bold);
            m_chartForm->addRow(heading);
            continue;
        }
        // The diagram is chosen once, at load. Editors keep writing to that same object until the
        // page is filled again, even if another diagram becomes active.
        QPointer<QObject> target = row.Target == ctDiagram ? static_cast<QObject*>(chart->ActiveDiagram())
                                                           : static_cast<QObject*>(chart.data());
        const QString path = QLatin1String(row.Path);
        const QVariant value = ReadPropertyPath(target, path);
        // Shared by all the editors below. Each handler takes its own copy, because this local
        // ends with the loop pass while the widgets live on.
        auto write = [this, target, path](const QVariant& AValue) {
            if (!m_ready || !target) return;
            WritePropertyPath(target, path, AValue);
            Edited();
        };
        QWidget* editor = nullptr;
        switch (row.Editor) {
        case ceCheck: {
            auto* check = new QCheckBox;
            check->setChecked(value.toBool());
            connect(check, &QCheckBox::toggled, this, [write](bool AOn) { write(AOn); });
            editor = check;
            break;
        }
        case ceList: {
            auto* list = TextList(*row.Texts, value.toInt());
            connect(list, &QComboBox::activated, this, [write](int AIndex) { write(AIndex); });
            editor = list;
            break;
        }
        case ceText: {
            auto* text = new QLineEdit(value.toString());
            connect(text, &QLineEdit::editingFinished, this, [write, text, value] {
                // Compares with the value read at load, so leaving the field untouched writes
                // nothing.
                if (text->text() != value.toString()) write(text->text());
            });
            editor = text;
            break;
        }
        case ceSpin: {
            auto* spin = new QSpinBox;
            // Must come before setValue, which clamps to the current range: under the default
            // maximum of 99 a stored 100 would show as 99.
            spin->setRange(0, 100);
            spin->setValue(value.toInt());
            connect(spin, &QSpinBox::editingFinished, this, [write, spin, value] {
                if (spin->value() != value.toInt()) write(spin->value());
            });
            editor = spin;
            break;
        }
        // Not reached, as headings continue above; editor is therefore set by the time it is used
        // below.
        case ceHeading:
            break;
        }
        editor->setObjectName(QLatin1String(row.Name));
        m_chartForm->addRow(QLatin1String(row.Caption), editor);
    }
}

} // namespace kv
