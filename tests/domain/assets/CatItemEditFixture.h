#pragma once
// The catalogue item editors on the tiny demo plant as a user meets them: the program logged in on
// a fresh copy, its main window shown, the item list of the stand type opened from its Catalogue
// menu entry, an item opened by a double-click on its row (or a new one from the list's tool bar),
// and the editor on the list's edit sheet worked with clicks and keys, saved, cancelled and deleted
// from the list's tool bar.
#include "controls/editors/kvLookupComboEdit.h"
#include "controls/grid/kvGridColumn.h"
#include "controls/grid/kvGridTableView.h"
#include "core/interfaces/kvCore_Interfaces.h"
#include "core/interfaces/kvCore_InterfacesSys.h"
#include "core/util/kvSqlLiterals.h"
#include "core/util/kvStrings.h"
#include "core/util/kvVariants.h"
#include "domain/assets/kvCatItemBaseEdit.h"
#include "domain/assets/kvCatItemViewer.h"
#include "forms/viewer/kvViewerLevel.h"
#include "platform/data/DataSet.h"
#include "shell/shell_UserCommands.h"
#include "tests/domain/assets/DockedEditorFixture.h"

#include <gtest/gtest.h>
#include <memory>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <QScrollArea>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QVBoxLayout>

namespace catitemtest {

using dockededitortest::Count;
using dockededitortest::Quoted;
using dockededitortest::Sql;

inline void Exec(const QString& ASql) {
    ASSERT_TRUE(kv::DB()->ExecSQL(ASql, false, true)) << ASql.toStdString();
}

// The item of a demo code ("CAT0000001" ...).
inline QString ItemByCode(const QString& ACode) {
    return Sql(QStringLiteral("SELECT catId FROM CatalogueItem WHERE catUserCode=%1").arg(Quoted(ACode)));
}

// The first demo item no node uses.
inline QString UnusedItem() {
    return Sql(
        QStringLiteral("SELECT TOP 1 catId FROM CatalogueItem WHERE NOT EXISTS(SELECT * FROM CatItemRole "
                       "WHERE cir_catId=catId) ORDER BY catUserCode"));
}

// A fresh item of the stand type and component with a name, its key (its user code too).
inline QString NewItem(int AStandType, int AComponent, const QString& AName,
                       const QString& AExtraColumns = QString(), const QString& AExtraValues = QString()) {
    const QString id = kv::GuidWithoutDashes();
    kv::DB()->ExecSQL(
        QStringLiteral("INSERT INTO EntityItem(eitID,eit_entID) VALUES(%1,'440');"
                       "INSERT INTO CatalogueItem(catId,cat_cistId,catUserCode,catDefault_ccId%4) "
                       "VALUES(%1,%2,%1,%3%5);"
                       "INSERT INTO _LangText(lnt_obtID,lnt_lngID,lntObjectID,lntShortCut,lntShortText) "
                       "SELECT 101,lngID,%1,'N',%6 FROM _Language")
            .arg(Quoted(id))
            .arg(AStandType)
            .arg(AComponent)
            .arg(AExtraColumns, AExtraValues, Quoted(AName)),
        false, true);
    return id;
}

class CatItemEditFixture : public dockededitortest::DockedEditorFixture {
protected:
    // The item list of the stand type (1: spare parts, 7: tasks) opened afresh from its entry of
    // the Catalogue menu; a list open before is closed first, its edit cancelled from its bar.
    kv::TfrmCatItemViewer* OpenList(int AStandType) {
        CloseList();
        shelltest::ClickMenuPath(
            m_main->MainMenu(),
            {QStringLiteral("actModulesMenu"), QStringLiteral("actCatalogueMenu"),
             AStandType == 7 ? QStringLiteral("actCatTaskItems") : QStringLiteral("actCatItems")});
        QTest::qWait(20);
        for (QMdiSubWindow* window : m_main->MdiArea()->subWindowList(QMdiArea::CreationOrder))
            if (auto* list = qobject_cast<kv::TfrmCatItemViewer*>(window->widget())) m_list = list;
        EXPECT_FALSE(m_list.isNull()) << Prompts().toStdString();
        if (m_list) shelltest::ResizeWindow(m_list->parentWidget(), 1060, 640);
        QTest::qWait(20);
        return m_list;
    }

