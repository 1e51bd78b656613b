/*
 * A modal grid with one row per language, a fixed code beside an editable text. AddLanguage fills
 * it before the dialog is shown, and Text reads it afterwards. Both button handlers first post the
 * open cell editor, because typed text reaches the item only then.
 */
#include "forms/records/kvMultilangAdd.h"

#include "forms/records/kvGridEdit.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace kv {

TfrmMultilangAdd::TfrmMultilangAdd(QWidget* AParent) : TkvModalForm(AParent) {
    setObjectName(QStringLiteral("frmMultilangAdd"));
    grdLang = new QTableWidget(0, 2);
    grdLang->setObjectName(QStringLiteral("grdLang"));
    grdLang->horizontalHeader()->hide();
    grdLang->verticalHeader()->hide();
    grdLang->setColumnWidth(0, 50);
    grdLang->setColumnWidth(1, 275);
    grdLang->horizontalHeader()->setStretchLastSection(true);
    grdLang->setTabKeyNavigation(true);
    // Cells open for editing as soon as they become current, so an editor is usually open when a
    // button is clicked.
    grdLang->setEditTriggers(QAbstractItemView::AllEditTriggers);
    auto* btnCopyAll = new QPushButton(tr("Copy to all from current"));
    btnCopyAll->setObjectName(QStringLiteral("btnCopyAll"));
    btnCopyAll->setMinimumWidth(145);
    auto* btnOK = new QPushButton(tr("Ok"));
    btnOK->setObjectName(QStringLiteral("btnOK"));
    btnOK->setDefault(true);
    auto* btnClose = new QPushButton(tr("Close"));
    btnClose->setObjectName(QStringLiteral("btnClose"));
    // With autoDefault off on the other two buttons, Ok stays the default one for Return.
    btnCopyAll->setAutoDefault(false);
    btnClose->setAutoDefault(false);
    connect(btnCopyAll, &QPushButton::clicked, this, &TfrmMultilangAdd::btnCopyAllClick);
    connect(btnOK, &QPushButton::clicked, this, &TfrmMultilangAdd::btnOKClick);
    connect(btnClose, &QPushButton::clicked, this, &TfrmMultilangAdd::reject);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(btnCopyAll);
    buttons->addStretch();
    buttons->addWidget(btnOK);
    buttons->addWidget(btnClose);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(grdLang, 1);
    layout->addLayout(buttons);
    resize(339, 188);
}

void TfrmMultilangAdd::AddLanguage(const QString& ACode, const QString& AText) {
    const int row = grdLang->rowCount();
    grdLang->insertRow(row);
    auto* code = new QTableWidgetItem(ACode);
    // Enabled alone leaves the code neither selectable nor editable.
    code->setFlags(Qt::ItemIsEnabled);
    code->setBackground(palette().button());
    grdLang->setItem(row, 0, code);
    grdLang->setItem(row, 1, new QTableWidgetItem(AText));
    if (row == 0) grdLang->setCurrentCell(0, 1);
}

QString TfrmMultilangAdd::Text(int ARow) const {
    const QTableWidgetItem* item = grdLang->item(ARow, 1);
    // A row outside the grid has no item and yields an empty text.
    return item ? item->text() : QString();
}

int TfrmMultilangAdd::LanguageCount() const {
    return grdLang->rowCount();
}

void TfrmMultilangAdd::btnOKClick() {
    PostGridEdit(grdLang);
    // Only the first row decides: "House" and "" is accepted, "" and "Haus" is rejected.
    if (grdLang->rowCount() > 0 && !Text(0).isEmpty())
        accept();
    else
        reject();
}

void TfrmMultilangAdd::btnCopyAllClick() {
    const int current = grdLang->currentRow();
    // There is no current row, for example, while the grid is empty.
    if (current < 0) return;
    PostGridEdit(grdLang);
    const QString text = Text(current);
    // Relies on AddLanguage having created a text item in every row. An empty current text clears
    // all the others.
    for (int row = 0; row < grdLang->rowCount(); ++row)
        grdLang->item(row, 1)->setText(text);
}

} // namespace kv
