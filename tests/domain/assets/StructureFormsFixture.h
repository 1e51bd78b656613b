#pragma once
// The structure and rule editors and the component type grids as the administrator meets them:
// forms opened by their names, rows clicked, a look-up cell's drop-down list picked from, the form
// tool bar's buttons clicked; the rows the database keeps read back.
#include "tests/domain/assets/AssetsFixture.h"

#include "controls/editors/kvLookupComboEdit.h"
#include "controls/grid/kvGridColumn.h"
#include "controls/grid/kvGridTableView.h"
#include "core/interfaces/kvCore_Interfaces.h"
#include "domain/assets/kvComponentGrid.h"
#include "domain/assets/kvStructureMD.h"
#include "forms/bases/kvMDIForm.h"
#include "platform/data/DataSet.h"
#include "platform/data/Field.h"

#include <QApplication>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QTableView>
#include <QTest>
#include <QToolBar>
#include <QToolButton>

namespace structuretest {

using Part = kv::TfrmStructureMD::TkvPart;

struct Kind {
    const char* Form;
    const char* StructureKey;
    const char* BindingType;
    const char* BindingLook;
    const char* Rules; // table of rules
    const char *RuleStructure, *Superior, *Inferior;
    const char *Bindings, *BindingStructure;
};

inline const Kind kMachinery{"frmStructureMD",
                             "csId",
                             "cc2cs_ccId",
                             "cc2cs_ccLook",
                             "CatComponentRule",
                             "ccr_csId",
                             "ccrSuperior_ccId",
                             "ccrInferior_ccId",
                             "CatComponent2CatStructure",
                             "cc2cs_csId"};
inline const Kind kResources{"frmResStructureMD",         "rsId",      "rc2rs_rcId",       "rc2rs_rcLook",
                             "ResComponentRule",          "rcr_rsId",  "rcrSuperior_rcId", "rcrInferior_rcId",
                             "ResComponent2ResStructure", "rc2rs_rsId"};

class StructureFormsFixture : public assetstest::AssetsFixture {
protected:
    template <class TForm> TForm* Open(const char* AForm) {
        // The main window is the active one when the user opens a form: a drop-down list closed
        // before (a window of its own here) leaves no window active.
        main->activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(main.get()));
        kv::Forms()->OpenForm(QString::fromLatin1(AForm), nullptr);
        QTest::qWait(20);
        TForm* found = nullptr;
        for (QMdiSubWindow* window : main->MdiArea()->subWindowList(QMdiArea::CreationOrder))
            if (auto* form = qobject_cast<TForm*>(window->widget())) {
                found = form;
                shelltest::ResizeWindow(window, 1000, 560);
                QApplication::processEvents();
                // The window the screenshots show is one a user can have: maximized over the whole
                // area, or a restored window with its frame around the form.
                const QSize area = main->MdiArea()->viewport()->size();
                EXPECT_TRUE(window->isMaximized() ? window->size() == area
                                                  : window->contentsRect().contains(form->geometry()))
                    << AForm;
            }
        return found;
    }
    static QToolButton* Button(QWidget* AForm, const char* AAction) {
        for (auto* bar : AForm->findChildren<QToolBar*>())
            for (QAction* a : bar->actions())
                if (a->objectName() == QStringLiteral("tb_") + QLatin1String(AAction))
                    return qobject_cast<QToolButton*>(bar->widgetForAction(a));
        return nullptr;
    }
    static void Click(QWidget* AForm, const char* AAction) {
        QToolButton* button = Button(AForm, AAction);
        ASSERT_NE(button, nullptr) << AAction;
        ASSERT_TRUE(QTest::qWaitFor([button] { return button->isVisible() && button->isEnabled(); }, 2000))
            << AAction;
        QTest::mouseClick(button, Qt::LeftButton);
        QApplication::processEvents();
    }
    // Clicks the rows of AView until the one whose AField holds AValue is current; false when none.
    static bool ClickRow(kv::TkvGridDBTableView* AView, const QString& AField, const QString& AValue) {
        kv::TkvGridColumn* column = AView->GetColumnByFieldName(AField);
        kvgrid::GridColumn* shown = column && column->isVisible() ? column : nullptr;
        for (int i = 0; !shown && i < AView->columnCount(); ++i)
            if (AView->column(i)->isVisible()) shown = AView->column(i);
        if (!shown) return false;
        for (int row = 0; row < AView->rowCount(); ++row) {
            QTest::mouseClick(AView->viewport(), Qt::LeftButton, {}, AView->cellRect(row, shown).center());
            QApplication::processEvents();
            if (AView->dataSet()->fieldByName(AField).asString() == AValue) return true;
        }
        return false;
    }
    // Picks the list row showing AShown in the drop-down of AView's focused cell of AField.
    static void PickInCell(kv::TkvGridDBTableView* AView, const QString& AField, const QString& AShown) {
        kv::TkvGridColumn* column = AView->GetColumnByFieldName(AField);
        ASSERT_NE(column, nullptr);
        QTest::mouseClick(AView->viewport(), Qt::LeftButton, {},
                          AView->cellRect(AView->focusedRow(), column).center());
        QTest::keyClick(AView, Qt::Key_F2);
        auto* combo = qobject_cast<kv::TkvCustomLookupComboBox*>(AView->activeEditor());
        ASSERT_NE(combo, nullptr);
        QTest::mouseClick(combo->findChild<QToolButton*>(), Qt::LeftButton);
        QTableView* list = combo->ListView();
        ASSERT_NE(list, nullptr);
        QModelIndex found;
        for (int r = 0; r < list->model()->rowCount(); ++r)
            for (int c = 0; c < list->model()->columnCount(); ++c)
                if (list->model()->index(r, c).data().toString() == AShown)
                    found = list->model()->index(r, c);
        ASSERT_TRUE(found.isValid()) << AShown.toStdString();
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualRect(found).center());
        QApplication::processEvents();
    }
    // Types AText into the focused row's cell of AField and ends the edit with Enter.
    static void TypeInCell(kv::TkvGridDBTableView* AView, const QString& AField, const QString& AText) {
        kv::TkvGridColumn* column = AView->GetColumnByFieldName(AField);
        ASSERT_NE(column, nullptr) << AField.toStdString();
        QTest::mouseClick(AView->viewport(), Qt::LeftButton, {},
                          AView->cellRect(AView->focusedRow(), column).center());
        QTest::keyClick(AView, Qt::Key_F2);
        ASSERT_NE(AView->activeEditor(), nullptr) << AField.toStdString();
        QTest::keyClicks(AView->activeEditor(), AText);
        QTest::keyClick(AView->activeEditor(), Qt::Key_Return);
        QApplication::processEvents();
    }
    void Exec(const QString& ASql) { EXPECT_TRUE(kv::DB()->ExecSQL(ASql, true, true)) << ASql.toStdString(); }
    // The rules of a structure as "superior>inferior" (a missing superior as "-"), ordered.
    QString Rules(const Kind& AKind, int AStructure) {
        return Column(QStringLiteral(
                          "SELECT COALESCE(CAST(%1 AS varchar(10)),'-')+'>'+CAST(%2 AS varchar(10)) FROM %3 "
                          "WHERE %4=%5 ORDER BY 1")
                          .arg(QLatin1String(AKind.Superior), QLatin1String(AKind.Inferior),
                               QLatin1String(AKind.Rules), QLatin1String(AKind.RuleStructure))
                          .arg(AStructure))
            .join(u',');
    }
    QString Bindings(const Kind& AKind, int AStructure) {
        return Column(QStringLiteral("SELECT %1 FROM %2 WHERE %3=%4 ORDER BY 1")
                          .arg(QLatin1String(AKind.BindingType), QLatin1String(AKind.Bindings),
                               QLatin1String(AKind.BindingStructure))
                          .arg(AStructure))
            .join(u',');
    }
};

} // namespace structuretest