    void CloseList() {
        if (!m_list) return;
        if (kv::TfrmCatItemBaseEdit* form = Editor(); form && (form->IsEditing() || form->IsInserting()))
            Click(QStringLiteral("actCancel"));
        m_list->parentWidget()->close();
        QTest::qWait(20);
    }

    // The editor on the list's edit sheet.
    kv::TfrmCatItemBaseEdit* Editor() const {
        return m_list ? qobject_cast<kv::TfrmCatItemBaseEdit*>(m_list->RootLevel()->EditForm) : nullptr;
    }

    // Clicks the row of the item whose user code is ACode, scrolled into sight first; with
    // ADouble a double-click opens it on the edit sheet.
    bool ClickRow(const QString& ACode, bool ADouble) {
        kv::TkvGridDBTableView* view = m_list ? m_list->RootLevel()->View : nullptr;
        if (!view) return false;
        kvgrid::GridColumn* code = view->GetColumnByFieldName(QStringLiteral("catUserCode"));
        if (!code) return false;
        view->dataSet()->fetchAll();
        for (int row = 0; row < view->rowCount(); ++row)
            if (view->cellText(row, code) == ACode) {
                view->makeRowVisible(row);
                const QPoint cell = view->cellRect(row, code).center();
                QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, cell);
                if (ADouble) QTest::mouseDClick(view->viewport(), Qt::LeftButton, {}, cell);
                QTest::qWait(30);
                return true;
            }
        return false;
    }

    // The item AItem opened in the list of its stand type by a double-click on its row; with ACopy
    // its row is clicked and the list's copy command makes a new item of it. The editor is the one
    // the list names (AName).
    kv::TfrmCatItemBaseEdit* Open(const QString& AName, const QString& AItem, int AStandType = 1,
                                  bool ACopy = false) {
        if (!OpenList(AStandType)) return nullptr;
        const QString code =
            Sql(QStringLiteral("SELECT catUserCode FROM CatalogueItem WHERE catId=%1").arg(Quoted(AItem)));
        EXPECT_TRUE(ClickRow(code, !ACopy)) << code.toStdString() << " is listed";
        if (ACopy) Click(QStringLiteral("actCopyInsert"));
        return ShownEditor(AName);
    }

    // A new item started with the list's New button.
    kv::TfrmCatItemBaseEdit* New(const QString& AName, int AStandType) {
        if (!OpenList(AStandType)) return nullptr;
        Click(QStringLiteral("actNew"));
        kv::TfrmCatItemBaseEdit* form = ShownEditor(AName);
        EXPECT_TRUE(form && form->IsInserting()) << Prompts().toStdString();
        return form;
    }

    kv::TfrmCatItemBaseEdit* ShownEditor(const QString& AName) {
        kv::TfrmCatItemBaseEdit* form = Editor();
        EXPECT_NE(form, nullptr) << Prompts().toStdString();
        if (!form) return nullptr;
        EXPECT_TRUE(m_list->IsEditSheetShown());
        EXPECT_EQ(form->objectName(), AName);
        return form;
    }

    // Clicks the command on the list's bar (its button, or its entry in a drop-down of the bar) once
    // the bar, which follows the list on its timer, offers it.
    void Click(const QString& AAction) {
        (void)QTest::qWaitFor([&] { return shelltest::CommandEnabled(m_list, AAction); }, 2000);
        shelltest::ClickCommand(m_list, AAction);
        QTest::qWait(20);
    }

    // Scrolls the edit sheet to the editor, as the user does before working in it.
    static void Reveal(QWidget* AEditor) {
        for (QWidget* w = AEditor ? AEditor->parentWidget() : nullptr; w; w = w->parentWidget())
            if (auto* area = qobject_cast<QScrollArea*>(w)) {
                area->ensureWidgetVisible(AEditor);
                QApplication::processEvents();
                return;
            }
    }

    // Types AText over the editor's text as a user does: click, select all, type, Tab.
    static void Type(kv::TfrmCatItemBaseEdit* AForm, const QString& AField, const QString& AText) {
        Reveal(AForm->EditorOf(AField));
        TypeInto(AForm->EditorOf(AField), AField, AText);
    }

