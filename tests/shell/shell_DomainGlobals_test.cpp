// What the data module keeps for the domain forms, read through the interface the domain sees:
// the plant's settings unset, set in the database, and changed by the user on the configuration
// page of the running program; and the module's ":" parameters through the tools service's macro
// expansion for the administrator and for users with and without resource and right.
#include "shell_TestSupport.h"

#include "controls/base/kvStyles.h"
#include "core/interfaces/kvCore_InterfacesSys.h"
#include "core/services/kvDatedParams.h"
#include "core/util/kvCoding.h"
#include "domain/common/kvDomainGlobals.h"
#include "forms/settings/kvConfigDialog.h"
#include "forms/settings/kvPlantConfigPage.h"
#include "platform/data/DataSet.h"
#include "shell/kvDatMod.h"
#include "shell/kvMain.h"
#include "shell/kvStartup.h"

#include <functional>
#include <gtest/gtest.h>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>

using namespace shelltest;

namespace {

const QString kNovak = QStringLiteral("AD000000000000000000000000000102");
const QString kClerks = QStringLiteral("AD000000000000000000000000000103");
const QString kResource = QStringLiteral("AD000000000000000000000000000104");
const QString kEditUnownedRight = QStringLiteral("6EAB4B55406B4345BD958DA8A751B72A");

void Exec(const QString& ASql) {
    ASSERT_TRUE(kv::DB()->ExecSQL(ASql, true, true)) << ASql.toStdString();
}

void WriteParam(int ACode, const QVariant& AValue, kv::params::ParamType AType) {
    ASSERT_TRUE(kv::params::WriteParam(kv::DB(), 0, ACode, QDateTime(QDate::currentDate(), QTime(0, 0)),
                                       AValue, AType));
}

void ClearParams() {
    Exec(QStringLiteral("DELETE FROM _Params WHERE paramGroup=0 AND paramCode IN (7711,7712,7713,7714,7723,"
                        "7726,7727)"));
}

void SetParams() {
    using kv::params::ParamType;
    WriteParam(7711, 3, ParamType::Number);
    WriteParam(7712, 6, ParamType::Number);
    WriteParam(7713, 1, ParamType::Number);
    WriteParam(7714, 1, ParamType::Number);
    WriteParam(7726, QDateTime(QDate(2024, 3, 1), QTime(0, 0)), ParamType::Date);
    WriteParam(7727, true, ParamType::Boolean);
}

// A resource bound to AUser, named in the program's language.
void GiveResource(const QString& AUser) {
    Exec(QStringLiteral("INSERT INTO Resources (resId,resCode,res_usgID) VALUES ('%1','R-1','%2')")
             .arg(kResource, AUser));
    Exec(QStringLiteral("INSERT INTO _LangText (lnt_obtID,lnt_lngID,lntObjectID,lntShortText) VALUES "
                        "(123,%1,'%2','Maintenance crew')")
             .arg(kv::App()->GetLangID())
             .arg(kResource));
}

// Novak, no administrator, in a group that holds the right to edit other users' documents when
// AGranted.
void AddNovak(bool AGranted) {
    Exec(QStringLiteral(
             "INSERT INTO _UsersGroups (usgID,usgType,usgLoginName,usgName,usg_lngID,usgAdmin,usgPass) "
             "VALUES ('%1',1,'novak','Jan Novak',1033,0,'%2'),('%3',2,NULL,'Clerks',1033,0,NULL)")
             .arg(kNovak, kv::MD5Hex(QStringLiteral("heslo"), 1250), kClerks));
    Exec(QStringLiteral("INSERT INTO _Users2Groups (u2g_usgID,u2gUser_usgID) VALUES ('%1','%2')")
             .arg(kClerks, kNovak));
    if (AGranted)
        Exec(QStringLiteral("INSERT INTO _UsrGrpRights (ugr_usgID,ugr_rigID,ugrReadOnly,ugrValid) VALUES "
                            "('%1','%2',0,1)")
                 .arg(kClerks, kEditUnownedRight));
}

QString AdminID() {
    return kv::App()->GetUserID();
}

class ShellDomainGlobals : public ::testing::Test {
protected:
    void SetUp() override {
        EnsureServices();
        kv::SetUpApplicationObject();
        AdminOnFreshDatabase(dir.path());
    }
    QTemporaryDir dir;
};

struct Kept {
    int Machinery, Resource, Group, Location;
    QVariant ValidityFrom; // invalid: Null expected
    bool Unique;
};

void ExpectKept(const Kept& AWant, const char* ACase) {
    SCOPED_TRACE(ACase);
    kv::IkvDomainGlobals* globals = kv::DomainGlobals();
    ASSERT_NE(globals, nullptr);
    EXPECT_EQ(globals->MachineryPathType(), AWant.Machinery);
    EXPECT_EQ(globals->ResourcePathType(), AWant.Resource);
    EXPECT_EQ(globals->GroupPathType(), AWant.Group);
    EXPECT_EQ(globals->LocationPathType(), AWant.Location);
    if (AWant.ValidityFrom.isValid())
        EXPECT_EQ(globals->DefaultValidityFrom().toDateTime().date(), AWant.ValidityFrom.toDate());
    else
        EXPECT_TRUE(globals->DefaultValidityFrom().isNull());
    EXPECT_EQ(globals->UniqueProducerMarkLabel(), AWant.Unique);
    // The forms' path statements take the machinery path form kept here.
    EXPECT_EQ(kv::Tools()->ExpandMacros(QStringLiteral("#PathTypeMachinery#"), nullptr, true),
              QString::number(AWant.Machinery));
}

// The user opens the settings from the menu, picks the machinery page and changes the path types
// with the keyboard, unticks the default validity and the producer rule, and presses OK.
void ChangeOnConfigurationPage(kv::TfrmDidizivurazMain* AMain) {
    bool driven = false;
    QTimer::singleShot(0, [&] {
        auto* dialog = qobject_cast<kv::TfrmConfig*>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        auto* tree = dialog->findChild<QTreeWidget*>(QStringLiteral("trvConfig"));
        const QList<QTreeWidgetItem*> found = tree->findItems(QStringLiteral("Machinery"), Qt::MatchExactly);
        ASSERT_EQ(found.size(), 1);
        QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, tree->visualItemRect(found[0]).center());
        auto* page = dialog->findChild<kv::TfrmKTPConfig*>();
        ASSERT_TRUE(page && page->isVisible());
        const auto press = [](QComboBox* ACombo, Qt::Key AKey) {
            ACombo->setFocus();
            QTest::keyClick(ACombo, AKey);
        };
        press(page->edType[0], Qt::Key_Down); // 3 -> 4
        press(page->edType[1], Qt::Key_Up);   // 6 -> 5
        press(page->edType[2], Qt::Key_Down); // 1 -> 2
        for (QCheckBox* box : {page->edHasValidityFrom, page->edDefProdMarkLabelIsUnique})
            QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(6, box->height() / 2));
        Screenshot(dialog, QStringLiteral("domain_settings_machinery_page"));
        QTest::mouseClick(dialog->findChild<QPushButton*>(QStringLiteral("btnOk")), Qt::LeftButton);
        driven = true;
    });
    auto* action = AMain->findChild<QAction*>(QStringLiteral("actConfig"));
    ASSERT_NE(action, nullptr);
    action->trigger();
    EXPECT_TRUE(driven);
}

