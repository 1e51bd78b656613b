// The designer's tools as a user works them: fields dragged from the field list and dropped on
// the bands, elements picked with Shift+click and lined up, names that must be free
// identifiers; the rich-text window's format keys; the preview's zoom spin.
#include "tests/reports/ReportsFixture.h"

#include "controls/editors/kvRichEdit.h"
#include "platform/print/PagePreview.h"
#include "platform/report/ReportModel.h"
#include "platform/report/ReportXml.h"
#include "reports/designer/kvBandCanvas.h"
#include "reports/designer/kvReportDesigner.h"
#include "reports/preview/kvPrintPreview.h"
#include "reports/run/kvRepTemplateRB.h"
#include "reports/texts/kvRtfEditors.h"
#include "tests/common/Screenshot.h"

#include <functional>
#include <QAction>
#include <QDragEnterEvent>
#include <QLineEdit>
#include <QMimeData>
#include <QSpinBox>
#include <QTableWidget>
#include <QTest>
#include <QTextEdit>
#include <QTreeWidget>

using namespace kv;
using namespace kvreport;

namespace {

// The report itself reads from Orders, so a field of that pipeline need not name it while a field
// of Lines must. Positions used by the tests have to stay inside these band heights, 20 and 15.
QString TwoBandLayout() {
    Report r;
    r.DataPipeline = QStringLiteral("Orders");
    r.band(Band::Kind::Detail)->Height = 20;
    r.band(Band::Kind::Summary)->Height = 15;
    return writeLayout(r);
}

// Stores a report with two data sets and opens it in a real designer window, so that the tests can
// drive it by mouse, keyboard and drag events.
class ReportDesignTools : public kvtest::ReportsFixture {
protected:
    // Not owned by the fixture. A test that closes the window itself must set this to null, or
    // TearDown would call close on an object that may already be gone.
    TfrmReportDesigner* designer = nullptr;
    // The base fixture has to come first, as it provides the manager and the data. If an assertion
    // fails here the test body is skipped, but TearDown still runs, hence its null check.
    void SetUp() override {
        ReportsFixture::SetUp();
        const QString report = AddReport(QStringLiteral("rptTools"), 1, TwoBandLayout());
        AddReportDataSet(report, QStringLiteral("Orders"),
                         QStringLiteral("SELECT ordID,ordCustomer,ordAmount FROM tOrders ORDER BY ordID"));
        AddReportDataSet(report, QStringLiteral("Lines"),
                         QStringLiteral("SELECT linOrder,linItem FROM tLines"));
        designer = manager->DesignReport(QStringLiteral("rptTools"));
        ASSERT_NE(designer, nullptr);
        designer->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(designer));
    }
    void TearDown() override {
        if (designer) designer->close();
        // No event loop runs between tests, so objects waiting for deferred deletion are destroyed
        // here by hand, before the base class takes down what they may still use.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        ReportsFixture::TearDown();
    }
    // The pointer belongs to the report open in the designer and must not be deleted or kept
    // beyond it.
    Band* BandOf(Band::Kind AKind) const { return designer->Template()->Report()->findBand(AKind); }
    // Turns millimetres within a band into a canvas point: the corner of the band plus the
    // distance times kPixelsPerMM, cut to whole pixels. Tests expect the exact millimetres back
    // from the canvas, so choose distances that survive this trip.
    QPoint At(Band* ABand, double ALeftMM, double ATopMM) const {
        const QRect r = designer->Canvas()->BandRect(ABand);
        return QPoint(r.left() + int(ALeftMM * TkvBandCanvas::kPixelsPerMM),
                      r.top() + int(ATopMM * TkvBandCanvas::kPixelsPerMM));
    }
    // What the field list hands a drag of the item AText (of the pipeline APipeline; a
    // pipeline itself with an empty APipeline).
    QMimeData* DragOf(const QString& APipeline, const QString& AText) const {
        QTreeWidget* fields = designer->Fields();
        // The same text may occur under several pipelines, so the parent decides which match is
        // meant. With an empty APipeline only a top-level item counts.
        for (QTreeWidgetItem* item : fields->findItems(AText, Qt::MatchRecursive | Qt::MatchExactly)) {
            const bool top = !item->parent();
            if (top ? APipeline.isEmpty() : item->parent()->text(0) == APipeline)
                return fields->model()->mimeData({fields->indexFromItem(item)});
        }
        // No such item. The caller treats null like a refused drop, and owns the data otherwise.
        return nullptr;
    }
    // Drags AData over the canvas to APos and drops it there as the window system delivers it;
    // true when the canvas took the drop.
    bool DropOnCanvas(QMimeData* AData, const QPoint& APos) {
        // Follows the order of a real drag: enter, move, drop. sendEvent returns after the canvas
        // has handled the event, so its acceptance can be read at once. A refusal on enter or move
        // ends the drag, as no drop would be delivered then.
        TkvBandCanvas* canvas = designer->Canvas();
        QDragEnterEvent enter(APos, Qt::CopyAction, AData, Qt::LeftButton, {});
        QApplication::sendEvent(canvas, &enter);
        if (!enter.isAccepted()) return false;
        QDragMoveEvent move(APos, Qt::CopyAction, AData, Qt::LeftButton, {});
        QApplication::sendEvent(canvas, &move);
        if (!move.isAccepted()) {
            // After a refused move the pointer leaves the canvas without dropping, so the canvas
            // gets the matching leave event and no drag is left open on it.
            QDragLeaveEvent leave;
            QApplication::sendEvent(canvas, &leave);
            return false;
        }
        QDropEvent drop(APos, Qt::CopyAction, AData, Qt::LeftButton, {});
        QApplication::sendEvent(canvas, &drop);
        return drop.isAccepted();
    }
    // Arms a placing tool and clicks into the band. The new element becomes the selected one,
    // which is how callers get hold of it. ATool has to be the object name of an existing action,
    // since the result of the search is used unchecked.
    void Place(const char* ATool, Band* ABand, double ALeft, double ATop) {
        designer->findChild<QAction*>(QString::fromLatin1(ATool))->trigger();
        QTest::mouseClick(designer->Canvas(), Qt::LeftButton, {}, At(ABand, ALeft, ATop));
    }
};

} // namespace

