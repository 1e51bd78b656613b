// The settings dialog with the kiosk page: values read from and saved into the dated
// application parameters, also when no row is valid today.
#include "tests/forms/FormsFixture.h"

#include "core/interfaces/kvDataInterfaces.h"
#include "core/services/kvDatedParams.h"
#include "core/services/kvPrompter.h"
#include "forms/settings/kvComponentChecklist.h"
#include "forms/settings/kvKioskConfigPage.h"
#include "forms/settings/kvPlantConfigPage.h"
#include "forms/settings/kvTranConfigPage.h"

#include <QComboBox>
#include <QListWidget>
#include <QPushButton>
#include <QTest>
#include <QTreeWidget>

using namespace kv;

namespace {

// A page a module hands over as a class, made by the dialog through its invokable constructor.
class ModulePage : public TkvConfigPage {
    Q_OBJECT
public:
    Q_INVOKABLE explicit ModulePage(QWidget* AParent = nullptr) : TkvConfigPage(AParent) {
        setObjectName(QStringLiteral("ModulePage"));
        setWindowTitle(QStringLiteral("Module"));
    }
};

class Settings : public kvtest::FormsFixture {
protected:
    void SetUp() override {
        FormsFixture::SetUp();
        m_prompts = std::make_unique<kvtest::PromptRecorder>();
        TfrmConfig::RegisterConfigPage([](QWidget* AParent) { return new TfrmKTPThinConfig(AParent); });
    }
    void TearDown() override {
        EXPECT_TRUE(m_prompts->Prompts.isEmpty()) << m_prompts->Prompts.join('\n').toStdString();
        m_prompts.reset();
        TfrmConfig::ClearRegisteredPages();
        FormsFixture::TearDown();
    }
    QVariant Today(int ACode) {
        return params::ReadParam(DB(), 0, ACode, QDateTime(QDate::currentDate(), QTime(0, 0)));
    }
    // Shows the dialog and clicks the tree node of page APage (0: "Default"); the tree must list ANodes.
    template <class Page> Page* OpenPage(kv::TfrmConfig& ADialog, int APage, int ANodes) {
        ADialog.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&ADialog));
        auto* tree = ADialog.findChild<QTreeWidget*>(QStringLiteral("trvConfig"));
        EXPECT_EQ(tree->topLevelItemCount(), ANodes);
        if (tree->topLevelItemCount() <= APage) return nullptr;
        QTest::mouseClick(tree->viewport(), Qt::LeftButton, {},
                          tree->visualItemRect(tree->topLevelItem(APage)).center());
        auto* page = ADialog.findChild<Page*>();
        return page && page->isVisible() ? page : nullptr;
    }

private:
    std::unique_ptr<kvtest::PromptRecorder> m_prompts;
};

TEST_F(Settings, KioskPageSavesItsValuesOnOk) {
    Exec(QStringLiteral("UPDATE _Params SET paramValNum=3 WHERE paramGroup=0 AND paramCode=7732"));
    // No row is valid today for the note flag: saving inserts one dated today.
    Exec(QStringLiteral("DELETE FROM _Params WHERE paramGroup=0 AND paramCode=7733"));
    TfrmConfig dialog(mainWindow);
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    auto* tree = dialog.findChild<QTreeWidget*>(QStringLiteral("trvConfig"));
    ASSERT_EQ(tree->topLevelItemCount(), 2);
    Screenshot(&dialog, QStringLiteral("tools_settings_default"));
    const QRect node = tree->visualItemRect(tree->topLevelItem(1));
    QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, node.center());
    auto* page = dialog.findChild<TfrmKTPThinConfig*>();
    ASSERT_TRUE(page && page->isVisible());
    EXPECT_EQ(page->edFormPathType->currentText(), QStringLiteral("3"));
    EXPECT_EQ(page->edGridPathType->currentText(), QStringLiteral("5")); // unset: the default on first show
    EXPECT_FALSE(page->edNoteInPath->isChecked());

    page->edFormPathType->setFocus();
    QTest::keyClick(page->edFormPathType, Qt::Key_Down);
    QTest::mouseClick(page->edNoteInPath, Qt::LeftButton, {}, QPoint(6, page->edNoteInPath->height() / 2));
    EXPECT_TRUE(page->edNoteInPath->isChecked());
    EXPECT_TRUE(dialog.ApplyEnabled());
    Screenshot(&dialog, QStringLiteral("tools_settings_kiosk"));
    QTest::mouseClick(dialog.findChild<QPushButton*>(QStringLiteral("btnOk")), Qt::LeftButton);

    EXPECT_EQ(Today(TfrmKTPThinConfig::kFormPathType).toInt(), 4);
    EXPECT_EQ(Today(TfrmKTPThinConfig::kGridPathType).toInt(), 5);
    EXPECT_TRUE(Today(TfrmKTPThinConfig::kNoteInPath).toBool());
    EXPECT_EQ(DB()->QueryInteger(
                  QStringLiteral("SELECT COUNT(*) FROM _Params WHERE paramGroup=0 AND paramCode=7733")),
              1);
}