    // A click on a check box, as a user ticks it.
    static void Tick(kv::TfrmCatItemBaseEdit* AForm, const QString& AField) {
        QWidget* box = AForm->EditorOf(AField);
        ASSERT_NE(box, nullptr) << AField.toStdString();
        ASSERT_TRUE(box->isVisible()) << AField.toStdString();
        Reveal(box);
        QWidget* target = box;
        for (QWidget* child : box->findChildren<QWidget*>())
            if (child->isVisible()) target = child;
        QTest::mouseClick(target, Qt::LeftButton, {}, QPoint(8, target->height() / 2));
        QApplication::processEvents();
    }

    // Drops the look-up of AField down with a click and the Down key; the list shown.
    static QTableView* DropDown(kv::TfrmCatItemBaseEdit* AForm, const QString& AField) {
        auto* combo = qobject_cast<kv::TkvDBLookupComboBox*>(AForm->EditorOf(AField));
        EXPECT_TRUE(combo && combo->isVisible()) << AField.toStdString();
        if (!combo) return nullptr;
        Reveal(combo);
        QLineEdit* edit = InnerEdit(combo);
        QWidget* target = edit ? static_cast<QWidget*>(edit) : combo;
        QTest::mouseClick(target, Qt::LeftButton);
        QTest::keyClick(target, Qt::Key_Down);
        QApplication::processEvents();
        return combo->ListView();
    }

    // Drops the look-up of AField down and clicks the row showing AText.
    static void PickInList(kv::TfrmCatItemBaseEdit* AForm, const QString& AField, const QString& AText) {
        QTableView* list = DropDown(AForm, AField);
        ASSERT_NE(list, nullptr) << AField.toStdString() << ": the list drops down";
        QModelIndex row;
        for (int r = 0; r < list->model()->rowCount() && !row.isValid(); ++r)
            for (int c = 0; c < list->model()->columnCount(); ++c)
                if (list->model()->index(r, c).data().toString() == AText) row = list->model()->index(r, c);
        ASSERT_TRUE(row.isValid()) << AText.toStdString() << " is offered";
        list->scrollTo(row);
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualRect(row).center());
        QApplication::processEvents();
    }

    // Drops the look-up of AField down and clicks its row ARow.
    static void PickRow(kv::TfrmCatItemBaseEdit* AForm, const QString& AField, int ARow) {
        QTableView* list = DropDown(AForm, AField);
        ASSERT_NE(list, nullptr) << AField.toStdString() << ": the list drops down";
        ASSERT_GT(list->model()->rowCount(), ARow) << AField.toStdString();
        const QModelIndex row = list->model()->index(ARow, 0);
        list->scrollTo(row);
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualRect(row).center());
        QApplication::processEvents();
    }

    static bool ReadOnly(kv::TfrmCatItemBaseEdit* AForm, const QString& AField) {
        auto* editor = qobject_cast<kv::TkvCustomEdit*>(AForm->EditorOf(AField));
        return editor && editor->KitIsReadOnly();
    }

    static bool Flag(kv::TfrmCatItemBaseEdit* AForm, const QString& AField) {
        const QVariant value = AForm->GetFieldValue(AField);
        return !kv::VarIsBlank(value) && value.toBool();
    }

    // Clicks Save on the list's bar; true when the editor left its edit.
    bool Save(kv::TfrmCatItemBaseEdit* AForm) {
        Click(QStringLiteral("actSave"));
        return AForm && !AForm->IsEditing() && !AForm->IsInserting();
    }

    void Cancel() { Click(QStringLiteral("actCancel")); }

    // The list window with its edit sheet, as the user sees it.
    void Shot(const QString& AName) {
        QApplication::processEvents();
        shelltest::Screenshot(m_list   ? m_list->parentWidget()
                              : m_host ? m_host.get()
                                       : static_cast<QWidget*>(m_main.get()),
                              AName);
    }

    QString Prompts() const { return m_prompts->texts.join(QLatin1Char('|')); }

    QPointer<kv::TfrmCatItemViewer> m_list;
};

} // namespace catitemtest
