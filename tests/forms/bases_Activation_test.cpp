// Switching between MDI windows as the user does: each activation first hides the main window's
// auto-hide panels and then tells the report manager which form became active and which was
// before; closing the active form tells it the form is gone.
#include "core/interfaces/kvCore_InterfacesSys.h"
#include "forms/bases/kvMDIForm.h"
#include "tests/forms/FormsFixture.h"

#include <QAction>
#include <QMdiSubWindow>
#include <QMenu>
#include <QTest>

using namespace kv;
using namespace kvtest;

namespace {

QString NameOf(QWidget* AForm) {
    return AForm ? AForm->objectName() : QStringLiteral("nil");
}

// The main window as the forms see it: only whether it was asked to hide its panels.
class StandInMain : public QObject, public NullIkvMainForm {
public:
    explicit StandInMain(QStringList* ALog) : m_log(ALog) {}
    void HideAutoHidePanels() override { *m_log << QStringLiteral("hide panels"); }

private:
    QStringList* m_log;
};

class StandInReports : public NullIkvReportManager, public NullIkvReportManagerSys {
public:
    explicit StandInReports(QStringList* ALog) : m_log(ALog) {}
    void UpdateContextReports(QWidget* AForm, QWidget* APrevious, quint8 AEvent) override {
        *m_log << QStringLiteral("reports %1 %2 %3").arg(NameOf(AForm), NameOf(APrevious)).arg(AEvent);
    }

private:
    QStringList* m_log;
};

class Activation : public FormsFixture {
protected:
    void SetUp() override {
        FormsFixture::SetUp();
        SetMainForm(&main);
        Reload();
        forms->SetReportManager(&reports);
        for (const char* name : {"frmLeft", "frmRight"})
            forms->RegisterMDIForm(QString::fromLatin1(name), &TkvMDIForm::staticMetaObject, false, nullptr);
        mainWindow->resize(800, 500);
        mainWindow->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(mainWindow));
    }
    void TearDown() override {
        forms->SetReportManager(nullptr);
        SetMainForm(nullptr);
        FormsFixture::TearDown();
    }
    QWidget* Open(const QString& AName) {
        EXPECT_TRUE(forms->OpenForm(AName, nullptr));
        QWidget* form = forms->FindOpenForm(AName);
        EXPECT_NE(form, nullptr);
        return form;
    }
    // A click into the window, as the user brings it to the front.
    void ClickInto(QWidget* AForm) {
        QTest::mouseClick(AForm, Qt::LeftButton, {}, QPoint(20, 20));
        QApplication::processEvents();
    }
    QStringList log;
    StandInMain main{&log};
    StandInReports reports{&log};
};

TEST_F(Activation, SwitchingWindowsHidesPanelsFirstThenUpdatesTheContextReports) {
    QWidget* left = Open(QStringLiteral("frmLeft"));
    QWidget* right = Open(QStringLiteral("frmRight"));
    ASSERT_TRUE(left && right);
    mdi->tileSubWindows();
    QApplication::processEvents();
    EXPECT_EQ(log.value(log.size() - 1), QStringLiteral("reports frmRight frmLeft 0"))
        << "the last opened is active";

    struct Step {
        QWidget* Clicked;
        QStringList Want;
    };
    const Step steps[] = {
        {left, {QStringLiteral("hide panels"), QStringLiteral("reports frmLeft frmRight 0")}},
        {right, {QStringLiteral("hide panels"), QStringLiteral("reports frmRight frmLeft 0")}},
        {right, {}}, // already active: nothing happens
    };
    int n = 0;
    for (const Step& step : steps) {
        log.clear();
        ClickInto(step.Clicked);
        EXPECT_EQ(log, step.Want) << "click " << n;
        Screenshot(mainWindow, QStringLiteral("forms_activation_click_%1").arg(++n));
    }

    // The user closes the active window from its window menu: the reports hear it closing, and
    // the window left behind becomes active with no previous form.
    log.clear();
    auto* sub = qobject_cast<QMdiSubWindow*>(right->parentWidget());
    ASSERT_NE(sub, nullptr);
    QAction* close = nullptr;
    for (QAction* action : sub->systemMenu()->actions())
        if (action->text().remove(QLatin1Char('&')) == QStringLiteral("Close")) close = action;
    ASSERT_NE(close, nullptr);
    close->trigger();
    QApplication::processEvents();
    EXPECT_EQ(log, (QStringList{QStringLiteral("reports frmRight nil 1"), QStringLiteral("hide panels"),
                                QStringLiteral("reports frmLeft nil 0")}));
    Screenshot(mainWindow, QStringLiteral("forms_activation_after_close"));
}

} // namespace
