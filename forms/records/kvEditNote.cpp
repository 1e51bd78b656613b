/*
 * A dialog around one plain text memo, and a function that runs it modally: the text is copied in
 * before exec() and copied back only after OK.
 */
#include "forms/records/kvEditNote.h"

#include <QHBoxLayout>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace kv {

TfrmEditNote::TfrmEditNote(QWidget* AParent) : TkvModalForm(AParent) {
    setObjectName(QStringLiteral("frmEditNote"));
    setWindowTitle(tr("Edit Note"));
    setWindowFlag(Qt::WindowMaximizeButtonHint, true);
    // Created without a parent; adding it to the dialog's layout below makes the dialog its owner.
    memNote = new QPlainTextEdit;
    memNote->setObjectName(QStringLiteral("memNote"));
    memNote->setLineWrapMode(QPlainTextEdit::NoWrap);
    memNote->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    memNote->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    auto* btnOk = new QPushButton(tr("&OK"));
    btnOk->setObjectName(QStringLiteral("btnOk"));
    auto* btnCancel = new QPushButton(tr("&Cancel"));
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    // Return makes a new line in the memo, never closes the dialog.
    btnOk->setAutoDefault(false);
    btnCancel->setAutoDefault(false);
    connect(btnOk, &QPushButton::clicked, this, &TfrmEditNote::accept);
    connect(btnCancel, &QPushButton::clicked, this, &TfrmEditNote::reject);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btnOk);
    buttons->addWidget(btnCancel);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(memNote, 1);
    layout->addLayout(buttons);
    resize(633, 522);
}

bool EditNote(QString& AText, QWidget* AParent) {
    TfrmEditNote dialog(AParent);
    dialog.memNote->setPlainText(AText);
    // Cancel, Escape and closing the window all end here, before AText is touched.
    if (dialog.exec() != QDialog::Accepted) return false;
    // Line breaks come back as a single \n, so "a\r\nb" returns as "a\nb" even if nothing was
    // edited.
    AText = dialog.memNote->toPlainText();
    return true;
}

} // namespace kv