TEST_F(ReportDesignTools, FieldsDraggedFromTheListArePlacedWhereTheyAreDropped) {
    TkvBandCanvas* canvas = designer->Canvas();
    Band* detail = BandOf(Band::Kind::Detail);
    Band* summary = BandOf(Band::Kind::Summary);
    const QRect summaryRect = canvas->BandRect(summary);
    struct Drop {
        const char* pipeline;
        const char* item;
        QPoint at;
        Band* band; // nullptr: the drop is refused
        double left, top;
        const char* expectPipeline; // the report's own pipeline is named by none
    };
    const Drop drops[] = {
        {"Orders", "ordAmount", At(detail, 40, 4), detail, 40, 4, ""},
        {"Lines", "linItem", At(summary, 10.5, 2), summary, 10.5, 2, "Lines"},
        // The name strip above a band takes nothing; nor does a pipeline dragged by itself.
        {"Orders", "ordID", QPoint(20, summaryRect.top() - 6), nullptr, 0, 0, ""},
        {"", "Orders", At(detail, 5, 5), nullptr, 0, 0, ""},
    };
    for (const Drop& d : drops) {
        SCOPED_TRACE(d.item);
        // Counted anew for each case, because earlier drops stay in the report. A refused drop
        // must leave the count as it was.
        const int before = int(designer->Template()->Report()->allElements().size());
        std::unique_ptr<QMimeData> data(DragOf(QString::fromLatin1(d.pipeline), QString::fromLatin1(d.item)));
        const bool placed = data && DropOnCanvas(data.get(), d.at);
        EXPECT_EQ(placed, d.band != nullptr);
        EXPECT_EQ(int(designer->Template()->Report()->allElements().size()), before + (placed ? 1 : 0));
        // After a refusal the selection may still be the element of an earlier drop, so the checks
        // below would look at the wrong one.
        if (!d.band) continue;
        Element* e = canvas->Selected();
        ASSERT_NE(e, nullptr);
        EXPECT_EQ(e->kind(), Element::Kind::Field);
        EXPECT_EQ(e->parent(), d.band);
        EXPECT_EQ(e->DataField, QString::fromLatin1(d.item));
        // ordAmount comes from the pipeline of the report and is stored with an empty name;
        // linItem comes from another one and must name Lines.
        EXPECT_EQ(e->DataPipeline, QString::fromLatin1(d.expectPipeline));
        EXPECT_DOUBLE_EQ(e->Left, d.left);
        EXPECT_DOUBLE_EQ(e->Top, d.top);
    }
    EXPECT_TRUE(designer->IsModified());
    kvtest::screenshot(*designer, QStringLiteral("reports"), QStringLiteral("designer_dropped"));

    // The drop is saved like any placed element.
    ASSERT_TRUE(designer->Save());
    // Looks into the stored layout instead of the open report, so it shows that the save carried
    // the dropped field along.
    EXPECT_TRUE(Layout(designer->Template()->ReportID()).contains(QStringLiteral("linItem")));
}