TEST_F(Settings, WritingAParameterWithoutARowValidThenInsertsOne) {
    const QDateTime day(QDate(2030, 5, 1), QTime(10, 0));
    Exec(QStringLiteral("DELETE FROM _Params WHERE paramGroup=7 AND paramCode=1"));
    ASSERT_TRUE(params::WriteParam(DB(), 7, 1, day, QStringLiteral("x'y"), params::ParamType::Text));
    EXPECT_EQ(params::ReadParam(DB(), 7, 1, day).toString(), QStringLiteral("x'y"));
    EXPECT_FALSE(params::ReadParam(DB(), 7, 1, day.addDays(-1)).isValid());
    ASSERT_TRUE(params::WriteParam(DB(), 7, 1, day.addDays(3), QStringLiteral("z"), params::ParamType::Text));
    EXPECT_EQ(params::ReadParam(DB(), 7, 1, day).toString(), QStringLiteral("z")); // the same row, changed
}

// The machinery page: a blank separator is shown as "<space>" and stored as one blank; a stored
// type outside the choices takes its default on first show and is written on OK.
TEST_F(Settings, MachineryPageMapsBlanksAndMendsTypes) {
    TfrmConfig::RegisterConfigPage([](QWidget* AParent) { return new TfrmKTPConfig(AParent); });
    Exec(QStringLiteral("UPDATE _Params SET paramValText=' ' WHERE paramGroup=0 AND paramCode=7706"));
    Exec(QStringLiteral("UPDATE _Params SET paramValNum=3 WHERE paramGroup=0 AND paramCode=7712"));
    TfrmConfig dialog(mainWindow);
    auto* page = OpenPage<TfrmKTPConfig>(dialog, 2, 3);
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->edSep[1]->currentText(), TfrmKTPConfig::SpaceText());
    EXPECT_EQ(page->edSep[0]->currentText(), QStringLiteral("\\"));
    EXPECT_EQ(page->edType[1]->currentText(), QStringLiteral("5"));
    EXPECT_TRUE(page->edKeepRoot->isChecked());
    Screenshot(&dialog, QStringLiteral("tools_settings_machinery"));
    QTest::mouseClick(dialog.findChild<QPushButton*>(QStringLiteral("btnOk")), Qt::LeftButton);
    EXPECT_EQ(Today(7706).toString(), QStringLiteral(" "));
    EXPECT_EQ(Today(7712).toInt(), 5);
    EXPECT_EQ(Today(7705).toString(), QStringLiteral("\\"));
}

