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
#include "shell/kvMain.h"
#include "shell/shell_TestSupport.h"

#include <gtest/gtest.h>
#include <memory>
#include <QLabel>
#include <QLineEdit>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QVBoxLayout>

namespace catitemtest {

inline QString Sql(const QString& ASql) {
    QString value;
    kv::DB()->QueryString(ASql, value);
    return value.trimmed();
}

inline int Count(const QString& ASql) {
    return kv::DB()->QueryInteger(ASql);
}

inline QString Quoted(const QString& AText) {
    return kv::VarToQuotedSQL(AText);
}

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

class CatItemEditFixture : public ::testing::Test {
protected:
    void SetUp() override {
        m_db = shelltest::LoginToFreshDemoPlant(m_dir.path());
        ASSERT_FALSE(m_db.isEmpty());
        m_prompts = std::make_unique<shelltest::Prompts>();
        m_main = shelltest::ShowMainWindow();
    }
    void TearDown() override {
        m_host.reset();
        QApplication::processEvents();
        if (m_main) {
            m_prompts->answer = kv::mrYes;
            m_main->close();
            m_main.reset();
        }
        m_prompts.reset();
    }

    // The editor as the viewer makes it: the class registered under the name, named and initialized.
    kv::TfrmCatItemBaseEdit* MakeEditor(const QString& AName) {
        kv::TkvFormClass cls = kv::FormsSys()->GetEditFormClass(AName);
        EXPECT_NE(cls, nullptr);
        if (!cls) return nullptr;
        m_host = std::make_unique<QWidget>();
        m_host->resize(560, 900);
        auto* layout = new QVBoxLayout(m_host.get());
        auto* form = qobject_cast<kv::TfrmCatItemBaseEdit*>(cls->newInstance());
        EXPECT_NE(form, nullptr);
        if (!form) return nullptr;
        form->setParent(m_host.get());
        form->setObjectName(AName);
        layout->addWidget(form);
        EXPECT_TRUE(form->Initialize());
        m_host->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(m_host.get()));
        return form;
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

    static QLineEdit* InnerEdit(QWidget* AEditor) {
        return AEditor ? AEditor->findChild<QLineEdit*>() : nullptr;
    }

    // Types AText over the editor's text as a user does: click, select all, type, Tab.
    static void Type(kv::TfrmCatItemBaseEdit* AForm, const QString& AField, const QString& AText) {
        QLineEdit* edit = InnerEdit(AForm->EditorOf(AField));
        ASSERT_NE(edit, nullptr) << AField.toStdString();
        ASSERT_TRUE(edit->isVisible()) << AField.toStdString();
        QTest::mouseClick(edit, Qt::LeftButton);
        QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(edit, Qt::Key_Delete);
        QTest::keyClicks(edit, AText);
        QTest::keyClick(edit, Qt::Key_Tab);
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

    void Shot(const QString& AName) {
        QApplication::processEvents();
        shelltest::Screenshot(m_host.get(), AName);
    }

    QString Prompts() const { return m_prompts->texts.join(QLatin1Char('|')); }

    QTemporaryDir m_dir;
    QString m_db;
    std::unique_ptr<shelltest::Prompts> m_prompts;
    std::unique_ptr<kv::TfrmDidizivurazMain> m_main;
    std::unique_ptr<QWidget> m_host;
};

} // namespace catitemtest
