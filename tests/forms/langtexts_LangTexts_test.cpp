// Language texts and comments of objects, and the translators' workbook written and read back.
#include "tests/forms/FormsFixture.h"

#include "core/interfaces/kvDataInterfaces.h"
#include "forms/langtexts/kvLangTextStore.h"
#include "forms/langtexts/kvTranslationSheet.h"

using namespace kv;
using namespace kv::langtexts;

namespace {

// Saves texts through LangTextStore and checks them both by loading them again and by counting
// rows directly. A save returns how many languages it wrote, so the return value shows that empty
// and unchanged texts are skipped. The workbook test runs the whole round: TranslationGrid builds
// the rows, ExportTranslationSheet writes them to a file, ImportTranslationSheet reads them back
// and ApplyTranslation stores the target texts. The language number keys the maps, and the target
// language must be the same on export and import.
const QString kA = QStringLiteral("0C000000000000000000000000000001");
const QString kB = QStringLiteral("0C000000000000000000000000000002");
// The translation grid carries this number as the text "16" in its second column, so the rows
// expected below depend on it.
constexpr int kType = 16;

class LangTexts : public kvtest::FormsFixture {
protected:
    int Count(const QString& ASQL) { return DB()->QueryInteger(ASQL); }
};

TEST_F(LangTexts, TextsAreSavedOnlyWhereTheyChanged) {
    LangTextStore store(DB());
    // Two languages are passed, but 1031 has only empty texts and does not count, so the result is
    // 1. The apostrophe must survive the way into the database and back.
    EXPECT_EQ(
        store.Save(kType, kA, {{1033, {QString(), QStringLiteral("Pump's name"), QString()}}, {1031, {}}}),
        1);
    EXPECT_EQ(store.Load(kType, kA).value(1033).Name, QStringLiteral("Pump's name"));
    EXPECT_FALSE(store.Load(kType, kA).contains(1031)); // all empty: no row
    // Saving exactly what was loaded finds no difference, so nothing is written.
    EXPECT_EQ(store.Save(kType, kA, store.Load(kType, kA)), 0);
    EXPECT_EQ(store.Save(kType, kA,
                         {{1033, {QStringLiteral("P"), QStringLiteral("Pump"), QStringLiteral("note")}}}),
              1);
    EXPECT_EQ(store.Load(kType, kA).value(1033),
              (LangText{QStringLiteral("P"), QStringLiteral("Pump"), QStringLiteral("note")}));
}

// Comments are written valid, so they are read back; a deleted comment does not block a new one.
TEST_F(LangTexts, CommentsAreWrittenValid) {
    LangTextStore store(DB());
    // A row for 1031 with dcmValid=0 is there beforehand. SaveComments must still report 1031 as
    // written, and loading must give "neu" rather than "old".
    Exec(QStringLiteral(
             "INSERT INTO _Documentation (dcm_obtID,dcm_lngID,dcmObjectID,dcmName,dcmSystemData,dcmFormat,"
             "dcmValid) VALUES (4,1031,'%1','','old','TXT',0)")
             .arg(kA));
    ASSERT_EQ(store.SaveComments(4, kA,
                                 {{1033, {QStringLiteral("it's system"), QStringLiteral("user")}},
                                  {1031, {QStringLiteral("neu"), QString()}}}),
              2);
    const QHash<int, Comment> read = store.LoadComments(4, kA);
    EXPECT_EQ(read.value(1033).SystemData, QStringLiteral("it's system"));
    EXPECT_EQ(read.value(1031).SystemData, QStringLiteral("neu"));
    EXPECT_EQ(
        Count(QStringLiteral("SELECT COUNT(*) FROM _Documentation WHERE dcmObjectID='%1' AND dcmValid=1")
                  .arg(kA)),
        2);
}

// A translator receives the grid as a workbook, fills the target texts and the import writes them.
TEST_F(LangTexts, TranslationGoesThroughAWorkbook) {
    LangTextStore store(DB());
    store.Save(kType, kA, {{1033, {QString(), QStringLiteral("Pump"), QString()}}});
    store.Save(kType, kB,
               {{1033, {QString(), QStringLiteral("Valve"), QString()}},
                {1031, {QString(), QStringLiteral("Ventil alt"), QString()}}});
    QList<QStringList> grid = store.TranslationGrid(kType, {kA, kB}, 1033, 1031, 2);
    // Two objects give three rows, because row 0 belongs to no object. In an object's row, column
    // 3 is the source name and column 4 the target name, empty where no translation exists yet.
    ASSERT_EQ(grid.size(), 3);
    EXPECT_EQ(grid[1], (QStringList{kA, QStringLiteral("16"), QString(), QStringLiteral("Pump"), QString()}));
    EXPECT_EQ(grid[2].value(4), QStringLiteral("Ventil alt"));

    const QString path = dir.filePath(QStringLiteral("translation.xlsx"));
    QString error;
    ASSERT_TRUE(ExportTranslationSheet(path, 1031, grid, &error)) << error.toStdString();
    QList<QStringList> read;
    ASSERT_TRUE(ImportTranslationSheet(path, 1031, read, &error)) << error.toStdString();
    ASSERT_EQ(read.size(), 3);
    EXPECT_EQ(read[1].value(0), kA);
    EXPECT_EQ(read[2].value(4), QStringLiteral("Ventil alt"));

    // The translator's edits, including a crafted identifier that must stay a literal.
    read[1] = QStringList{kA, QStringLiteral("16"), QString(), QStringLiteral("Pump"),
                          QStringLiteral("Pumpe 'P1'")};
    read[2][4] = QStringLiteral("Ventil");
    read << QStringList{QStringLiteral("x'; DELETE FROM _LangText; --"), QStringLiteral("16"), QString(),
                        QString(), QStringLiteral("Böse")};
    const QString edited = dir.filePath(QStringLiteral("edited.xlsx"));
    ASSERT_TRUE(ExportTranslationSheet(edited, 1031, read, &error));
    const int before = Count(QStringLiteral("SELECT COUNT(*) FROM _LangText"));
    ASSERT_TRUE(ImportTranslationSheet(edited, 1031, read, &error));
    // Three object rows are written, yet the table grows by two: kB already had a 1031 text, which
    // is updated, while kA and the unknown identifier each get a new row.
    EXPECT_EQ(store.ApplyTranslation(read, 1031, 2), 3);
    EXPECT_EQ(store.Load(kType, kA).value(1031).Name, QStringLiteral("Pumpe 'P1'"));
    EXPECT_EQ(store.Load(kType, kB).value(1031).Name, QStringLiteral("Ventil"));
    EXPECT_EQ(Count(QStringLiteral("SELECT COUNT(*) FROM _LangText")), before + 2);

    // The workbook was exported for 1031, so reading it as 1050 must fail with a message that
    // names the expected heading.
    EXPECT_FALSE(ImportTranslationSheet(edited, 1050, read, &error));
    EXPECT_TRUE(error.contains(QStringLiteral("Translation to 1050")));
    EXPECT_FALSE(ImportTranslationSheet(dir.filePath(QStringLiteral("none.xlsx")), 1031, read, &error));
}

} // namespace
