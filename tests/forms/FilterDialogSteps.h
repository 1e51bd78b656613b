#pragma once
// What the tests of the filter parameter dialog do as its user: act on the dialog once it shows
// (it runs modal), and type over an editor's text.
#include "forms/filters/kvFilterParamsDialog.h"

#include <functional>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QLineEdit>
#include <QTest>
#include <QTimer>

namespace kvtest {

// Runs AUser on the parameter dialog once it shows; ASeen tells whether one did.
inline void WhenDialogShows(bool& ASeen, std::function<void(kv::TfrmFilterDialog*)> AUser) {
    ASeen = false;
    QTimer::singleShot(0, [&ASeen, AUser] {
        auto* dialog = qobject_cast<kv::TfrmFilterDialog*>(QApplication::activeModalWidget());
        if (!dialog) return;
        ASeen = true;
        AUser(dialog);
    });
}

// Types AText over the editor's text, all of it selected first.
inline void TypeInto(QWidget* AEditor, const QString& AText) {
    AEditor->setFocus();
    if (auto* spin = qobject_cast<QAbstractSpinBox*>(AEditor)) spin->selectAll();
    if (auto* line = qobject_cast<QLineEdit*>(AEditor)) line->selectAll();
    QTest::keyClicks(AEditor, AText);
}

} // namespace kvtest
