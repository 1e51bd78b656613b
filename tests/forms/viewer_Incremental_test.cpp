// An incrementally loaded root list: search by typing reads further portions until the list
// reaches its ask point, then offers a filter by the typed text; selecting all reads every row
// first; reaching the extra row past a portion reads the next one.
#include "controls/grid/kvGridTableView.h"
#include "platform/data/DataSet.h"
#include "tests/forms/viewer_ViewerFixture.h"

#include <QTest>

using namespace kv;
using namespace kvtest;

namespace {

// Checks a root list that reads its rows in portions, using 300 documents named D0001 to D0300 and
// a statement with an ask point of 128. SetUp installs a handler for the search question that
// records the message and the offered text, then answers from filterAnswer and enteredText, so a
// test sets those two before it types. Keys go to the root level's view, after which the tests
// compare the row count of the level's data set and the level's current key.
class IncrementalViewer : public ViewerFixture {
protected:
    void SetUp() override {
        ViewerFixture::SetUp();
        // Rows already in Docs would shift the positions and counts expected below. With them
        // gone, docID equals the row's place in the list: i = 7 inserts (7,'D0007','A').
        Exec(QStringLiteral("DELETE FROM Docs"));
        // D0001 .. D0300: typing "D01" first matches row 100, "D02" row 200.
        for (int i = 1; i <= 300; ++i)
            Exec(QStringLiteral("INSERT INTO Docs (docID,docName,docKind) VALUES (%1,'D%2','A')")
                     .arg(i)
                     .arg(i, 4, 10, QLatin1Char('0')));
        const QString form = AddForm(QStringLiteral("vwIncr"), 3);
        AddFormRight(form, true);
        AddLevel(form, QString(), QStringLiteral("Incr"), 1,
                 AddStatement(
                     QStringLiteral("SELECT /*INCLOAD*/ /*INCSEARCHASKPOINT=128*/ docName,docID FROM Docs "
                                    "ORDER BY docID"),
                     QStringLiteral("docID")));
        // AText goes both ways: it arrives with the proposed filter, which is noted before it can
        // change, and leaves with the text to filter by. An empty enteredText accepts the
        // proposal.
        TkvViewer::SearchQuestion() = [this](const QString& AMessage, QString& AText) {
            questions << AMessage;
            offered = AText;
            AText = enteredText.isEmpty() ? AText : enteredText;
            return filterAnswer;
        };
    }
    void TearDown() override {
        // The handler captures this fixture and is held outside it, so it must be cleared before
        // the fixture is destroyed.
        TkvViewer::SearchQuestion() = nullptr;
        ViewerFixture::TearDown();
    }
    TkvViewer* OpenList() {
        TkvViewer* viewer = Open(QStringLiteral("vwIncr"));
        if (viewer) viewer->RootLevel()->View->setFocus();
        return viewer;
    }
    QStringList questions;
    QString offered, enteredText;
    bool filterAnswer = false;
};

TEST_F(IncrementalViewer, SearchReadsFurtherPortionsUntilTheAskPoint) {
    TkvViewer* viewer = OpenList();
    ASSERT_NE(viewer, nullptr) << messages.join(QLatin1Char('\n')).toStdString();
    TkvViewerLevel* root = viewer->RootLevel();
    ASSERT_TRUE(root->Incremental);
    EXPECT_EQ(root->DataSet->recordCount(), 65) << "a portion and the extra row";

    QTest::keyClicks(root->View, QStringLiteral("D01"));
    // Row 100 lies past the 65 rows read at opening, so the search had to read the next 64, up to
    // 129, to get here.
    EXPECT_EQ(root->GetKeyValue().toInt(), 100);
    EXPECT_TRUE(questions.isEmpty());
    Screenshot(viewer, QStringLiteral("viewer_incremental_search_found"));

    // Row 200 lies past the ask point (128 rows): the user is asked instead, and cancels.
    root->View->cancelSearch();
    // The cancelled search lets these keys start a new text instead of continuing D01.
    QTest::keyClicks(root->View, QStringLiteral("D02"));
    ASSERT_EQ(questions.size(), 1);
    EXPECT_TRUE(questions[0].startsWith(QStringLiteral("Record was not found within first 129 records.")))
        << questions[0].toStdString();
    EXPECT_EQ(offered, QStringLiteral("D02*"));
    QCoreApplication::processEvents();
    EXPECT_FALSE(root->View->isSearching());
    EXPECT_EQ(root->GetKeyValue().toInt(), 1) << "back to the first record";
    EXPECT_EQ(root->DataSet->recordCount(), 129);
}

TEST_F(IncrementalViewer, YesFiltersByTheEnteredText) {
    TkvViewer* viewer = OpenList();
    ASSERT_NE(viewer, nullptr) << messages.join(QLatin1Char('\n')).toStdString();
    TkvViewerLevel* root = viewer->RootLevel();
    filterAnswer = true;
    // Differs from the offered D02* on purpose: that would match the 100 rows D0200 to D0299, so a
    // count of 10 proves the returned text is the one applied.
    enteredText = QStringLiteral("D025*");
    QTest::keyClicks(root->View, QStringLiteral("D02"));
    ASSERT_EQ(questions.size(), 1);
    QCoreApplication::processEvents();
    root->DataSet->fetchAll();
    EXPECT_EQ(root->DataSet->recordCount(), 10) << "D0250 .. D0259";
    EXPECT_EQ(root->GetKeyValue().toInt(), 250);
    Screenshot(viewer, QStringLiteral("viewer_incremental_search_filtered"));
}

TEST_F(IncrementalViewer, SelectAllReadsEveryRowAndTheExtraRowReadsTheNextPortion) {
    TkvViewer* viewer = OpenList();
    ASSERT_NE(viewer, nullptr) << messages.join(QLatin1Char('\n')).toStdString();
    TkvViewerLevel* root = viewer->RootLevel();
    // Down to the extra row: the next portion comes.
    root->View->setFocusedRow(64);
    // Focused row 64 counts from zero, so it is the 65th record, the extra one. Reading on leaves
    // the focus on that record.
    EXPECT_EQ(root->DataSet->recordCount(), 129);
    EXPECT_EQ(root->GetKeyValue().toInt(), 65);

    QTest::keyClick(root->View, Qt::Key_A, Qt::ControlModifier);
    EXPECT_EQ(root->DataSet->recordCount(), 300);
    EXPECT_EQ(root->View->selectedCount(), 300);
    Screenshot(viewer, QStringLiteral("viewer_incremental_all_selected"));
}

} // namespace
