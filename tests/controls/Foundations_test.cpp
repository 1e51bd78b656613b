// Component names, style precedence and property paths of the control kit.
#include "controls/base/kvAccess.h"
#include "controls/base/kvComponents.h"
#include "controls/base/kvPropertyPath.h"
#include "controls/base/kvStyles.h"

#include <gtest/gtest.h>
#include <QWidget>

using namespace kv;

namespace pathfixture {
// Holds one property for each kind of value the path tests convert to and from text: bool, enum,
// flag set, double and object reference. The meta-object is what makes these reachable by name, so
// a member without a Q_PROPERTY could not be addressed by a path.
class Footer : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool Footer MEMBER footer)
    Q_PROPERTY(Kinds Kind MEMBER kind)
    Q_PROPERTY(Options Opts READ getOpts WRITE setOpts)
    Q_PROPERTY(double Ratio MEMBER ratio)
    Q_PROPERTY(QObject* Link MEMBER link)
public:
    enum Kinds { skNone, skSum, skCount };
    // Registers the enumerator names with the meta-object, which lets the text "skCount" stand for
    // the value 2.
    Q_ENUM(Kinds)
    enum Option { soNullIgnore = 1, soSelectedRecords = 2, soMultipleSelectedRecords = 4 };
    // The enumerators are single bits, so a set is their OR: soNullIgnore with
    // soMultipleSelectedRecords is 1 | 4 = 5.
    Q_DECLARE_FLAGS(Options, Option)
    Q_FLAG(Options)
    bool footer = false;
    Kinds kind = skNone;
    Options opts;
    Options getOpts() const { return opts; }
    void setOpts(Options o) { opts = o; }
    double ratio = 0;
    // Not owned: the path test points it at an object that belongs to another parent.
    QObject* link = nullptr;
};

// A collection as the meta-object sees it: items is neither a property nor invokable, so a numeric
// path step can reach an element only through count() and at().
class Bands : public QObject {
    Q_OBJECT
public:
    Q_INVOKABLE int count() const { return items.size(); }
    // QList::value() returns a null pointer for an index out of range, where operator[] would
    // assert or read past the end.
    Q_INVOKABLE QObject* at(int i) const { return items.value(i); }
    QList<QObject*> items;
};

class View : public QObject {
    Q_OBJECT
    Q_PROPERTY(QObject* OptionsView READ optionsView)
    Q_PROPERTY(QObject* Bands READ bands)
public:
    // options and bandList are members as well as children. Members are destroyed before the
    // QObject base and detach themselves from the parent as they go, so the base destructor does
    // not delete them a second time.
    View() {
        options.setParent(this);
        bandList.setParent(this);
        for (int i = 0; i < 3; ++i) {
            // A widget cannot be the child of a plain QObject, so the bands have no parent and
            // must be deleted by hand in the destructor.
            auto* band = new QWidget;
            band->setParent(nullptr);
            bandWidgets.append(band);
            // The same pointer goes into both lists: bandWidgets keeps the widget type and the
            // ownership, while items only lends the band to path lookups.
            bandList.items.append(band);
        }
    }
    ~View() override { qDeleteAll(bandWidgets); }
    QObject* optionsView() { return &options; }
    QObject* bands() { return &bandList; }
    Footer options;
    Bands bandList;
    QList<QWidget*> bandWidgets;
};

} // namespace pathfixture
using namespace pathfixture;