TEST_F(ReportDesignTools, AlignToolsLineTheSelectedElementsUpWithTheFirst) {
    TkvBandCanvas* canvas = designer->Canvas();
    Band* detail = BandOf(Band::Kind::Detail);
    // The first element is the reference and never moves. Right edges: 10 + 30 = 40, so the second
    // starts at 40 - 30 = 10 and the narrower third at 40 - 20 = 20. Horizontal centres: 10 + 15 =
    // 25, which puts the third at 25 - 10 = 15. All are 5 high, so tops, bottoms and vertical
    // centres all end at top 2.
    struct Case {
        const char* action;
        double left[3], top[3];
    };
    // Elements 30 by 5 mm (the third 20 wide) at (10,2), (60,8) and (100,12).
    const Case cases[] = {
        {"actAlignLefts", {10, 10, 10}, {2, 8, 12}},       {"actAlignRights", {10, 10, 20}, {2, 8, 12}},
        {"actAlignTops", {10, 60, 100}, {2, 2, 2}},        {"actAlignBottoms", {10, 60, 100}, {2, 2, 2}},
        {"actAlignHorzCenters", {10, 10, 15}, {2, 8, 12}}, {"actAlignVertCenters", {10, 60, 100}, {2, 2, 2}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.action);
        // The selection is cleared before the elements are deleted, so that the canvas keeps no
        // pointers to freed elements from the case before.
        canvas->Select(nullptr);
        qDeleteAll(detail->elements());
        Place("actPlaceLabel", detail, 10, 2);
        Element* first = canvas->Selected();
        Place("actPlaceMemo", detail, 60, 8);
        Element* second = canvas->Selected();
        Place("actPlaceExpression", detail, 100, 12);
        Element* third = canvas->Selected();
        ASSERT_TRUE(first && second && third);
        // Set before the clicks: a third element of the same width would give the same result for
        // left, right and centre alignment and hide a mix-up between them.
        third->Width = 20;
        // The first picked by a click, the others added with Shift+click.
        QTest::mouseClick(canvas, Qt::LeftButton, {}, canvas->ElementRect(first).center());
        QTest::mouseClick(canvas, Qt::LeftButton, Qt::ShiftModifier, canvas->ElementRect(second).center());
        QTest::mouseClick(canvas, Qt::LeftButton, Qt::ShiftModifier, canvas->ElementRect(third).center());
        // The order counts as well as the members, since the align tools take the first picked
        // element as their reference.
        ASSERT_EQ(canvas->SelectedElements(), (QList<Element*>{first, second, third}));
        designer->findChild<QAction*>(QString::fromLatin1(c.action))->trigger();
        const Element* all[] = {first, second, third};
        for (int i = 0; i < 3; ++i) {
            EXPECT_DOUBLE_EQ(all[i]->Left, c.left[i]) << i;
            EXPECT_DOUBLE_EQ(all[i]->Top, c.top[i]) << i;
        }
        if (QLatin1String(c.action) == QLatin1String("actAlignLefts"))
            kvtest::screenshot(*designer, QStringLiteral("reports"), QStringLiteral("designer_aligned"));
    }
    // A second Shift+click takes an element out; a plain click selects one alone.
    Element* any = detail->elements().value(1);
    QTest::mouseClick(canvas, Qt::LeftButton, Qt::ShiftModifier, canvas->ElementRect(any).center());
    EXPECT_EQ(canvas->SelectedElements().size(), 2);
    QTest::mouseClick(canvas, Qt::LeftButton, {}, canvas->ElementRect(any).center());
    EXPECT_EQ(canvas->SelectedElements(), QList<Element*>{any});
}

