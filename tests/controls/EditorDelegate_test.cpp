// Cells painted and edited through the editor delegate, with the column's properties deciding.
#include "KitTestSupport.h"

#include "controls/editors/kvCheckEdit.h"
#include "controls/editors/kvEditorDelegate.h"
#include "controls/editors/kvNumberEdit.h"

#include <QLineEdit>
#include <QStandardItemModel>
#include <QTableView>

using namespace kv;
using namespace kvtest;

namespace {

// Puts a small item model behind a table view whose delegate asks for editor properties by column:
// number rules for column 0, check box rules for column 1. The tests read the text the delegate
// prepares for a cell, or open an editor in a cell, type, and follow the value back into the
// model. The properties belong to the fixture and are handed out by pointer, so a change to them,
// such as a read-only flag, reaches the editor opened next.
class DelegateTest : public ::testing::Test {
protected:
    void SetUp() override {
        model.setData(model.index(0, 0), 1234.5);
        model.setData(model.index(0, 1), true);
        // A valid variant that holds null, which the number column shows through its NullString as
        // "n/a".
        model.setData(model.index(1, 0), QVariant::fromValue(nullptr));
        model.setData(model.index(1, 1), false);
        number.SetUseThousandSeparator(true);
        number.SetNullString("n/a");
        delegate.PropertiesFor = [this](const QModelIndex& AIndex) -> TkvCustomEditProperties* {
            // The cast gives both branches one common pointer type; the two properties classes
            // have none by themselves.
            return AIndex.column() == 0 ? static_cast<TkvCustomEditProperties*>(&number) : &check;
        };
        view.setItemDelegate(&delegate);
        view.setModel(&model);
        view.resize(320, 120);
        view.show();
        QApplication::setActiveWindow(&view);
        ASSERT_TRUE(QTest::qWaitForWindowActive(&view));
    }
    QString Shown(int ARow, int AColumn) {
        QStyleOptionViewItem option;
        option.initFrom(&view);
        // Makes initStyleOption callable from the fixture, so a cell's text can be read without
        // painting it.
        struct Access : TkvEditorDelegate {
            using TkvEditorDelegate::initStyleOption;
        };
        static_cast<Access&>(delegate).initStyleOption(&option, model.index(ARow, AColumn));
        return option.text;
    }
    QStandardItemModel model{2, 2};
    TkvNumberEditProperties number;
    TkvCheckBoxProperties check;
    QTableView view;
    // Declared last, so it is destroyed before the view it is built with, and the view goes before
    // the properties and the model.
    TkvEditorDelegate delegate{&view};
};

TEST_F(DelegateTest, CellsShowTheDisplayTextOfTheirProperties) {
    LocaleScope locale("en_US");
    EXPECT_EQ(Shown(0, 0), "1,234.5");
    EXPECT_EQ(Shown(1, 0), "n/a");
    view.viewport()->update();
    Shot(&view, "delegate_cells");
}

TEST_F(DelegateTest, InPlaceEditorTypesIntoTheCellWithTheColumnsRules) {
    LocaleScope locale("cs_CZ");
    view.setCurrentIndex(model.index(1, 0));
    view.edit(model.index(1, 0));
    auto* editor = view.findChild<TkvNumberEdit*>();
    ASSERT_TRUE(editor);
    EXPECT_EQ(editor->ActiveProperties(), &number);
    // The point is taken as the Czech decimal comma and the third decimal is refused, so "8.125"
    // ends as "8,12".
    QTest::keyClicks(editor->LineEdit(), "8.125");
    EXPECT_EQ(editor->LineEdit()->text(), "8,12");
    EXPECT_TRUE(editor->IsModified());
    EXPECT_TRUE(editor->IsInplace());
    QTest::keyClick(editor->LineEdit(), Qt::Key_Return);
    EXPECT_DOUBLE_EQ(editor->EditValue().toDouble(), 8.12);
    // The delegate may commit on Return through a queued call, so the model is read after pending
    // events. The editor is not touched from here on, as the view may delete it once it closes.
    QApplication::processEvents();
    EXPECT_DOUBLE_EQ(model.data(model.index(1, 0)).toDouble(), 8.12);
}

TEST_F(DelegateTest, InPlaceEditorTestsTheFlagsOfTheColumnsProperties) {
    number.SetAccess(afVisible | afReadOnly);
    view.setCurrentIndex(model.index(0, 0));
    view.edit(model.index(0, 0));
    auto* editor = view.findChild<TkvNumberEdit*>();
    ASSERT_TRUE(editor);
    EXPECT_FALSE(editor->CanModify());
    EXPECT_EQ(editor->GetAccess(), afVisible); // its own flags are untouched
    QTest::keyClicks(editor->LineEdit(), "9");
    QTest::keyClick(editor->LineEdit(), Qt::Key_Return);
    QApplication::processEvents();
    EXPECT_DOUBLE_EQ(model.data(model.index(0, 0)).toDouble(), 1234.5);
}

} // namespace
