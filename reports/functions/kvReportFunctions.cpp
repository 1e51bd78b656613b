/*
 * Supplies the functions that report expressions can call and puts them into a function table.
 * Each function is one row of kEntries, and listing, registering and unregistering all walk those
 * rows, so a new function needs just its code and a row. The functions convert their arguments
 * through kvexpr and, apart from the QR code one, let failures reach the report as EvalFailure.
 * The shared table starts without them: RegisterReportFunctions() has to be called on it before
 * expressions using them are parsed.
 */
#include "reports/functions/kvReportFunctions.h"

#include "core/interfaces/kvAppInterfaces.h"
#include "core/interfaces/kvCore_InterfacesSys.h"
#include "core/util/kvNumberWords.h"
#include "platform/expr/ExprValues.h"

#include <cmath>
#include <exception>
#include <qrencode.h>

namespace kv {
namespace {

using kvexpr::Args;
using kvexpr::EvalFailure;

// The margin is counted in modules and the module in pixels. Four light modules on each side are
// the quiet zone the QR standard asks for, so a smaller margin can make codes unreadable.
constexpr int kQRMargin = 4;
constexpr int kQRModule = 3;

// Failures of the services a function calls reach the report as the function's failure.
template <typename F> QVariant passFailures(F&& f) {
    // An EvalFailure passes unchanged, so its own text is kept; other standard exceptions are
    // turned into one carrying their message.
    try {
        return f();
    } catch (const EvalFailure&) {
        throw;
    } catch (const std::exception& e) {
        throw EvalFailure{QString::fromUtf8(e.what())};
    }
}

QVariant roundTo(const Args& a) {
    const double value = kvexpr::toDouble(a[0]);
    const qint64 digits = kvexpr::toInteger(a[1]);
    // ADigit counts decimal places: 2 rounds to hundredths, -2 to hundreds. With -2 the factor is
    // 100, so 1250 gives floor(12.5 + 0.5) * 100 = 1300, while -1250 gives floor(-12.5 + 0.5) *
    // 100 = -1200.
    const double factor = std::pow(10.0, double(-digits));
    // The nearest multiple of the factor; an exact half goes up.
    return QVariant(std::floor(value / factor + 0.5) * factor);
}

QVariant doubleToWords(const Args& a) {
    return passFailures([&] {
        // The order differs from the report's: the language, a[1], goes first and the amount,
        // a[0], fourth.
        return QVariant(AmountInWords(int(kvexpr::toInteger(a[1])), kvexpr::toText(a[2]),
                                      kvexpr::toText(a[3]), kvexpr::toDouble(a[0]), kvexpr::toText(a[4]),
                                      kvexpr::toBoolean(a[5])));
    });
}

QVariant doubleToWordsRus(const Args& a) {
    return passFailures(
        [&] { return QVariant(RoubleAmountInWords(kvexpr::toText(a[1]), kvexpr::toDouble(a[0]))); });
}

QVariant numberToWordsCsy(const Args& a) {
    const qint64 n = kvexpr::toInteger(a[0]);
    // Numbers outside the range give an empty text, not a failure. The test also ensures that the
    // cast to int below loses nothing.
    if (n < 1 || n > 999999999) return QVariant(QString());
    return QVariant(NumberToCzechWords(int(n)));
}

QVariant replaceStrings(const Args& a) {
    const QString search = kvexpr::toText(a[1]);
    // An empty search text would match between all characters, so it is refused before replacing.
    if (search.isEmpty()) throw EvalFailure{QStringLiteral("Search string cannot be blank")};
    QString s = kvexpr::toText(a[0]);
    return QVariant(s.replace(search, kvexpr::toText(a[2]), Qt::CaseInsensitive));
}

QVariant changeCase(const Args& a) {
    const QString s = kvexpr::toText(a[0]);
    const QString method = kvexpr::toText(a[1]);
    // The method names are compared with their case. Any other method, a misspelt one included,
    // gives a capital first letter and the rest small: "hELLO World" becomes "Hello world".
    if (method == u"LowerCase") return QVariant(s.toLower());
    if (method == u"UpperCase") return QVariant(s.toUpper());
    QString out = s.toLower();
    if (!out.isEmpty()) out[0] = out[0].toUpper();
    return QVariant(out);
}

QVariant orgShortName(const Args&) {
    return passFailures([] { return QVariant(App()->GetOrgShortName()); });
}
QVariant orgName(const Args&) {
    return passFailures([] { return QVariant(App()->GetOrgName()); });
}
QVariant currUserName(const Args&) {
    return passFailures([] { return QVariant(App()->GetUserName()); });
}

QVariant activeFilter(const Args&) {
    return passFailures([] {
        IkvFormsSys* forms = FormsSys();
        IkvReportManagerSys* manager = forms ? forms->GetReportManagerSys() : nullptr;
        // Without a forms service or a report manager the filter reads as empty.
        return QVariant(manager ? manager->GetFilterText() : QString());
    });
}

// Never raises: anything that goes wrong answers False and leaves the picture as it was.
QVariant qrCode(const Args& a) {
    try {
        // The type is tested first, so a text or number in place of the image answers False. A
        // null object pointer ends the same way on the next line.
        QObject* image = a[0].typeId() == QMetaType::QObjectStar ? a[0].value<QObject*>() : nullptr;
        if (!image) return QVariant(false);
        const QImage picture = QRCodeImage(kvexpr::toText(a[1]));
        if (picture.isNull()) return QVariant(false);
        image->setProperty("Picture", picture);
        return QVariant(true);
    } catch (...) {
        return QVariant(false);
    }
}

// One row per function: args is the exact number of arguments, call the code to run, and signature
// the text the expression editor shows beside the name.
struct Entry {
    const char* name;
    int args;
    QVariant (*call)(const Args&);
    const char* signature;
};

// clang-format off
const Entry kEntries[] = {
    {"kvRoundTo", 2, roundTo, "function kvRoundTo(var AValue: Double; var ADigit: Integer): Double;"},
    {"kvDoubleToWords", 6, doubleToWords, "function kvDoubleToWords(var AValue: Double; var ALang: Integer; AWordSepar, AWholeEnd, AFracEnd: string; ADigits: Boolean): string;"},
    {"kvDoubleToWordsRus", 2, doubleToWordsRus, "function TkvDoubleToWordsRus(var AValue: Double; AWordSepar: string): string;"},
    {"kvNumberToWordsCsy", 1, numberToWordsCsy, "function kvNumberToWordsCsy(var ANum: Integer): string;"},
    {"kvReplaceStrings", 3, replaceStrings, "function kvReplaceStrings(AString, ASearch, AReplace: string): string;"},
    {"kvChangeCase", 2, changeCase, "function kvChangeCase(AString, AMethod: string): string;"},
    {"kvGetOrgShortName", 0, orgShortName, "function kvGetOrgShortName: string;"},
    {"kvGetOrgName", 0, orgName, "function kvGetOrgName: string;"},
    {"kvGetCurrUserName", 0, currUserName, "function kvGetCurrUserName: string;"},
    {"kvGetActiveFilter", 0, activeFilter, "function kvGetActiveFilter: string;"},
    {"kvQRCode", 2, qrCode, "function kvQRCode(AImage: TppImage; const AText: String): Boolean;"},
};
// clang-format on

} // namespace

QStringList ReportFunctionNames() {
    QStringList names;
    for (const Entry& e : kEntries)
        names << QString::fromLatin1(e.name);
    return names;
}

void RegisterReportFunctions(kvexpr::FunctionTable& ATable) {
    for (const Entry& e : kEntries) {
        ATable.add({QString::fromLatin1(e.name), e.args, e.args, e.call, kReportFunctionCategory,
                    QString::fromLatin1(e.signature)});
    }
}

int UnregisterReportFunctions(kvexpr::FunctionTable& ATable) {
    int removed = 0;
    // Counts just the names the table really held, going by the answer of remove().
    for (const Entry& e : kEntries)
        removed += ATable.remove(QString::fromLatin1(e.name)) ? 1 : 0;
    return removed;
}

std::shared_ptr<kvexpr::FunctionTable> ReportFunctionTable() {
    // Created on the first call and shared by all callers, so a function added through one pointer
    // is seen through the others.
    static const auto table = std::make_shared<kvexpr::FunctionTable>();
    return table;
}

QImage QRCodeImage(const QString& AText) {
    const QByteArray utf8 = AText.toUtf8();
    // Version 0 lets the library choose the smallest symbol that fits, and the last argument keeps
    // upper and lower case apart. The result is null when encoding fails, for instance because the
    // text is too long, and the caller then gets a null image.
    QRcode* code = QRcode_encodeString(utf8.constData(), 0, QR_ECLEVEL_Q, QR_MODE_8, 1);
    if (!code) return QImage();
    // The smallest symbol has 21 modules a side, which gives (21 + 2 * 4) * 3 = 87 pixels.
    const int side = (code->width + 2 * kQRMargin) * kQRModule;
    QImage image(side, side, QImage::Format_RGB32);
    image.fill(Qt::white);
    for (int y = 0; y < code->width; ++y) {
        for (int x = 0; x < code->width; ++x) {
            // Only the lowest bit of each byte says whether the module is dark; the others hold
            // the library's own marks and must be masked off.
            if (!(code->data[y * code->width + x] & 1)) continue;
            // Paints one module as a square of pixels, shifted by the margin: the module at 0, 0
            // covers pixels 12 to 14 both ways.
            for (int dy = 0; dy < kQRModule; ++dy) {
                for (int dx = 0; dx < kQRModule; ++dx)
                    image.setPixel((x + kQRMargin) * kQRModule + dx, (y + kQRMargin) * kQRModule + dy,
                                   0xFF000000);
            }
        }
    }
    // The symbol belongs to the library and goes back to it once its modules have been copied into
    // the image.
    QRcode_free(code);
    return image;
}

} // namespace kv