TEST_F(ShellDomainGlobals, KeptSettingsFollowTheDatabaseAndTheConfigurationPage) {
    const Kept defaults{5, 5, 2, 2, QVariant(), false};
    const Kept set{3, 6, 1, 1, QDate(2024, 3, 1), true};
    const Kept changed{4, 5, 2, 1, QVariant(), false};
    struct Case {
        const char* Name;
        std::function<void()> Arrange;                     // before the program starts
        std::function<void(kv::TfrmDidizivurazMain*)> Act; // in the running program
        Kept Want;
    };
    const Case cases[] = {
        {"unset", ClearParams, nullptr, defaults},
        {"set", SetParams, nullptr, set},
        {"changed by the configuration page", SetParams, ChangeOnConfigurationPage, changed},
        // The start only marks them: the first use reads what the database holds then.
        {"set after the start, before their first use", ClearParams,
         [](kv::TfrmDidizivurazMain*) { SetParams(); }, set},
    };
    for (const Case& c : cases) {
        QTemporaryDir caseDir;
        kv::SetUpApplicationObject();
        AdminOnFreshDatabase(caseDir.path());
        c.Arrange();
        Prompts prompts;
        auto main = ShowMainWindow(); // the module loads when the main window announces itself
        if (c.Act) c.Act(main.get());
        ExpectKept(c.Want, c.Name);
        EXPECT_TRUE(prompts.texts.isEmpty()) << prompts.texts.join('\n').toStdString();
        main->close();
    }
}