TEST_F(ReportDesignTools, AnElementTakesOnlyAFreeIdentifierAsItsNameAtOnceOrWhenSaved) {
    TkvBandCanvas* canvas = designer->Canvas();
    Band* detail = BandOf(Band::Kind::Detail);
    Place("actPlaceLabel", detail, 60, 2);
    // Placed first so that the label under test, placed after it, is the selected element whose
    // properties the sheet shows.
    Element* other = canvas->Selected();
    Place("actPlaceLabel", detail, 10, 2);
    Element* label = canvas->Selected();
    ASSERT_TRUE(other && label);
    QTableWidget* sheet = designer->Properties();
    // Types a name into the property sheet as a user would and confirms it with Return. The row is
    // searched on each call, so the helper does not depend on where the sheet puts Name. It acts
    // on whichever element is selected. A failed assertion inside leaves just the lambda, and the
    // test goes on.
    const auto typeName = [&](const QString& AName) {
        int nameRow = -1;
        for (int r = 0; r < sheet->rowCount(); ++r)
            if (sheet->item(r, 0)->text() == QLatin1String("Name")) nameRow = r;
        ASSERT_GE(nameRow, 0);
        // The rectangle is in viewport coordinates, so the click must go to the viewport and not
        // to the table itself.
        const QRect cell = sheet->visualItemRect(sheet->item(nameRow, 1));
        QTest::mouseClick(sheet->viewport(), Qt::LeftButton, {}, cell.center());
        QTest::keyClick(sheet, Qt::Key_F2);
        QLineEdit* editor = nullptr;
        // Other line edits may exist below the viewport; the visible one is the editor that F2
        // opened.
        for (QLineEdit* e : sheet->viewport()->findChildren<QLineEdit*>())
            if (e->isVisible()) editor = e;
        ASSERT_NE(editor, nullptr);
        // Selects the old name so that the typed one replaces it instead of being added to it.
        QTest::keyClick(editor, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(editor, AName);
        QTest::keyClick(editor, Qt::Key_Return);
        QCoreApplication::processEvents();
    };
    // Reads the name as the sheet shows it, which differs from objectName while a refused name is
    // waiting there.
    const auto shownName = [&] {
        for (int r = 0; r < sheet->rowCount(); ++r)
            if (sheet->item(r, 0)->text() == QLatin1String("Name")) return sheet->item(r, 1)->text();
        return QString();
    };
    // The first two are taken, so a leading underscore and digits further on are fine. A leading
    // digit, a blank, a quote, a dash or a bracket is refused. LBL1 is well formed, so it is
    // refused for being in use, not for its spelling.
    struct Case {
        const char* typed;
        bool taken; // at once; otherwise the element keeps its name and the sheet the typed one
    };
    const Case cases[] = {
        {"lblTotal", true},  {"_second2", true}, {"LBL1", false},   {"2ndLabel", false},
        {"my label", false}, {"lbl'x", false},   {"lbl--x", false}, {"[lbl]", false},
    };
    // Holds the last name the element accepted. After lblTotal and _second2 it stays _second2
    // through the six refusals, while the sheet shows whatever was typed.
    QString own = label->objectName();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        typeName(QString::fromLatin1(c.typed));
        if (c.taken) own = QString::fromLatin1(c.typed);
        EXPECT_EQ(label->objectName(), own);
        EXPECT_EQ(shownName(), QString::fromLatin1(c.typed));
    }
    // The save gives a refused name up: the sheet shows the element's own again.
    ASSERT_TRUE(designer->Save());
    EXPECT_EQ(shownName(), own);
    EXPECT_EQ(designer->UserName(label), own);

    // A name another element gives up before the save is taken at the save.
    typeName(QStringLiteral("lblAmount"));
    // The label asks for a name that the other element still holds. It stays lblAmount until the
    // other one is renamed to lblOther; the save then tries the waiting name again and finds it
    // free.
    const QString held = other->objectName();
    typeName(held); // held by the other label: shown, not taken
    EXPECT_EQ(label->objectName(), QStringLiteral("lblAmount"));
    // Moves the sheet to the other element. The name waiting for the label must survive this
    // change of selection, or the save would have nothing to try again.
    QTest::mouseClick(canvas, Qt::LeftButton, {}, canvas->ElementRect(other).center());
    ASSERT_EQ(canvas->Selected(), other);
    typeName(QStringLiteral("lblOther"));
    EXPECT_EQ(other->objectName(), QStringLiteral("lblOther"));
    ASSERT_TRUE(designer->Save());
    EXPECT_EQ(label->objectName(), held);
    // Searched with its quotes, so that a longer name starting with the same characters cannot
    // pass for it.
    EXPECT_TRUE(Layout(designer->Template()->ReportID()).contains(QStringLiteral("\"") + held + u'"'));
}

