/*
 * Shows the result of a statement as a list with a hidden key column and reports the key of the
 * row picked. LoadRecords fills the grid, a double click or the OK button closes the dialog
 * through accept, and GetSelectedKey reads the key back from the grid itself, so no second list
 * has to be kept in step with the rows.
 */
#include "forms/records/kvRecordList.h"

#include "data/dataset/kvDataSet.h"
#include "platform/data/DataSet.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace kv {

TfrmRecordList::TfrmRecordList(QWidget* AParent) : TkvModalForm(AParent) {
    setObjectName(QStringLiteral("frmRecordList"));
    setWindowTitle(tr("Record List"));
    setStyleSheet(QStringLiteral("QDialog { background: white; }"));
    TableView = new QTableWidget(0, 3);
    TableView->setObjectName(QStringLiteral("TableView"));
    TableView->setHorizontalHeaderLabels({QStringLiteral("ID"), tr("Code"), tr("Name")});
    TableView->setColumnHidden(0, true);
    TableView->setColumnWidth(1, 110);
    TableView->setColumnWidth(2, 212);
    TableView->setEditTriggers(QAbstractItemView::NoEditTriggers);
    TableView->setSelectionBehavior(QAbstractItemView::SelectRows);
    TableView->setSelectionMode(QAbstractItemView::SingleSelection);
    TableView->verticalHeader()->hide();
    connect(TableView, &QTableWidget::cellDoubleClicked, this, &TfrmRecordList::accept);

    auto* btnOK = new QPushButton(tr("OK"));
    btnOK->setObjectName(QStringLiteral("btnOK"));
    auto* btnCancel = new QPushButton(tr("Cancel"));
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    connect(btnOK, &QPushButton::clicked, this, &TfrmRecordList::accept);
    connect(btnCancel, &QPushButton::clicked, this, &TfrmRecordList::reject);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btnOK);
    buttons->addWidget(btnCancel);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(TableView, 1);
    layout->addLayout(buttons);
    setFixedWidth(350);
    setMinimumHeight(300);
}

void TfrmRecordList::LoadRecords(const QString& AStatement) {
    TkvDataSet data(AStatement, QString(), false, 0, QString(), true);
    kvdata::DataSet* ds = data.GetDataSet();
    ds->open();
    // Cleared only after the open has succeeded: a statement that raises an error leaves the
    // earlier rows in place, while a second successful load replaces them.
    TableView->setRowCount(0);
    // With a two-column statement columns is 2, so the third cell gets an empty text instead of a
    // read past the last field. Every cell still receives an item, which GetSelectedKey needs
    // because it dereferences the item unchecked.
    const int columns = std::min(3, ds->fieldCount());
    for (ds->first(); !ds->eof(); ds->next()) {
        const int row = TableView->rowCount();
        TableView->insertRow(row);
        for (int c = 0; c < 3; ++c)
            TableView->setItem(
                row, c, new QTableWidgetItem(c < columns ? ds->fields().at(c)->asString() : QString()));
    }
    // Column 1 is named because column 0 is hidden.
    if (TableView->rowCount() > 0) TableView->setCurrentCell(0, 1);
    ds->close();
}

int TfrmRecordList::GetRecordCount() const {
    return TableView->rowCount();
}

QString TfrmRecordList::GetSelectedKey() const {
    const int rows = TableView->rowCount();
    if (rows == 0) return QString();
    // With no current row currentRow() is -1, which would give no item, so row 0 stands in.
    const int row = rows == 1 || TableView->currentRow() < 0 ? 0 : TableView->currentRow();
    return TableView->item(row, 0)->text();
}

} // namespace kv
