#include "domain/assets/kvEditorBox.h"

#include <QFrame>
#include <QGridLayout>
#include <QLabel>
#include <QScrollArea>
#include <QVBoxLayout>

namespace kv {

QLabel* TkvEditorBox::AddRow(int ARow, QWidget* AEditor, const QString& ACaption) const {
    auto* label = new QLabel(ACaption, Client);
    label->setObjectName(QStringLiteral("lbl") + AEditor->objectName());
    label->setBuddy(AEditor);
    Grid->addWidget(label, ARow, 0);
    Grid->addWidget(AEditor, ARow, 1);
    return label;
}

TkvEditorBox CreateEditorBox(QWidget* AForm, const QString& AName, bool AClientName) {
    auto* layout = new QVBoxLayout(AForm);
    layout->setContentsMargins(0, 0, 0, 0);
    TkvEditorBox box;
    box.Scroll = new QScrollArea(AForm);
    box.Scroll->setObjectName(AName);
    box.Scroll->setWidgetResizable(true);
    box.Scroll->setFrameShape(QFrame::NoFrame);
    layout->addWidget(box.Scroll);
    box.Client = new QWidget(box.Scroll);
    if (AClientName) box.Client->setObjectName(AName + QStringLiteral("Client"));
    box.Grid = new QGridLayout(box.Client);
    box.Grid->setColumnStretch(1, 1);
    box.Scroll->setWidget(box.Client);
    return box;
}

} // namespace kv
