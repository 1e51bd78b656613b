#pragma once
// The series editor of a chart control: the series list (add, delete, move), the selected
// series' title, value field, label field, kind and visibility, and the chart's own settings
// (horizontal bars, title, legend). Like the grid configuration dialog it writes every edit
// into the live chart at once; "Close" ends it.
#include <QDialog>
#include <QPointer>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QListWidget;
class QPushButton;

namespace kv {

class TkvDBChart;

class TfrmChartSeriesEditor : public QDialog {
    Q_OBJECT
public:
    explicit TfrmChartSeriesEditor(TkvDBChart* AChart, QWidget* AParent = nullptr);

    QListWidget* SeriesList() const { return m_list; }

private:
    void FillList(int ACurrent);
    void LoadSeries();
    void WriteSeries();
    void AddSeries();
    void DeleteSeries();
    void MoveSeries(int ADelta);

    QPointer<TkvDBChart> m_chart;
    QListWidget* m_list;
    QLineEdit* m_title;
    QComboBox* m_valueField;
    QComboBox* m_labelField;
    QComboBox* m_kind;
    QCheckBox* m_visible;
    QPushButton* m_delete;
    QPushButton* m_up;
    QPushButton* m_down;
    bool m_loading = false;
};

// Shows the series editor on AChart modally.
void ShowChartSeriesEditor(TkvDBChart* AChart, QWidget* AParent);

} // namespace kv