// The transaction-documents page: flags with their defaults, the default "Whom" and the component
// list, whose ids are matched whole ("12" never ticks 112) and whose lost entries drop out on save.
TEST_F(Settings, TransactionPageSavesFlagsWhomAndComponents) {
    for (int id : {7, 12, 70, 112}) {
        const QString text = QStringLiteral("C%1").arg(id, 31, 10, QLatin1Char('0'));
        Exec(QStringLiteral("INSERT INTO CatComponent (ccId,ccLangTextId) VALUES (%1,'%2')")
                 .arg(id)
                 .arg(text));
        AddText(100, 1033, text, QStringLiteral("Component %1").arg(id));
    }
    Exec(QStringLiteral("UPDATE _Params SET paramValText='12,7,999' WHERE paramGroup=0 AND paramCode=7729"));
    Exec(QStringLiteral("UPDATE _Params SET paramValBool=NULL WHERE paramGroup=0 AND paramCode=7715"));
    Exec(QStringLiteral("DELETE FROM _Params WHERE paramGroup=0 AND paramCode=7716")); // no row: default
    const QString whom = QStringLiteral("D0000000000000000000000000000001");
    Exec(QStringLiteral("INSERT INTO Resources (resId,resCode) VALUES ('%1','R1')").arg(whom));
    Exec(QStringLiteral("INSERT INTO EI2EI (e2e_eitID,e2eFrom,e2eTo) VALUES ('%1','2000-01-01','2100-01-01')")
             .arg(whom));
    TfrmConfig::RegisterConfigPage([](QWidget* AParent) { return new TfrmKTPTranConfig(AParent); });
    TfrmConfig dialog(mainWindow);
    auto* page = OpenPage<TfrmKTPTranConfig>(dialog, 2, 3);
    ASSERT_NE(page, nullptr);
    EXPECT_FALSE(dialog.ApplyEnabled());
    EXPECT_TRUE(page->Checks.value(7715)->isChecked()); // Null reads as its default
    EXPECT_TRUE(page->Checks.value(7716)->isChecked());
    EXPECT_FALSE(page->Checks.value(7720)->isChecked());
    EXPECT_EQ(page->edRestrictiveComponents->ValueText(), QStringLiteral("12,7")); // in list (name) order
    EXPECT_EQ(page->edDefWhom->currentIndex(), 0);
    ASSERT_GE(page->edDefWhom->findData(whom), 1);

    // The user ticks "Component 70", unticks "Copy Whom", chooses the resource and the note flag.
    TkvComponentChecklist* list = page->edRestrictiveComponents;
    QListWidgetItem* c70 = list->findItems(QStringLiteral("Component 70 - 70"), Qt::MatchExactly).value(0);
    ASSERT_NE(c70, nullptr);
    list->scrollToItem(c70);
    const QRect row = list->visualItemRect(c70);
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, QPoint(row.left() + 10, row.center().y()));
    EXPECT_EQ(c70->checkState(), Qt::Checked);
    QCheckBox* copyWhom = page->Checks.value(7716);
    QTest::mouseClick(copyWhom, Qt::LeftButton, {}, QPoint(6, copyWhom->height() / 2));
    page->edDefWhom->setFocus();
    QTest::keyClick(page->edDefWhom, Qt::Key_Down);
    page->edTranNoteFlag->setFocus();
    QTest::keyClick(page->edTranNoteFlag, Qt::Key_End);
    EXPECT_TRUE(dialog.ApplyEnabled());
    const QString chosen = page->edDefWhom->currentData().toString();
    EXPECT_EQ(chosen, whom);
    Screenshot(&dialog, QStringLiteral("tools_settings_transactions"));
    QTest::mouseClick(dialog.findChild<QPushButton*>(QStringLiteral("btnOk")), Qt::LeftButton);

    EXPECT_EQ(Today(7729).toString(), QStringLiteral("12,7,70")); // 999 no longer exists
    EXPECT_FALSE(Today(7716).toBool());
    EXPECT_TRUE(Today(7715).toBool());
    EXPECT_EQ(Today(7728).toInt(), 2);
    EXPECT_EQ(Today(7719).toString().trimmed(), chosen);
}

} // namespace

namespace {

// A module registers its page through the forms service; the dialog shows it after the pages
// registered before, and a class that is no page is refused.
TEST_F(Settings, APageClassRegisteredThroughTheFormsServiceIsShown) {
    Reload();
    Forms()->RegisterConfigPage(&ModulePage::staticMetaObject);
    TfrmConfig dialog(mainWindow);
    auto* page = OpenPage<ModulePage>(dialog, 2, 3);
    ASSERT_NE(page, nullptr) << "the registered page is not in the dialog";
    auto* tree = dialog.findChild<QTreeWidget*>(QStringLiteral("trvConfig"));
    EXPECT_EQ(tree->topLevelItem(2)->text(0), QStringLiteral("Module"));
    Screenshot(&dialog, QStringLiteral("tools_settings_module_page"));

    for (const QMetaObject* wrong : {static_cast<const QMetaObject*>(nullptr), &QWidget::staticMetaObject}) {
        try {
            Forms()->RegisterConfigPage(wrong);
            ADD_FAILURE() << "a class that is no page was taken";
        } catch (const Exception& E) {
            EXPECT_EQ(E.message(), QStringLiteral("Invalid parameter of RegisterConfigPage!"));
        }
    }
}

} // namespace

#include "settings_Settings_test.moc"
