// The master-detail windows of the plant and the catalogue open from their main-menu entries: a
// click on the menu, a click on the entry, and the window shows its master list with every detail
// page filled in when its tab is clicked.
#include "tests/domain/assets/TaskContainerFixture.h"

#include "forms/bases/kvMDIForm.h"
#include "forms/containers/kvContainerKinds.h"

#include <QMdiSubWindow>
#include <QTest>

using namespace assetstest;

namespace {

// Takes three containers in turn through one session: each pass opens a container from the main
// menu, checks its master form, clicks through its detail pages and closes the window before the
// next pass. The container, the messages and the prompts belong to the fixture and are shared by
// the passes. Nothing in the loop clears the two text lists, so they are expected to stay empty
// from one pass to the next.
class ContainerMenuEntries : public TaskContainerFixture {};

TEST_F(ContainerMenuEntries, EachContainerOpensFromItsMenuEntryWithItsMasterAndDetails) {
    struct Case {
        const char* Menu;
        const char* Entry;
        const char* Container;
        const char* Master;
        QStringList Details;
    };
    const Case cases[] = {
        {"actPlantMenu",
         "actMachineTasks",
         "cntMachineTasks",
         "vwMachineTree",
         {QStringLiteral("vwCirFrequency"), QStringLiteral("frmMeasureDefinition")}},
        {"actPlantMenu",
         "actMachineTreeDetails",
         "cntMachineTree",
         "vwMachineTree",
         {QStringLiteral("frmCirDefResource"), QStringLiteral("frmReservedIntStatus"),
          QStringLiteral("frmMeasureDefinition")}},
        {"actCatalogueMenu",
         "actCatItemAltGroups",
         "cntCatItemAltGroups",
         "vwCatItems",
         {QStringLiteral("frmCatg2Cat")}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Entry);
        // A window that does not open ends the whole test, because the steps below go through the
        // container; the messages and prompts gathered so far are printed with the failure.
        ASSERT_NE(
            OpenFromMenu({QStringLiteral("actModulesMenu"), QLatin1String(c.Menu), QLatin1String(c.Entry)},
                         QLatin1String(c.Container)),
            nullptr)
            << messages.join(u'|').toStdString() << prompts->texts.join(u'|').toStdString();
        ASSERT_NE(Inner(c.Master), nullptr) << "the master list is there";
        EXPECT_TRUE(container->IsMasterForm(Inner(c.Master)));
        for (const QString& detail : c.Details) {
            ShowPage(detail.toLatin1().constData());
            kv::TkvMDIForm* form = Inner(detail.toLatin1().constData());
            ASSERT_NE(form, nullptr) << detail.toStdString();
            EXPECT_TRUE(form->isVisible()) << detail.toStdString();
            // A detail must not count as a master, so this is the counterpart of the check on the
            // master form above.
            EXPECT_FALSE(container->IsMasterForm(form)) << detail.toStdString();
            ShotContainer(QStringLiteral("%1_menu_%2").arg(QLatin1String(c.Container), detail));
        }
        EXPECT_TRUE(messages.isEmpty()) << messages.join(u'|').toStdString();
        EXPECT_TRUE(prompts->texts.isEmpty()) << prompts->texts.join(u'|').toStdString();
        // The short wait runs the event loop, so whatever the close has posted is handled before
        // the next pass clicks the menu.
        container->FrameWindow()->close();
        QTest::qWait(20);
    }
}

} // namespace