TEST_F(ReportDesignTools, TheFormatKeysOfTheRichTextWindowFormatTheSelection) {
    TfrmRtfEditors editors;
    // Takes pairs of name and text; the editor at index 0 belongs to the first pair.
    editors.SetTexts({{QStringLiteral("richBody"), QStringLiteral("<p>Plain words</p>")}});
    editors.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&editors));
    QTextEdit* edit = editors.Editor(0)->TextEdit();
    edit->setFocus();
    struct Case {
        Qt::Key key;
        std::function<bool(const QTextCharFormat&)> has;
    };
    const Case cases[] = {
        {Qt::Key_B, [](const QTextCharFormat& f) { return f.fontWeight() >= QFont::Bold; }},
        {Qt::Key_I, [](const QTextCharFormat& f) { return f.fontItalic(); }},
        {Qt::Key_U, [](const QTextCharFormat& f) { return f.fontUnderline(); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.key));
        // Selects the whole text again for each key, so that both presses of the shortcut work on
        // a selection and not just on what is typed next.
        QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(edit, c.key, Qt::ControlModifier);
        // A cursor of its own, since moving the cursor of the editor would drop the selection that
        // the second press needs.
        QTextCursor probe(edit->document());
        // charFormat describes the character before the position, so 3 looks at the 'a' of
        // "Plain", well inside the formatted text.
        probe.setPosition(3);
        EXPECT_TRUE(c.has(probe.charFormat()));
        if (c.key == Qt::Key_B)
            kvtest::screenshot(editors, QStringLiteral("reports"), QStringLiteral("rtfeditor_bold"));
        QTest::keyClick(edit, c.key, Qt::ControlModifier); // a second press takes it off
        probe.setPosition(3);
        EXPECT_FALSE(c.has(probe.charFormat()));
    }
    // Switching the formats on and off must not have changed the words themselves.
    EXPECT_TRUE(editors.Texts().front().second.contains(QStringLiteral("Plain words")));
}

