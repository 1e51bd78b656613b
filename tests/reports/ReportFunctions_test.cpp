// The program's report functions as a report expression calls them: results for the cases
// users meet, the failure of a blank search text, the QR code set on an image element, and
// registration and removal by name.
#include "reports/functions/kvReportFunctions.h"

#include "platform/expr/ExprContext.h"
#include "platform/expr/Expression.h"
#include "tests/common/kvNullServices.h"

#include <gtest/gtest.h>

using namespace kv;

namespace {

// Supplies fixed organisation and user names, so the name functions can be checked against exact
// strings. SetApp must install it before such a clause is evaluated.
class NamesApp : public kvtest::NullIkvApp {
public:
    QString GetOrgName() override { return QStringLiteral("Acme Manufacturing"); }
    QString GetOrgShortName() override { return QStringLiteral("Acme"); }
    QString GetUserName() override { return QStringLiteral("Eva Tester"); }
};

// One image element, "imgCode", that a function can give a picture.
class Context : public kvexpr::ExprContext {
public:
    Context() {
        auto table = std::make_shared<kvexpr::FunctionTable>();
        RegisterReportFunctions(*table);
        functions = table;
        image.setObjectName(QStringLiteral("imgCode"));
    }
    // The one variable name is matched without regard to case. Null or a function name is not
    // claimed here.
    bool knowsVariable(const QString& name) const override {
        return name.compare(u"imgCode", Qt::CaseInsensitive) == 0;
    }
    // The name is ignored because knowsVariable admits just one. The value is a pointer to the
    // member image, so the context must outlive it, and the const_cast is needed because this
    // method is const while kvQRCode writes to the object.
    QVariant variable(const QString&) const override {
        return QVariant::fromValue(const_cast<QObject*>(&image));
    }
    QObject image;

    // A clause that does not parse comes back as a result carrying the parse error, so a test
    // checks parsing and evaluation in one place.
    kvexpr::EvalResult eval(const char* clause) {
        const kvexpr::Expression e = kvexpr::Expression::parse(QString::fromUtf8(clause), *this);
        if (!e.isValid()) return {QVariant(), e.parseError()};
        return e.evaluate(*this);
    }
};

} // namespace

TEST(ReportFunctionsTest, ResultsForTheCasesUsersMeet) {
    SetApp(std::make_shared<NamesApp>());
    Context ctx;
    // The rounding rows show that a half goes up, not away from zero: 2.5 gives 3 and -2.5 gives
    // -2, while -2.6 still gives -3. Negative digits round left of the point, so 1234.5 with -2
    // gives 1200. The case mode is itself case-sensitive: 'LowerCase' lowers the whole text,
    // 'lowercase' yields "Hello world".
    struct Case {
        const char* clause;
        // An invalid QVariant() means that any non-empty text will do, which suits number wording
        // not spelled out here. QString() is a valid variant, so it demands an empty result.
        QVariant expected;
    } cases[] = {
        {"kvRoundTo(2.5, 0)", 3.0},
        {"kvRoundTo(-2.5, 0)", -2.0},
        {"kvRoundTo(-2.6, 0)", -3.0},
        {"kvRoundTo(1234.5, -2)", 1200.0},
        {"kvRoundTo(3.14159, 2)", 3.14},
        {"kvChangeCase('hello WORLD', 'LowerCase')", QStringLiteral("hello world")},
        {"kvChangeCase('hello', 'UpperCase')", QStringLiteral("HELLO")},
        {"kvChangeCase('hELLO wORLD', 'lowercase')", QStringLiteral("Hello world")},
        {"kvReplaceStrings('aXbxc', 'x', '-')", QStringLiteral("a-b-c")},
        {"kvReplaceStrings('', 'x', '-')", QString()},
        {"kvNumberToWordsCsy(0)", QString()},
        {"kvNumberToWordsCsy(21)", QVariant()},
        {"kvDoubleToWords(12.5, 1033, ' ', 'dollars', 'cents', False)", QVariant()},
        {"kvGetOrgName + ' / ' + kvGetOrgShortName", QStringLiteral("Acme Manufacturing / Acme")},
        {"kvGetCurrUserName", QStringLiteral("Eva Tester")},
        {"kvGetActiveFilter", QString()}, // no report panel
    };
    for (const Case& c : cases) {
        const kvexpr::EvalResult r = ctx.eval(c.clause);
        ASSERT_TRUE(r.ok()) << c.clause << ": " << r.error->text().toStdString();
        if (c.expected.isValid()) {
            // Numbers are compared with a tolerance because 3.14 has no exact binary form; other
            // expected values are compared as text.
            if (c.expected.typeId() == QMetaType::Double)
                EXPECT_NEAR(r.value.toDouble(), c.expected.toDouble(), 1e-9) << c.clause;
            else
                EXPECT_EQ(r.value.toString(), c.expected.toString()) << c.clause;
        } else {
            EXPECT_FALSE(r.value.toString().isEmpty()) << c.clause;
        }
    }
    // An empty text to search in is fine and gives an empty result, as in the table, but an empty
    // text to search for is an evaluation error.
    const kvexpr::EvalResult blank = ctx.eval("kvReplaceStrings('abc', '', '-')");
    ASSERT_FALSE(blank.ok());
    EXPECT_EQ(blank.error->message, QStringLiteral("Search string cannot be blank"));
    // Takes the test's application object out again, so its names do not carry over into a later
    // test.
    SetApp(nullptr);
}