namespace {

TEST(Components, FindsByNameCaseInsensitiveDepthFirst) {
    QObject form;
    auto* panel = new QObject(&form);
    panel->setObjectName("pnlTop");
    auto* inner = new QObject(panel);
    inner->setObjectName("edtName");
    auto* later = new QObject(&form);
    later->setObjectName("EDTNAME"); // a sibling after the panel: depth first finds the inner one
    EXPECT_EQ(findComponent(&form, "edtname"), inner);
    EXPECT_EQ(findComponent(&form, "PNLTOP"), panel);
    EXPECT_EQ(findComponent(&form, "missing"), nullptr);
    // The form's own objectName is empty too, yet an empty name finds nothing instead of matching
    // unnamed objects.
    EXPECT_EQ(findComponent(&form, ""), nullptr);
}

struct NameCase {
    const char* field;
    const char* expected;
};

TEST(Components, ItemNamesFromFieldsFollowTheGeneratedNameRule) {
    QObject form;
    auto taken = new QObject(&form);
    taken->setObjectName("grdViewNAME");
    const NameCase cases[] = {
        {"Name", "grdViewName1"},        // taken without regard to case
        {"Order No.", "grdViewOrderNo"}, // characters outside identifiers dropped
        {"1st", "grdViewGridColumn1st"}, // starts with a digit: class name first
        {"#", "grdViewGridColumn"},      // nothing left
        {"pay_rate", "grdViewpay_rate"},
    };
    for (const NameCase& c : cases) {
        SCOPED_TRACE(c.field);
        const QString name = ItemNameForField(&form, "grdView", c.field, "TGridColumn");
        EXPECT_EQ(name, c.expected);
        // Each result becomes a real child of the form, so its name counts as taken for the calls
        // that follow. That is why the second build gets "grdViewName2", after grdViewNAME and
        // grdViewName1, and "grdViewOrderNo1".
        auto* item = new QObject(&form);
        item->setObjectName(name);
    }
    // A second build of the same fields numbers on.
    EXPECT_EQ(ItemNameForField(&form, "grdView", "Name", "TGridColumn"), "grdViewName2");
    EXPECT_EQ(ItemNameForField(&form, "grdView", "Order No.", "TGridColumn"), "grdViewOrderNo1");
}

TEST(Styles, AssignCopiesOnlyAssignedValues) {
    TkvStyle source, target;
    source.SetTextColor(Qt::red);
    target.SetColor(Qt::blue);
    target.Assign(&source);
    EXPECT_EQ(target.Color(), QColor(Qt::blue));
    EXPECT_EQ(target.TextColor(), QColor(Qt::red));
    // Bold was set on neither style, and copying must not turn the source's default into an
    // assigned value.
    EXPECT_FALSE(target.IsAssigned(TkvStyle::svBold));
    QObject other;
    target.Assign(&other); // another kind of source changes nothing
    EXPECT_EQ(target.AssignedValues(), TkvStyle::svColor | TkvStyle::svTextColor);
}

TEST(Styles, ExplicitColourBeatsReadOnlyLookWhichBeatsTheOverlay) {
    const QColor window(Qt::white), text(Qt::black);
    TkvEditStyle style;
    style.Overlay().SetColor(Qt::yellow);
    style.Overlay().SetTextColor(Qt::darkGreen);
    style.Overlay().SetBold(true);
    EXPECT_EQ(style.EffectiveColor(window), window); // overlay only while styled
    style.SetStyled(true);
    EXPECT_EQ(style.EffectiveColor(window), QColor(Qt::yellow));
    EXPECT_TRUE(style.EffectiveBold(false));
    style.SetReadOnlyLook(true);
    // Both read-only greys have three equal bytes, so these checks hold whichever way round the
    // colour bytes are read.
    EXPECT_EQ(style.EffectiveColor(window), ColorFromBGR(0xF0F0F0));
    EXPECT_EQ(style.EffectiveTextColor(text), ColorFromBGR(0x808080));
    EXPECT_TRUE(style.EffectiveBold(false)); // styled bold survives read-only
    // Precedence is settled for each value separately: an own background leaves the text in the
    // read-only grey.
    style.Own().SetColor(Qt::cyan);
    EXPECT_EQ(style.EffectiveColor(window), QColor(Qt::cyan));
    EXPECT_EQ(style.EffectiveTextColor(text), ColorFromBGR(0x808080));
}

TEST(Styles, MainWindowRepositoryHasSevenSheetsWithTheirColours) {
    TkvStyleRepository repo;
    ASSERT_EQ(repo.SheetCount(), 7);
    EXPECT_EQ(repo.Sheet(0)->objectName(), "GridTableView");
    EXPECT_EQ(repo.Sheet(6)->objectName(), "PivotGridStyleSheet");
    EXPECT_EQ(repo.Sheet(2)->Caption, "Veltrano Default");
    TkvStyle* even = repo.StyleByName("gridcontenteven");
    ASSERT_TRUE(even);
    EXPECT_EQ(even->Color(), QColor(0xD9, 0xEA, 0xF7));
    TkvStyle* selection = repo.Sheet(2)->Style(TkvStyleSheet::seSelection);
    ASSERT_TRUE(selection);
    EXPECT_EQ(selection->Color(), QColor(0x0E, 0x1F, 0x54));
    EXPECT_EQ(selection->TextColor(), QColor(Qt::white));
    EXPECT_TRUE(repo.StyleByName("BGridBandHeader"));
}

TEST(Access, HiddenByFlagsStaysHiddenUntilTheBitAndVisibleAreSetAgain) {
    QWidget parent;
    auto* w = new QWidget(&parent);
    TkvAccessState state(w, true);
    // A child that was not hidden explicitly appears together with its parent, which gives the
    // visible starting state the next steps need.
    parent.show();
    EXPECT_TRUE(w->isVisible());
    state.SetAccess(0);
    EXPECT_FALSE(w->isVisible());
    EXPECT_FALSE(state.MayShow(true));
    state.SetAccess(afVisible);
    EXPECT_FALSE(w->isVisible()); // the bit alone does not show
    EXPECT_TRUE(state.MayShow(true));
}

TEST(PropertyPaths, ReadAndWriteThroughObjectsAndCollections) {
    View view;
    EXPECT_TRUE(WritePropertyPathText(&view, "OptionsView.Footer", "True"));
    EXPECT_TRUE(view.options.footer);
    // Written as "OptionsView" and read as "optionsview": property names in a path match without
    // regard to case.
    EXPECT_EQ(ReadPropertyPathText(&view, "optionsview.footer"), "True");

    EXPECT_TRUE(WritePropertyPathText(&view, "OptionsView.Kind", "skCount"));
    EXPECT_EQ(view.options.kind, Footer::skCount);
    EXPECT_EQ(ReadPropertyPathText(&view, "OptionsView.Kind"), "skCount");

    EXPECT_TRUE(WritePropertyPathText(&view, "OptionsView.Opts", "[soNullIgnore,soMultipleSelectedRecords]"));
    EXPECT_EQ(int(view.options.opts), 5);
    EXPECT_EQ(ReadPropertyPathText(&view, "OptionsView.Opts"), "[soNullIgnore,soMultipleSelectedRecords]");

    EXPECT_TRUE(WritePropertyPathText(&view, "OptionsView.Ratio", "0.25"));
    // 0.25 is exact in binary, so the text comes back without rounding digits.
    EXPECT_EQ(ReadPropertyPathText(&view, "OptionsView.Ratio"), "0.25");

    // Index steps count from zero, so 2 is the last of the three bands.
    EXPECT_TRUE(WritePropertyPathText(&view, "Bands.2.minimumWidth", "40"));
    EXPECT_EQ(view.bandWidgets[2]->minimumWidth(), 40);
    EXPECT_EQ(ReadPropertyPath(&view, "Bands.2.minimumWidth").toInt(), 40);

    QObject owner;
    auto* target = new QObject(&owner);
    target->setObjectName("grdMain");
    // The object is looked up by name among the children of the last argument, ignoring case;
    // reading gives the name as the object itself spells it.
    EXPECT_TRUE(WritePropertyPathText(&view, "OptionsView.Link", "GRDMAIN", &owner));
    EXPECT_EQ(view.options.link, target);
    EXPECT_EQ(ReadPropertyPathText(&view, "OptionsView.Link"), "grdMain");
}

TEST(PropertyPaths, MissingStepsAndBadValuesAreRefused) {
    View view;
    // Starts as true so that the check below proves the failed read really cleared it.
    bool ok = true;
    ReadPropertyPathText(&view, "OptionsView.Nothing", &ok);
    EXPECT_FALSE(ok);
    // The view has bands 0 to 2, so step 7 leads to no object and the write reports failure.
    EXPECT_FALSE(WritePropertyPathText(&view, "Bands.7.minimumWidth", "1"));
    EXPECT_FALSE(WritePropertyPathText(&view, "OptionsView.Kind", "skAverage"));
    EXPECT_FALSE(WritePropertyPathText(&view, "OptionsView.Footer", "maybe"));
    EXPECT_FALSE(WritePropertyPathText(&view, "OptionsView.Ratio", "abc"));
    EXPECT_FALSE(WritePropertyPathText(&view, "OptionsView.Link", "nobody", &view));
    // The refused "skAverage" left the property at its initial value.
    EXPECT_EQ(view.options.kind, Footer::skNone);
}

} // namespace

#include "Foundations_test.moc"