TEST_F(ReportDesignTools, TheZoomSpinZoomsThePageAndShowsTheZoomItTook) {
    // This test works on the preview alone. The pointer is cleared at once so that TearDown does
    // not close the designer a second time.
    designer->close();
    designer = nullptr;
    TfrmPrintPreview* preview = manager->RunReport(true, QStringLiteral("rptTools"), nullptr, 1, false);
    ASSERT_NE(preview, nullptr);
    QSpinBox* spin = preview->ZoomSpin();
    ASSERT_NE(spin, nullptr);
    EXPECT_EQ(spin->minimum(), 20);
    EXPECT_EQ(spin->maximum(), 270);
    kvprint::PagePreview* page = preview->preview();
    struct Case {
        // Null means that nothing is typed and the key alone acts on the value left by the case
        // before, so the order of the cases matters: 150, up to 160, down to 150.
        const char* typed;
        Qt::Key key;
        int percent;
    };
    const Case cases[] = {
        {"150", Qt::Key_Return, 150}, // typed and accepted
        {nullptr, Qt::Key_Up, 160},   // stepped
        {nullptr, Qt::Key_Down, 150}, {"270", Qt::Key_Return, 270},
        {nullptr, Qt::Key_Up, 270}, // the top stays the top
        {"5", Qt::Key_Return, 20},  // below the bottom: the bottom
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.percent);
        spin->setFocus();
        if (c.typed) {
            // Without selecting first, the digits would be added to the number already shown.
            spin->selectAll();
            QTest::keyClicks(spin, QString::fromLatin1(c.typed));
        }
        QTest::keyClick(spin, c.key);
        // The page keeps its zoom as a factor, so 1.5 stands for 150 percent; rounding takes up
        // small floating-point errors.
        EXPECT_EQ(qRound(page->zoom() * 100), c.percent);
        // A zoom set through the spin must also switch the page to a fixed factor, as a fitting
        // mode would work out its own zoom.
        EXPECT_EQ(page->zoomMode(), kvprint::PagePreview::ZoomMode::Factor);
    }
    // Zooming in and out by the tool bar stops at the spin's ends.
    const std::pair<const char*, int> ends[] = {{"actZoomIn", 270}, {"actZoomOut", 20}};
    for (const auto& [name, end] : ends) {
        SCOPED_TRACE(name);
        // Twenty steps are meant to run past the end, so the last ones press against the limit.
        // The second pass starts at 270 and has to come all the way down to 20.
        for (int i = 0; i < 20; ++i)
            preview->action(QString::fromLatin1(name))->trigger();
        EXPECT_EQ(qRound(page->zoom() * 100), end);
        EXPECT_EQ(spin->value(), end);
    }
    // Zoomed another way, the spin shows the zoom the page took.
    preview->action(QStringLiteral("actZoomIn"))->trigger();
    // The spin cannot show values outside its range, so the expected value is bounded the same
    // way: a page at 0.15 would show as 20.
    EXPECT_EQ(spin->value(), qBound(20, qRound(page->zoom() * 100), 270));
    // The zoom now follows from the size of the window and no fixed number can be expected, so the
    // spin is compared with what the page reports.
    page->setZoomMode(kvprint::PagePreview::ZoomMode::WholePage);
    EXPECT_EQ(spin->value(), qBound(20, qRound(page->zoom() * 100), 270));
    kvtest::screenshot(*preview, QStringLiteral("reports"), QStringLiteral("reportpreview_zoom"));
    // The fixture looks after the designer only, so the test deletes the preview itself, before
    // TearDown takes down the data behind it.
    delete preview;
}