// Read once at their first use and kept: a later change in the database shows after the next
// load, which itself reads none of them.
TEST_F(ShellDomainGlobals, KeptSettingsAreReadOnceAtTheirFirstUseAndAgainAfterTheNextLoad) {
    const Kept defaults{5, 5, 2, 2, QVariant(), false};
    const Kept set{3, 6, 1, 1, QDate(2024, 3, 1), true};
    ClearParams();
    Prompts prompts;
    auto main = ShowMainWindow();
    ExpectKept(defaults, "first use");
    SetParams();
    ExpectKept(defaults, "kept after a change in the database");
    EXPECT_TRUE(kv::dmoGlobal()->LoadLookups().isEmpty());
    ExpectKept(set, "after the next load");
    EXPECT_TRUE(prompts.texts.isEmpty()) << prompts.texts.join('\n').toStdString();
    main->close();
}

TEST_F(ShellDomainGlobals, TheSharedLookupsStylesAndTimeBaseAreReachedByTheirDomainNames) {
    Prompts prompts;
    auto main = ShowMainWindow();
    kv::IkvDomainGlobals* globals = kv::DomainGlobals();
    ASSERT_EQ(globals, kv::dmoGlobal());
    for (int i = 0; i <= int(kv::TkvSharedLookup::WorkTypeReason); ++i) {
        const auto lookup = kv::TkvSharedLookup(i);
        SCOPED_TRACE(kv::SharedLookupName(lookup).toStdString());
        EXPECT_NE(globals->Lookup(lookup), nullptr);
        EXPECT_EQ(globals->Lookup(lookup), kv::dmoGlobal()->Lookup(kv::SharedLookupName(lookup)));
    }
    EXPECT_EQ(globals->StructuresLookup(), kv::dmoGlobal()->Lookup(QStringLiteral("dstCatStructures")));
    EXPECT_EQ(globals->ComponentsLookup(), kv::dmoGlobal()->Lookup(QStringLiteral("dstCatComponentForms")));
    // The document types are opened by the one who asks.
    kvdata::DataSet* types = globals->TranTypeLookup();
    ASSERT_NE(types, nullptr);
    EXPECT_TRUE(types->isActive());

    ASSERT_NE(globals->GridServPlan(), nullptr);
    using E = kv::TkvStyleSheet::TkvStyleElement;
    EXPECT_EQ(globals->AlternatTreeList()->Style(E::seColumnHeader), globals->Header1());
    EXPECT_EQ(globals->GridServPlan()->Style(E::seContentEven)->objectName(), QStringLiteral("ContentEven1"));
    EXPECT_EQ(globals->GridServReport()->Style(E::seContentEven)->objectName(),
              QStringLiteral("ContentEven2"));
    EXPECT_EQ(globals->GridServReport()->Style(E::seSelection),
              globals->GridServPlan()->Style(E::seSelection));
    EXPECT_EQ(kv::IkvDomainGlobals::TimeBaseDateTime(), QDateTime(QDate(2003, 1, 1), QTime(0, 0)));
    main->close();
}