TEST(ReportFunctionsTest, QRCodeSetsTheImagesPictureAndNeverRaises) {
    Context ctx;
    const kvexpr::EvalResult made = ctx.eval("kvQRCode(imgCode, 'https://example.org/wo/42')");
    ASSERT_TRUE(made.ok());
    EXPECT_EQ(made.value, QVariant(true));
    // A plain QObject declares no "Picture", so the function's value is stored as a dynamic
    // property. Had nothing been set, the conversion would give a null image, which the next line
    // catches.
    const QImage picture = ctx.image.property("Picture").value<QImage>();
    ASSERT_FALSE(picture.isNull());
    // Square, whole modules of 3 pixels, a quiet zone of 4 modules, dark modules inside.
    EXPECT_EQ(picture.width(), picture.height());
    EXPECT_EQ(picture.width() % 3, 0);
    // Four quiet modules of 3 pixels take pixels 0 to 11, so 11 is the last white one and 12 the
    // first of the dark finder pattern.
    EXPECT_EQ(picture.pixelColor(11, 11), QColor(Qt::white));
    EXPECT_EQ(picture.pixelColor(12, 12), QColor(Qt::black)); // the finder pattern's corner
    EXPECT_EQ(QRCodeImage(QStringLiteral("https://example.org/wo/42")), picture);

    // Without an image element: False, and the report goes on.
    const kvexpr::EvalResult none = ctx.eval("kvQRCode(Null, 'text')");
    ASSERT_TRUE(none.ok());
    EXPECT_EQ(none.value, QVariant(false));
    // The largest QR code holds 2953 bytes, so 8000 lowercase letters cannot fit; the answer is a
    // null image.
    const QString tooLong(8000, QLatin1Char('x'));
    EXPECT_TRUE(QRCodeImage(tooLong).isNull());
}

TEST(ReportFunctionsTest, AllElevenRegisterAndUnregisterByName) {
    kvexpr::FunctionTable table;
    RegisterReportFunctions(table);
    const QStringList names = ReportFunctionNames();
    ASSERT_EQ(names.size(), 11);
    for (const QString& name : names) {
        const kvexpr::Function* f = table.find(name);
        ASSERT_NE(f, nullptr) << name.toStdString();
        EXPECT_EQ(f->category, QStringLiteral("KV Functions"));
        EXPECT_FALSE(f->signature.isEmpty());
    }
    // The signature is compared as a whole, so a changed parameter name or type shows up here.
    EXPECT_EQ(
        table.find(QStringLiteral("kvDoubleToWordsRus"))->signature,
        QStringLiteral("function TkvDoubleToWordsRus(var AValue: Double; AWordSepar: string): string;"));
    // The return value counts the functions removed, so it must equal the number registered.
    EXPECT_EQ(UnregisterReportFunctions(table), 11);
    for (const QString& name : names)
        EXPECT_EQ(table.find(name), nullptr) << name.toStdString();
    EXPECT_NE(table.find(QStringLiteral("Length")), nullptr); // the built-in ones stay
}
