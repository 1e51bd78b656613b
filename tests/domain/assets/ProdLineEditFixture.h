#pragma once
// The node editor and the stacks on the tiny demo plant: the program logged in on a fresh copy,
// its main window shown (the plant brings the nodes' number registers), and the editor made from
// the registry by its name, docked in a host window as the viewers dock it.
#include "core/interfaces/kvCore_Interfaces.h"
#include "core/interfaces/kvCore_InterfacesSys.h"
#include "core/util/kvLocaleFormats.h"
#include "core/util/kvSqlLiterals.h"
#include "core/util/kvVariants.h"
#include "domain/assets/kvProdLineEdit.h"
#include "forms/bases/kvEditForm.h"
#include "shell/kvMain.h"
#include "shell/shell_TestSupport.h"

#include <gtest/gtest.h>
#include <memory>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTest>
#include <QVBoxLayout>

namespace editortest {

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

// A node of the plant by its code: its item and its primary position.
struct TNode {
    QString Item;
    QString Position;
};

inline TNode NodeByCode(const QString& ACode) {
    TNode node;
    node.Item = Sql(QStringLiteral("SELECT cirId FROM CatItemRole WHERE cirCode=%1").arg(Quoted(ACode)));
    node.Position = Sql(QStringLiteral("SELECT e2eID FROM EI2EI WHERE e2e_esuID=45001 AND e2e_eitID=%1")
                            .arg(Quoted(node.Item)));
    return node;
}

class EditorFixture : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_FALSE(shelltest::LoginToFreshDemoPlant(m_dir.path()).isEmpty());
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

    // The editor as a viewer makes it: the class registered under the name, named and initialized.
    kv::TfrmProdLineEdit* MakeEditor() {
        kv::TkvFormClass cls = kv::FormsSys()->GetEditFormClass(QStringLiteral("frmProdLineEdit"));
        EXPECT_NE(cls, nullptr);
        if (!cls) return nullptr;
        m_host = std::make_unique<QWidget>();
        m_host->resize(560, 760);
        auto* layout = new QVBoxLayout(m_host.get());
        auto* form = qobject_cast<kv::TfrmProdLineEdit*>(cls->newInstance());
        EXPECT_NE(form, nullptr);
        if (!form) return nullptr;
        form->setParent(m_host.get());
        form->setObjectName(QStringLiteral("frmProdLineEdit"));
        layout->addWidget(form);
        EXPECT_TRUE(form->Initialize());
        m_host->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(m_host.get()));
        return form;
    }

    static std::unique_ptr<kv::TkvParams> Params(const QVariant& AID,
                                                 const QVariant& AParentID = kv::Null()) {
        auto params = std::make_unique<kv::TkvParams>();
        params->SetValue(QStringLiteral("ID"), AID);
        params->SetValue(QStringLiteral("ParentID"), AParentID);
        params->SetValue(QStringLiteral("StructID"), 45001);
        params->SetValue(QStringLiteral("Platnost"), QDateTime(QDate::currentDate(), QTime(0, 0)));
        params->SetValue(QStringLiteral("ReadOnly"), false);
        return params;
    }

    static QLineEdit* InnerEdit(QWidget* AEditor) {
        return AEditor ? AEditor->findChild<QLineEdit*>() : nullptr;
    }

    // Types AText over the editor's text as a user does: click, select all, type, Tab.
    static void Type(kv::TfrmProdLineEdit* AForm, const QString& AField, const QString& AText) {
        QLineEdit* edit = InnerEdit(AForm->EditorOf(AField));
        ASSERT_NE(edit, nullptr) << AField.toStdString();
        ASSERT_TRUE(edit->isVisible()) << AField.toStdString();
        QTest::mouseClick(edit, Qt::LeftButton);
        QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(edit, Qt::Key_Delete);
        QTest::keyClicks(edit, AText);
        QTest::keyClick(edit, Qt::Key_Tab);
    }

    static QString DateText(const QDate& ADate) {
        return ADate.toString(kv::LocaleFormats()->ShortDateFormat);
    }

    void Shot(const QString& AName) {
        QApplication::processEvents();
        shelltest::Screenshot(m_host.get(), AName);
    }

    QTemporaryDir m_dir;
    std::unique_ptr<shelltest::Prompts> m_prompts;
    std::unique_ptr<kv::TfrmDidizivurazMain> m_main;
    std::unique_ptr<QWidget> m_host;
};

} // namespace editortest
