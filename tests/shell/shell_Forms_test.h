#pragma once
// The forms the shell tests register with the form registry.
#include "forms/bases/kvMDIForm.h"

#include <QLabel>
#include <QStringList>
#include <QVBoxLayout>

namespace shelltest {

// A small MDI form with records of its own: it counts the commands it receives and may refuse
// to close.
class TfrmShellTest : public kv::TkvMDIForm {
    Q_OBJECT
public:
    Q_INVOKABLE explicit TfrmShellTest(QWidget* AParent = nullptr) : kv::TkvMDIForm(AParent) {
        auto* layout = new QVBoxLayout(this);
        layout->addWidget(new QLabel(QStringLiteral("Pumps of line 3"), this));
        resize(420, 260);
    }
    void NewRecord() override { received << QStringLiteral("new"); }
    void SaveRecord() override { received << QStringLiteral("save"); }
    void GotoNext() override { received << QStringLiteral("next"); }
    void Notify(const QString& AEvent, QObject* AParam) override {
        if (AEvent.startsWith(QStringLiteral("act"))) received << AEvent;
        kv::TkvMDIForm::Notify(AEvent, AParam);
    }
    bool CheckUnsavedChanges(bool) override {
        ++asked;
        return !keepOpen;
    }
    QStringList received;
    int asked = 0;
    bool keepOpen = false;
};

} // namespace shelltest
