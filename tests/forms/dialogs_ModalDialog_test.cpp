// The dialog base: translation on the first show only (or never, for dialogs that decline it),
// the font character set in every case, Enter moving on except on buttons and in grids, styled
// controls.
#include "controls/grid/kvGrid.h"
#include "controls/grid/kvGridTableView.h"
#include "forms/dialogs/kvModalDialog.h"
#include "tests/forms/FormsFixture.h"

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>

using namespace kv;

namespace kvtest {

namespace {

// Counts the character set calls in place of the fixture's own tools, so a test can tell how often
// a dialog asked for them, whether or not it was translated.
class CountingTools : public FormsTestTools {
public:
    int Charsets = 0;
    void ApplyFontCharset(QObject*) override { ++Charsets; }
};

class NoteDialog : public TkvModalDialog {
public:
    explicit NoteDialog(bool ALocalize) : m_localize(ALocalize) {
        // The object name equals the name given to AddForm in SetUp; that is how the "Storekeeper
        // note" text finds this dialog.
        setObjectName(QStringLiteral("dlgStoresNote"));
        auto* layout = new QVBoxLayout(this);
        First = new QLineEdit(this);
        Second = new QLineEdit(this);
        Grid = new TkvGrid(this);
        Ok = new QPushButton(QStringLiteral("OK"), this);
        // With a default button, Enter in a line edit would normally accept a QDialog. That makes
        // the Enter test meaningful: the dialog must stay open when the focus only moves on.
        Ok->setDefault(true);
        connect(Ok, &QPushButton::clicked, this, &QDialog::accept);
        for (QWidget* w : {static_cast<QWidget*>(First), static_cast<QWidget*>(Second),
                           static_cast<QWidget*>(Grid), static_cast<QWidget*>(Ok)})
            layout->addWidget(w);
    }
    bool LocalizeOnShow() const override { return m_localize; }
    QLineEdit* First;
    QLineEdit* Second;
    TkvGrid* Grid;
    QPushButton* Ok;

private:
    bool m_localize;
};

} // namespace

class StoresModalDialog : public FormsFixture {
protected:
    void SetUp() override {
        // The counting tools go in before the base SetUp, so everything it builds already uses
        // them. The typed pointer is kept because the counter has to be read later.
        tools = counting;
        FormsFixture::SetUp();
        const QString id = AddForm(QStringLiteral("dlgStoresNote"));
        AddText(3, 1033, id, QStringLiteral("Storekeeper note"));
        Reload();
    }
    std::shared_ptr<CountingTools> counting = std::make_shared<CountingTools>();
};

TEST_F(StoresModalDialog, TranslatedOnFirstShowOnlyAndCharsetAlways) {
    NoteDialog dialog(true);
    dialog.show();
    EXPECT_EQ(QStringLiteral("Storekeeper note"), dialog.windowTitle());
    dialog.hide();
    dialog.setWindowTitle(QStringLiteral("changed"));
    dialog.show();
    EXPECT_EQ(QStringLiteral("changed"), dialog.windowTitle()) << "translated once";
    // Two shows of one dialog still give a count of 1, so the character set is applied once for a
    // dialog and not at each show.
    EXPECT_EQ(1, counting->Charsets);

    NoteDialog plain(false);
    plain.setWindowTitle(QStringLiteral("as built"));
    plain.show();
    EXPECT_EQ(QStringLiteral("as built"), plain.windowTitle());
    // The dialog that declines translation adds its own call, 1 + 1 = 2, though its title stays as
    // built.
    EXPECT_EQ(2, counting->Charsets);
}

TEST_F(StoresModalDialog, EnterMovesOnButNotOnButtonsOrInGrids) {
    NoteDialog dialog(false);
    dialog.show();
    (void)QTest::qWaitForWindowExposed(&dialog);
    dialog.First->setFocus();
    QTest::keyClick(dialog.First, Qt::Key_Return);
    EXPECT_EQ(dialog.Second, QApplication::focusWidget());
    EXPECT_TRUE(dialog.isVisible());

    // In a grid Enter is the grid's.
    TkvCustomGridTableView* view = dialog.Grid->CreateView(QStringLiteral("Table"));
    dialog.Grid->GetLevels()->Add()->SetGridView(view);
    view->setFocus();
    // The focused widget is read back, as the view may hand the focus to a child; the key has to
    // go where a user's key would go.
    QWidget* focus = QApplication::focusWidget();
    QTest::keyClick(focus, Qt::Key_Return);
    EXPECT_EQ(focus, QApplication::focusWidget());

    dialog.Ok->setFocus();
    QTest::keyClick(dialog.Ok, Qt::Key_Return);
    EXPECT_EQ(QDialog::Accepted, dialog.result());
}

TEST_F(StoresModalDialog, StyledControlsAreListedOnce) {
    NoteDialog dialog(false);
    // The name is registered with blanks around it and found below as "EDFIRST", so names are
    // trimmed and compared without regard to case.
    dialog.AddStyledControl(dialog.First, QStringLiteral("  edFirst "));
    dialog.AddStyledControl(dialog.Second, QString());
    dialog.Second->setObjectName(QStringLiteral("edSecond"));
    // An empty name falls back on the control's object name. The earlier call came before that
    // name was set, so this one makes "edSecond" findable.
    dialog.AddStyledControl(dialog.Second, QString());
    // A null control is passed over: looking up "none" gives null and nothing is listed for it.
    dialog.AddStyledControl(nullptr, QStringLiteral("none"));
    EXPECT_EQ(dialog.First, dialog.StyledControl(QStringLiteral("EDFIRST")));
    EXPECT_EQ(dialog.Second, dialog.StyledControl(QStringLiteral("edSecond")));
    EXPECT_EQ(nullptr, dialog.StyledControl(QStringLiteral("none")));
}

} // namespace kvtest
