// The layout file: a layout written and read back is the same layout; what cannot be read
// whole (an older program's layout, a damaged file, a newer format) is refused with a reason.
#include "ReportFixture.h"

#include "platform/report/ReportXml.h"

#include <gtest/gtest.h>

using namespace kvreport;

// Starts from the grouped list and adds what is hardest to carry through text: a font, a colour,
// combined alignment flags, a picture and a nested report.
TEST(ReportLayoutTest, WrittenLayoutsReadBackIdentical) {
    auto report = kvreporttest::groupedList();
    report->Landscape = true;
    report->setPaperSizeName(QStringLiteral("Letter"));
    Element* memo =
        report->band(Band::Kind::Summary)->addElement(Element::Kind::Memo, QStringLiteral("memoNote"));
    // Markup characters, quotes, a line break and Cyrillic letters all have to survive XML
    // escaping. A bare line break in an XML attribute, for instance, would be read back as a
    // space.
    memo->Text = QStringLiteral("Two lines\nand \"quotes\" & <tags>, Привет");
    memo->Font = QFont(QStringLiteral("Serif"), 12, QFont::Bold);
    memo->Color = QColor(10, 20, 30);
    memo->Alignment = Qt::AlignRight | Qt::AlignVCenter;
    QImage picture(4, 3, QImage::Format_RGB32);
    picture.fill(Qt::red);
    Element* image =
        report->band(Band::Kind::Title)->addElement(Element::Kind::Image, QStringLiteral("imgLogo"));
    image->Picture = picture;
    Element* sub =
        report->band(Band::Kind::Detail)->addElement(Element::Kind::SubReport, QStringLiteral("subLines"));
    sub->DataPipeline = QStringLiteral("Lines");
    // The nested report has bands of its own, so the writer and the reader have to descend into
    // it.
    sub->subReport()
        ->band(Band::Kind::Detail)
        ->addElement(Element::Kind::Field, QStringLiteral("fldItem"))
        ->DataField = QStringLiteral("Item");

    const QString xml = writeLayout(*report);
    ASSERT_TRUE(xml.contains(u"format=\"1\""));
    const auto back = readLayout(xml);
    // Comparing the second writing with the first covers everything the writer puts out, but a
    // property it left out would be missing from both texts. The direct checks that follow catch
    // such a loss for the properties they name.
    EXPECT_EQ(writeLayout(*back), xml);
    EXPECT_TRUE(back->Landscape);
    EXPECT_EQ(back->PaperSize, QPageSize::Letter);
    const Element* memoBack = back->findElement(QStringLiteral("memoNote"));
    ASSERT_NE(memoBack, nullptr);
    EXPECT_EQ(memoBack->Text, memo->Text);
    EXPECT_EQ(memoBack->Font.bold(), true);
    EXPECT_EQ(memoBack->Alignment, memo->Alignment);
    // The picture is 4 by 3 pixels and filled with one colour, so any pixel inside it would do.
    EXPECT_EQ(back->findElement(QStringLiteral("imgLogo"))->Picture.pixelColor(1, 1), QColor(Qt::red));
    ASSERT_EQ(back->groups().size(), 1);
    EXPECT_EQ(back->groups()[0]->BreakOn, QStringLiteral("Orders.Customer"));
    // fldItem was added to the nested report, so finding it from the outer one shows that the
    // search goes into subreports too.
    EXPECT_EQ(back->findElement(QStringLiteral("fldItem"))->DataField, QStringLiteral("Item"));

    EXPECT_EQ(readLayout(QString())->allElements().size(), 0); // an empty layout is a blank report
}

// Each case pairs a text with a fragment of the message expected for it. Two are object texts in
// different letter case, one breaks off before its tags are closed, and the rest are well-formed
// XML with a wrong root, version, attribute, band or element.
TEST(ReportLayoutTest, LayoutsThatCannotBeReadWholeAreRefusedWithTheReason) {
    const struct {
        const char* xml;
        const char* reason;
    } cases[] = {
        {"object ppReport1: TppReport\n  AutoStop = False\nend", "older program"},
        {"OBJECT ppReport1: TppReport", "older program"},
        {"<report format=\"1\"><band type=\"detail\">", "damaged"},
        {"<report format=\"2\"/>", "newer program (format 2"},
        {"<report/>", "no format version"},
        {"<layout format=\"1\"/>", "not in this program's format"},
        {"<report format=\"1\"><band type=\"detail\" Height=\"x\"/></report>", "Invalid value of \"Height\""},
        {"<report format=\"1\"><band type=\"detail\" Colour=\"red\"/></report>",
         "Unknown attribute \"Colour\""},
        {"<report format=\"1\"><band type=\"middle\"/></report>", "Unknown band \"middle\""},
        {"<report format=\"1\"><band type=\"detail\"><element type=\"label\"/></band></report>",
         "An element without a name"},
        {"<report format=\"1\"><band type=\"detail\"><element type=\"gauge\" name=\"g\"/></band></report>",
         "Unknown element type \"gauge\""},
    };
    for (const auto& c : cases) {
        try {
            // The result is dropped because the call has to throw. Only LayoutError is caught, so
            // an exception of another type fails the test.
            readLayout(QString::fromUtf8(c.xml));
            // ADD_FAILURE records the failure and lets the loop go on to the remaining cases,
            // where FAIL would leave the test.
            ADD_FAILURE() << c.xml << " was read";
        } catch (const LayoutError& e) {
            EXPECT_TRUE(e.text.contains(QString::fromUtf8(c.reason)))
                << c.xml << " -> " << e.text.toStdString();
        }
    }
}
