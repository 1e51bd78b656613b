/*
 * Edits a live TkvDBChart without keeping a copy of its settings, so Close has nothing to apply or
 * undo. List row i stands for chart series i; adding, deleting or moving changes the chart first,
 * then FillList rebuilds the rows and LoadSeries copies the selected series into the editors.
 * WriteSeries goes the other way, and the series' Changed signal makes the chart queue a redraw.
 * m_loading is raised while code fills the widgets, so their signals are not taken for user edits.
 */
#include "controls/chart/kvChartSeriesEditor.h"

#include "controls/chart/kvDBChart.h"
#include "platform/data/DataSet.h"
#include "platform/data/DataSource.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

namespace kv {

namespace {

QPushButton* Button(QWidget* AParent, const char* AName, const QString& AText) {
    auto* button = new QPushButton(AText, AParent);
    button->setObjectName(QLatin1String(AName));
    // QDialog makes its push buttons auto-default, so without this Enter in a title box could also
    // press one of them.
    button->setAutoDefault(false);
    return button;
}

// An index in this list is used directly as the legend's Position, both for showing and for
// writing it, so the order must match those values: choosing "Left" writes 2.
const QStringList kLegendTexts = {QStringLiteral("Bottom"), QStringLiteral("Default"), QStringLiteral("Left"),
                                  QStringLiteral("None"),   QStringLiteral("Right"),   QStringLiteral("Top")};

} // namespace

TfrmChartSeriesEditor::TfrmChartSeriesEditor(TkvDBChart* AChart, QWidget* AParent)
    : QDialog(AParent), m_chart(AChart) {
    setObjectName(QStringLiteral("frmChartSeriesEditor"));
    setWindowTitle(QStringLiteral("Chart series"));
    resize(560, 380);

    m_list = new QListWidget(this);
    m_list->setObjectName(QStringLiteral("SeriesList"));
    auto* add = Button(this, "btnAddSeries", QStringLiteral("&Add"));
    m_delete = Button(this, "btnDeleteSeries", QStringLiteral("&Delete"));
    m_up = Button(this, "btnSeriesUp", QStringLiteral("Move &up"));
    m_down = Button(this, "btnSeriesDown", QStringLiteral("Move d&own"));
    auto* listButtons = new QHBoxLayout;
    for (QPushButton* b : {add, m_delete, m_up, m_down})
        listButtons->addWidget(b);
    auto* left = new QVBoxLayout;
    left->addWidget(m_list, 1);
    left->addLayout(listButtons);

    auto* seriesBox = new QGroupBox(QStringLiteral("Series"), this);
    auto* seriesForm = new QFormLayout(seriesBox);
    m_title = new QLineEdit(seriesBox);
    m_title->setObjectName(QStringLiteral("edSeriesTitle"));
    m_valueField = new QComboBox(seriesBox);
    m_valueField->setObjectName(QStringLiteral("cbValueField"));
    m_labelField = new QComboBox(seriesBox);
    m_labelField->setObjectName(QStringLiteral("cbLabelField"));
    m_kind = new QComboBox(seriesBox);
    m_kind->setObjectName(QStringLiteral("cbSeriesKind"));
    m_kind->addItems({QStringLiteral("Bar"), QStringLiteral("Line")});
    m_visible = new QCheckBox(seriesBox);
    m_visible->setObjectName(QStringLiteral("chkSeriesVisible"));
    seriesForm->addRow(QStringLiteral("Title"), m_title);
    seriesForm->addRow(QStringLiteral("Values"), m_valueField);
    seriesForm->addRow(QStringLiteral("Labels"), m_labelField);
    seriesForm->addRow(QStringLiteral("Kind"), m_kind);
    seriesForm->addRow(QStringLiteral("Visible"), m_visible);
    const kvdata::DataSet* data = AChart && AChart->DataSource() ? AChart->DataSource()->dataSet() : nullptr;
    // The blank entry 0 stands for no label field.
    m_labelField->addItem(QString());
    if (data)
        for (const kvdata::Field* field : data->fields()) {
            m_valueField->addItem(field->fieldName());
            m_labelField->addItem(field->fieldName());
        }

    auto* chartBox = new QGroupBox(QStringLiteral("Chart"), this);
    auto* chartForm = new QFormLayout(chartBox);
    auto* horizontal = new QCheckBox(chartBox);
    horizontal->setObjectName(QStringLiteral("chkHorizontal"));
    auto* title = new QLineEdit(chartBox);
    title->setObjectName(QStringLiteral("edChartTitle"));
    auto* legend = new QComboBox(chartBox);
    legend->setObjectName(QStringLiteral("cbLegendPosition"));
    legend->addItems(kLegendTexts);
    chartForm->addRow(QStringLiteral("Horizontal bars"), horizontal);
    chartForm->addRow(QStringLiteral("Title"), title);
    chartForm->addRow(QStringLiteral("Legend"), legend);
    // Done before the connections below, so showing the current values writes nothing back to the
    // chart.
    if (AChart) {
        horizontal->setChecked(AChart->Horizontal());
        title->setText(AChart->Title()->Text);
        legend->setCurrentIndex(AChart->Legend()->Position);
    }
    connect(horizontal, &QCheckBox::toggled, this, [this](bool AOn) {
        // The QPointer turns null if the chart is destroyed while the dialog is open.
        if (m_chart) m_chart->SetHorizontal(AOn);
    });
    // editingFinished comes on Enter or loss of focus, so the chart is not updated for each
    // keystroke.
    connect(title, &QLineEdit::editingFinished, this, [this, title] {
        if (m_chart) m_chart->Title()->setProperty("Text", title->text());
    });
    connect(legend, &QComboBox::activated, this, [this](int AIndex) {
        if (m_chart) m_chart->Legend()->setProperty("Position", AIndex);
    });

    auto* right = new QVBoxLayout;
    right->addWidget(seriesBox);
    right->addWidget(chartBox);
    right->addStretch();
    auto* close = Button(this, "btnClose", QStringLiteral("&Close"));
    auto* columns = new QHBoxLayout;
    columns->addLayout(left, 1);
    columns->addLayout(right, 1);
    auto* bottom = new QHBoxLayout;
    bottom->addStretch();
    bottom->addWidget(close);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(columns, 1);
    layout->addLayout(bottom);

    connect(add, &QPushButton::clicked, this, &TfrmChartSeriesEditor::AddSeries);
    connect(m_delete, &QPushButton::clicked, this, &TfrmChartSeriesEditor::DeleteSeries);
    connect(m_up, &QPushButton::clicked, this, [this] { MoveSeries(-1); });
    connect(m_down, &QPushButton::clicked, this, [this] { MoveSeries(1); });
    connect(close, &QPushButton::clicked, this, &QDialog::accept);
    connect(m_list, &QListWidget::currentRowChanged, this, &TfrmChartSeriesEditor::LoadSeries);
    connect(m_title, &QLineEdit::editingFinished, this, &TfrmChartSeriesEditor::WriteSeries);
    for (QComboBox* combo : {m_valueField, m_labelField, m_kind})
        connect(combo, &QComboBox::activated, this, &TfrmChartSeriesEditor::WriteSeries);
    // Unlike activated above, toggled also fires when code calls setChecked, so WriteSeries has to
    // test m_loading.
    connect(m_visible, &QCheckBox::toggled, this, &TfrmChartSeriesEditor::WriteSeries);
    FillList(0);
}

// Selects ACurrent, or the last row if it lies past the end; for an empty list qMin(0, -1) gives
// -1, no selection.
void TfrmChartSeriesEditor::FillList(int ACurrent) {
    // Clearing the list can change the current row; with the flag up, the LoadSeries call this
    // causes finds no series and only disables the editors.
    m_loading = true;
    m_list->clear();
    for (int i = 0; m_chart && i < m_chart->SeriesCount(); ++i) {
        const TkvDBChartSeries* series = m_chart->Series(i);
        m_list->addItem(series->Title.isEmpty() ? series->ValueField : series->Title);
    }
    m_loading = false;
    m_list->setCurrentRow(qMin(ACurrent, m_list->count() - 1));
    // setCurrentRow signals only a change, so an empty list that stays at -1 needs this call to
    // disable the editors.
    LoadSeries();
}

void TfrmChartSeriesEditor::LoadSeries() {
    const int row = m_list->currentRow();
    // Series() gives null for a row out of range, including the -1 of no selection.
    TkvDBChartSeries* series = m_chart && !m_loading ? m_chart->Series(row) : nullptr;
    for (QWidget* w :
         std::initializer_list<QWidget*>{m_title, m_valueField, m_labelField, m_kind, m_visible, m_delete})
        w->setEnabled(series != nullptr);
    m_up->setEnabled(series && row > 0);
    m_down->setEnabled(series && row < m_list->count() - 1);
    // During FillList this return also keeps m_loading raised; only a load that raised the flag
    // itself reaches the reset below.
    if (!series) return;
    m_loading = true;
    m_title->setText(series->Title);
    // The match ignores case. A field missing from the list gives -1, which shows no choice and
    // makes WriteSeries keep the stored name.
    m_valueField->setCurrentIndex(m_valueField->findText(series->ValueField, Qt::MatchFixedString));
    m_labelField->setCurrentIndex(qMax(0, m_labelField->findText(series->LabelField, Qt::MatchFixedString)));
    m_kind->setCurrentIndex(series->Line ? 1 : 0);
    m_visible->setChecked(series->Visible);
    m_loading = false;
}

void TfrmChartSeriesEditor::WriteSeries() {
    if (m_loading || !m_chart) return;
    const int row = m_list->currentRow();
    TkvDBChartSeries* series = m_chart->Series(row);
    if (!series) return;
    series->Title = m_title->text();
    if (m_valueField->currentIndex() >= 0) series->ValueField = m_valueField->currentText();
    series->LabelField = m_labelField->currentText();
    series->Line = m_kind->currentIndex() == 1;
    series->Visible = m_visible->isChecked();
    // Assigning the members directly emits nothing, so one signal after the last assignment
    // announces the whole edit.
    emit series->Changed();
    m_list->item(row)->setText(series->Title.isEmpty() ? series->ValueField : series->Title);
}

// The chart queues a redraw as soon as the series exists, but it runs from the event loop, after
// the fields below are set.
void TfrmChartSeriesEditor::AddSeries() {
    if (!m_chart) return;
    TkvDBChartSeries* series = m_chart->AddSeries();
    // A new series reads the first numeric field, labelled by the first text field.
    const kvdata::DataSet* data = m_chart->DataSource() ? m_chart->DataSource()->dataSet() : nullptr;
    if (data)
        for (const kvdata::Field* field : data->fields()) {
            // Fields ID (Integer), NAME (String) and PRICE (Float) give ValueField ID and
            // LabelField NAME; fields of other types are passed over.
            const bool number = field->dataType() == kvdata::FieldType::Integer ||
                                field->dataType() == kvdata::FieldType::SmallInt ||
                                field->dataType() == kvdata::FieldType::LargeInt ||
                                field->dataType() == kvdata::FieldType::Float ||
                                field->dataType() == kvdata::FieldType::Currency ||
                                field->dataType() == kvdata::FieldType::Bcd;
            if (number && series->ValueField.isEmpty()) series->ValueField = field->fieldName();
            if (!number && series->LabelField.isEmpty() &&
                (field->dataType() == kvdata::FieldType::String ||
                 field->dataType() == kvdata::FieldType::WideString))
                series->LabelField = field->fieldName();
        }
    // The title is a copy, so choosing another value field later does not change it.
    series->Title = series->ValueField;
    emit series->Changed();
    FillList(m_chart->SeriesCount() - 1);
}

// Selects the series above the deleted one, or the new first: of three, deleting row 2 selects 1
// and deleting row 0 selects 0.
void TfrmChartSeriesEditor::DeleteSeries() {
    if (!m_chart) return;
    const int row = m_list->currentRow();
    m_chart->DeleteSeries(row);
    FillList(qMax(0, row - 1));
}

// ADelta is -1 for up and 1 for down; the chart ignores a target out of range. Order affects more
// than drawing, since the first visible series with a label field supplies the categories.
void TfrmChartSeriesEditor::MoveSeries(int ADelta) {
    if (!m_chart) return;
    const int row = m_list->currentRow();
    m_chart->MoveSeries(row, row + ADelta);
    FillList(row + ADelta);
}

void ShowChartSeriesEditor(TkvDBChart* AChart, QWidget* AParent) {
    if (!AChart) return;
    // exec() runs its own event loop, so the chart's queued redraws happen while the dialog is
    // still open.
    TfrmChartSeriesEditor editor(AChart, AParent);
    editor.exec();
}

} // namespace kv
