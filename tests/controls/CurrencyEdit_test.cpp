// The currency editor typed into and left, stand-alone and bound to a field.
#include "KitTestSupport.h"

#include "controls/editors/kvNumberEdit.h"

#include <QLineEdit>

using namespace kv;
using namespace kvtest;

namespace {

// Types one amount into a free editor and another into one bound to the Qty field, leaving each so
// that the value is taken over and the text formatted. The locale is set first because the
// separators depend on it.
TEST(CurrencyEdit, TypedAmountShowsGroupedWithTwoDecimalsWhenLeft) {
    LocaleScope locale("en_US");
    auto table = WorkOrders();
    Window w;
    auto* edit = w.Add(new TkvCurrencyEdit(&w.widget));
    auto* bound = w.Add(new TkvDBCurrencyEdit(&w.widget));
    bound->SetDataBinding(&table->source, "Qty");
    w.Show();
    EXPECT_EQ(bound->LineEdit()->text(), "12.50");
    edit->setFocus();
    QApplication::processEvents();
    QTest::keyClicks(edit->LineEdit(), "1234.567");
    // The third decimal is dropped while typing, so the value is 1234.56 and not a rounded
    // 1234.57.
    EXPECT_EQ(edit->LineEdit()->text(), "1234.56");
    w.Leave();
    EXPECT_DOUBLE_EQ(edit->EditValue().toDouble(), 1234.56);
    EXPECT_EQ(edit->LineEdit()->text(), "1,234.56");
    bound->setFocus();
    QApplication::processEvents();
    bound->LineEdit()->selectAll();
    QTest::keyClicks(bound->LineEdit(), "99.9");
    w.Leave();
    EXPECT_DOUBLE_EQ(table->dataSet.fieldByName("Qty").asFloat(), 99.9);
    EXPECT_EQ(bound->LineEdit()->text(), "99.90");
    Shot(&w.widget, "currencyedit_left");
}

} // namespace
