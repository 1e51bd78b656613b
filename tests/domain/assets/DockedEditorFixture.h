#pragma once
// An edit form of the assets on the tiny demo plant: the program logged in on a fresh copy, its
// main window shown, and the form made from the registry by its name and docked in a host window
// as the viewers dock it; with the queries and the typing its tests share.
#include "core/interfaces/kvCore_Interfaces.h"
#include "core/interfaces/kvCore_InterfacesSys.h"
#include "core/util/kvSqlLiterals.h"
#include "forms/bases/kvEditForm.h"
#include "shell/kvMain.h"
#include "shell/shell_TestSupport.h"

#include <gtest/gtest.h>
#include <memory>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTest>
#include <QVBoxLayout>

namespace dockededitortest {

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

class DockedEditorFixture : public ::testing::Test {
protected:
    void SetUp() override {
        m_db = shelltest::LoginToFreshDemoPlant(m_dir.path());
        ASSERT_FALSE(m_db.isEmpty());
        // After the services: they install the program's own prompter.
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

    // The form as a viewer makes it: the class registered under AName, named and initialized, in a
    // host window AHeight high.
    template <class TForm> TForm* MakeDockedEditor(const QString& AName, int AHeight) {
        kv::TkvFormClass cls = kv::FormsSys()->GetEditFormClass(AName);
        EXPECT_NE(cls, nullptr);
        if (!cls) return nullptr;
        m_host = std::make_unique<QWidget>();
        m_host->resize(560, AHeight);
        auto* layout = new QVBoxLayout(m_host.get());
        auto* form = qobject_cast<TForm*>(cls->newInstance());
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

    static QLineEdit* InnerEdit(QWidget* AEditor) {
        return AEditor ? AEditor->findChild<QLineEdit*>() : nullptr;
    }

    // Types AText over the text of AEditor (the editor of AField) as a user does: click, select
    // all, type, Tab.
    static void TypeInto(QWidget* AEditor, const QString& AField, const QString& AText) {
        QLineEdit* edit = InnerEdit(AEditor);
        ASSERT_NE(edit, nullptr) << AField.toStdString();
        ASSERT_TRUE(edit->isVisible()) << AField.toStdString();
        QTest::mouseClick(edit, Qt::LeftButton);
        QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(edit, Qt::Key_Delete);
        QTest::keyClicks(edit, AText);
        QTest::keyClick(edit, Qt::Key_Tab);
    }

    void Shot(const QString& AName) {
        QApplication::processEvents();
        shelltest::Screenshot(m_host.get(), AName);
    }

    QTemporaryDir m_dir;
    QString m_db;
    std::unique_ptr<shelltest::Prompts> m_prompts;
    std::unique_ptr<kv::TfrmDidizivurazMain> m_main;
    std::unique_ptr<QWidget> m_host;
};

} // namespace dockededitortest