TEST_F(ShellDomainGlobals, ColonParametersAnswerForTheUserAtEachCall) {
    const QString text =
        QStringLiteral("#PathTypeMachinery#|#pathtyperesource#|#PATHTYPEGROUP#|#PathTypeLocation#|"
                       "#ExtendedQuickDMS#|#CanEditUnownedTran#|#UserResID#|#userresguid#|"
                       "#PathTypeUnknown#");
    const QString quoted = QStringLiteral("'") + kResource + QStringLiteral("'");
    struct Case {
        const char* Name;
        bool Novak;    // else the administrator
        bool Granted;  // Novak's group holds the right
        bool Resource; // the user has a resource
        bool QuickDMS; // the plant's extended quick document setting
        QString Want;
    };
    const Case cases[] = {
        {"administrator, no resource", false, false, false, false,
         QStringLiteral("5|5|2|2|0|1|NULL|NULL|#PathTypeUnknown#")},
        {"administrator with resource", false, false, true, true,
         QStringLiteral("5|5|2|2|1|1|%1|%1|#PathTypeUnknown#").arg(quoted)},
        {"user without the right", true, false, true, false,
         QStringLiteral("5|5|2|2|0|0|%1|%1|#PathTypeUnknown#").arg(quoted)},
        {"user whose group holds the right", true, true, false, true,
         QStringLiteral("5|5|2|2|1|1|NULL|NULL|#PathTypeUnknown#")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        QTemporaryDir caseDir;
        kv::SetUpApplicationObject();
        AdminOnFreshDatabase(caseDir.path());
        ClearParams();
        if (c.Novak) AddNovak(c.Granted);
        if (c.Resource) GiveResource(c.Novak ? kNovak : AdminID());
        if (c.QuickDMS) WriteParam(7723, true, kv::params::ParamType::Boolean);
        if (c.Novak) {
            ASSERT_EQ(kv::AppSys()->Login({QStringLiteral("novak"), QStringLiteral("heslo"), false, 0}), 0);
            ASSERT_FALSE(kv::App()->IsAdmin());
        }
        EXPECT_TRUE(kv::dmoGlobal()->LoadLookups().isEmpty());
        EXPECT_EQ(kv::Tools()->ExpandMacros(text, nullptr, true), c.Want);

        // The document setting and the right are read at each call, not kept.
        WriteParam(7723, !c.QuickDMS, kv::params::ParamType::Boolean);
        EXPECT_EQ(kv::Tools()->ExpandMacros(QStringLiteral("#ExtendedQuickDMS#"), nullptr, true),
                  c.QuickDMS ? QStringLiteral("0") : QStringLiteral("1"));
        if (c.Novak) {
            Exec(c.Granted
                     ? QStringLiteral("DELETE FROM _UsrGrpRights WHERE ugr_usgID='%1'").arg(kClerks)
                     : QStringLiteral("INSERT INTO _UsrGrpRights (ugr_usgID,ugr_rigID,ugrReadOnly,ugrValid) "
                                      "VALUES ('%1','%2',0,1)")
                           .arg(kClerks, kEditUnownedRight));
            EXPECT_EQ(kv::Tools()->ExpandMacros(QStringLiteral("#CanEditUnownedTran#"), nullptr, true),
                      c.Granted ? QStringLiteral("0") : QStringLiteral("1"));
        }
    }
    // A name the module does not know leaves the value as it was.
    QVariant value = QStringLiteral("untouched");
    EXPECT_FALSE(kv::dmoGlobal()->GetParamValue(QStringLiteral(":PathTypeUnknown"), value));
    EXPECT_FALSE(kv::dmoGlobal()->GetParamValue(QStringLiteral("PathTypeMachinery"), value));
    EXPECT_EQ(value.toString(), QStringLiteral("untouched"));
}

} // namespace
