// The SQL memo: completion words popping up while typing, Enter taking the word or making a new
// line, and the styling of key words, strings and comments.
#include "KitTestSupport.h"

#include "controls/memo/kvSqlHighlighter.h"
#include "controls/memo/kvSqlMemo.h"

#include <QAbstractItemView>
#include <QCompleter>
#include <QTextBlock>
#include <QTextLayout>

using namespace kv;
using namespace kvtest;

namespace {

class SqlMemoTest : public ::testing::Test {
protected:
    void SetUp() override {
        memo = w.Add(new TkvSqlMemo);
        memo->setMinimumHeight(140);
        w.Show(420);
        memo->setFocus();
    }
    QAbstractItemView* Popup() const { return memo->Completer()->popup(); }
    Window w;
    TkvSqlMemo* memo = nullptr;
};

TEST_F(SqlMemoTest, PrefixPopsUpWordsAndEnterInsertsTheWord) {
    QTest::keyClicks(memo, "s");
    EXPECT_FALSE(Popup()->isVisible()); // one letter is not enough
    QTest::keyClicks(memo, "e");
    ASSERT_TRUE(Popup()->isVisible());
    EXPECT_EQ(Popup()->currentIndex().data().toString(), "SELECT");
    Shot(Popup(), "sqlmemo_completer_popup");
    QTest::keyClick(memo, Qt::Key_Return);
    EXPECT_FALSE(Popup()->isVisible());
    EXPECT_EQ(memo->toPlainText(), "SELECT");

    QTest::keyClicks(memo, " * fr");
    ASSERT_TRUE(Popup()->isVisible());
    QTest::keyClick(Popup(), Qt::Key_Return); // through the list, as when it holds the keyboard
    EXPECT_EQ(memo->toPlainText(), "SELECT * FROM");

    // Without the list Enter makes a new line; Escape closes the list and keeps the letters.
    QTest::keyClick(memo, Qt::Key_Return);
    QTest::keyClicks(memo, "wh");
    ASSERT_TRUE(Popup()->isVisible());
    QTest::keyClick(memo, Qt::Key_Escape);
    EXPECT_FALSE(Popup()->isVisible());
    QTest::keyClick(memo, Qt::Key_Return);
    EXPECT_EQ(memo->toPlainText(), "SELECT * FROM\nwh\n");
    Shot(&w.widget, "sqlmemo_completed");
}

TEST_F(SqlMemoTest, ArrowsChooseAmongSeveralMatches) {
    memo->SetCompletionWords({"GROUP", "GRANT", "ORDER"});
    QTest::keyClicks(memo, "gr");
    ASSERT_TRUE(Popup()->isVisible());
    EXPECT_EQ(memo->Completer()->completionCount(), 2);
    QTest::keyClick(Popup(), Qt::Key_Down);
    QTest::keyClick(Popup(), Qt::Key_Tab);
    EXPECT_EQ(memo->toPlainText(), "GROUP");
}

// The format of each character of the document: 'k' key word, 's' string, 'c' comment, '.' plain.
QString Styles(TkvSqlMemo* AMemo) {
    const TkvSqlHighlighter* h = AMemo->Highlighter();
    QString out;
    for (QTextBlock b = AMemo->document()->begin(); b.isValid(); b = b.next()) {
        QString line(b.length() - 1, u'.');
        for (const QTextLayout::FormatRange& r : b.layout()->formats()) {
            const QChar mark = r.format == h->KeyWordFormat   ? u'k'
                               : r.format == h->StringFormat  ? u's'
                               : r.format == h->CommentFormat ? u'c'
                                                              : u'?';
            for (int i = r.start; i < r.start + r.length; ++i)
                line[i] = mark;
        }
        out += line + u'|';
    }
    return out;
}

TEST_F(SqlMemoTest, KeyWordsStringsAndCommentsAreStyled) {
    struct Case {
        const char* text;
        const char* styles;
    };
    const Case cases[] = {
        {"select a from T", "kkkkkk...kkkk..|"},
        {"x='--no' -- it's", "..ssssss.ccccccc|"},
        {"'it''s' or", "sssssss.kk|"},
        {"a /* one\ntwo select */ where", "..cccccc|ccccccccccccc.kkkkk|"},
        {"'open\nstill' by", "sssss|ssssss.kk|"},
        {"[Order] order #from @where", "........kkkkk.............|"},
    };
    for (const Case& tc : cases) {
        SCOPED_TRACE(tc.text);
        memo->setPlainText(QString::fromUtf8(tc.text));
        EXPECT_EQ(Styles(memo).toStdString(), tc.styles);
    }
    memo->setPlainText("-- open orders\nSELECT ID, Title FROM WorkOrders\n/* only the late ones */\n"
                       "WHERE Due < GETDATE() AND Note <> 'done'\nORDER BY Due");
    Shot(&w.widget, "sqlmemo_styled");
}

} // namespace
