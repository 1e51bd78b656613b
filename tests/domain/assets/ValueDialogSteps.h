#pragma once
// The value dialog a mass update asks through, worked as a user works it: the step runs once the
// dialog is shown, and a value of a list is picked by dropping the list down and walking to its row.
#include "controls/editors/kvLookupComboEdit.h"
#include "forms/dialogs/kvInputDlg.h"
#include "shell/shell_TestSupport.h"

#include <functional>
#include <gtest/gtest.h>
#include <QApplication>
#include <QLineEdit>
#include <QPointer>
#include <QTableView>
#include <QTest>
#include <QTimer>

namespace assetstest {

using TValueDialogStep = std::function<void(kv::TfrmComboSel*)>;

// Runs AStep on the value dialog once it is shown, counted in *AShown when given. The timer goes
// with the step; the caller drops the one returned if no dialog came.
inline QPointer<QTimer> WhenValueDialogShown(TValueDialogStep AStep, int* AShown = nullptr) {
    auto* timer = new QTimer;
    timer->setInterval(10);
    QObject::connect(timer, &QTimer::timeout, [timer, AStep, AShown] {
        auto* dialog = qobject_cast<kv::TfrmComboSel*>(QApplication::activeModalWidget());
        if (!dialog) return;
        timer->stop();
        timer->deleteLater();
        if (AShown) ++*AShown;
        (void)QTest::qWaitForWindowExposed(dialog);
        AStep(dialog);
    });
    timer->start();
    return timer;
}

// Drops the dialog's list down, walks with the arrow keys to the row showing AText in a column (an
// empty text: the empty row), a shot of the list when AShot names one, and takes the row with Enter.
inline void PickInValueList(kv::TfrmComboSel* ADialog, const QString& AText,
                            const QString& AShot = QString()) {
    auto* combo = qobject_cast<kv::TkvCustomLookupComboBox*>(ADialog->Editor());
    ASSERT_NE(combo, nullptr);
    QLineEdit* edit = combo->findChild<QLineEdit*>();
    QWidget* target = edit ? static_cast<QWidget*>(edit) : combo;
    QTest::mouseClick(target, Qt::LeftButton);
    QTest::keyClick(target, Qt::Key_Down);
    QApplication::processEvents();
    QTableView* list = combo->ListView();
    ASSERT_NE(list, nullptr);
    int row = -1;
    for (int r = 0; r < list->model()->rowCount() && row < 0; ++r) {
        QStringList shown;
        for (int c = 0; c < list->model()->columnCount(); ++c)
            shown << list->model()->index(r, c).data().toString();
        if (AText.isEmpty() ? shown.join(QString()).isEmpty() : shown.contains(AText)) row = r;
    }
    ASSERT_GE(row, 0) << AText.toStdString() << " is offered";
    QTest::keyClick(list, Qt::Key_Home);
    for (int r = 0; r < row; ++r)
        QTest::keyClick(list, Qt::Key_Down);
    if (!AShot.isEmpty()) shelltest::Screenshot(list->window(), AShot + QStringLiteral("_list"));
    QTest::keyClick(list, Qt::Key_Return);
    QApplication::processEvents();
}

} // namespace assetstest
