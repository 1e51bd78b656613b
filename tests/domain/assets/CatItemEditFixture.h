#pragma once
// The catalogue item editors on the tiny demo plant: the program logged in on a fresh copy, its
// main window shown, and an editor made from the registry by its name and docked in a host
// window as the item viewer docks it.
#include "controls/editors/kvLookupComboEdit.h"
#include "core/interfaces/kvCore_Interfaces.h"
#include "core/interfaces/kvCore_InterfacesSys.h"
#include "core/util/kvSqlLiterals.h"
#include "core/util/kvStrings.h"
#include "core/util/kvVariants.h"
#include "domain/assets/kvCatItemBaseEdit.h"
#include "platform/data/DataSet.h"
#include "tests/domain/assets/DockedEditorFixture.h"

#include <gtest/gtest.h>
#include <memory>
#include <QLabel>
#include <QLineEdit>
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

// A fresh item of the stand type and component with a name, its key.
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
    // The editor as the viewer makes it: the class registered under the name, named and initialized.
    kv::TfrmCatItemBaseEdit* MakeEditor(const QString& AName) {
        return MakeDockedEditor<kv::TfrmCatItemBaseEdit>(AName, 900);
    }

    // The record opened as the viewer opens the focused row (ACopy: as its copy command does).
    kv::TfrmCatItemBaseEdit* Open(const QString& AName, const QString& AItem, int AStandType = 1,
                                  bool ACopy = false) {
        kv::TfrmCatItemBaseEdit* form = MakeEditor(AName);
        if (!form) return nullptr;
        kv::TkvParams params;
        params.SetValue(QStringLiteral("ID"), AItem);
        params.SetValue(QStringLiteral("CistID"), AStandType);
        params.SetValue(QStringLiteral("CopyInsert"), ACopy);
        EXPECT_TRUE(form->OpenRecord(&params)) << m_prompts->texts.join(QLatin1Char('|')).toStdString();
        return form;
    }

    // Types AText over the editor's text as a user does: click, select all, type, Tab.
    static void Type(kv::TfrmCatItemBaseEdit* AForm, const QString& AField, const QString& AText) {
        TypeInto(AForm->EditorOf(AField), AField, AText);
    }

    // A click on a check box, as a user ticks it.
    static void Tick(kv::TfrmCatItemBaseEdit* AForm, const QString& AField) {
        QWidget* box = AForm->EditorOf(AField);
        ASSERT_NE(box, nullptr) << AField.toStdString();
        ASSERT_TRUE(box->isVisible()) << AField.toStdString();
        QWidget* target = box;
        for (QWidget* child : box->findChildren<QWidget*>())
            if (child->isVisible()) target = child;
        QTest::mouseClick(target, Qt::LeftButton, {}, QPoint(8, target->height() / 2));
        QApplication::processEvents();
    }

    // Drops the look-up of AField down and clicks the row showing AText.
    static void PickInList(kv::TfrmCatItemBaseEdit* AForm, const QString& AField, const QString& AText) {
        auto* combo = qobject_cast<kv::TkvDBLookupComboBox*>(AForm->EditorOf(AField));
        ASSERT_TRUE(combo && combo->isVisible()) << AField.toStdString();
        QLineEdit* edit = InnerEdit(combo);
        QWidget* target = edit ? static_cast<QWidget*>(edit) : combo;
        QTest::mouseClick(target, Qt::LeftButton);
        QTest::keyClick(target, Qt::Key_Down);
        QApplication::processEvents();
        QTableView* list = combo->ListView();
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

    static bool ReadOnly(kv::TfrmCatItemBaseEdit* AForm, const QString& AField) {
        auto* editor = qobject_cast<kv::TkvCustomEdit*>(AForm->EditorOf(AField));
        return editor && editor->KitIsReadOnly();
    }

    static bool Flag(kv::TfrmCatItemBaseEdit* AForm, const QString& AField) {
        const QVariant value = AForm->GetFieldValue(AField);
        return !kv::VarIsBlank(value) && value.toBool();
    }

    bool Save(kv::TfrmCatItemBaseEdit* AForm) {
        kv::TkvSaveInfo info;
        AForm->SaveRecord(&info);
        return !info.Failed;
    }

    QString Prompts() const { return m_prompts->texts.join(QLatin1Char('|')); }
};

} // namespace catitemtest
