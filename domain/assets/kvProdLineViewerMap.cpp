// The production-line tree's map command: the focused node's place shown by the web map the
// settings name, through the desktop's URL handler.
#include "controls/tree/kvTreeList.h"
#include "core/interfaces/kvCore_Interfaces.h"
#include "core/util/kvTypes.h"
#include "core/util/kvVariants.h"
#include "domain/assets/kvProdLineViewer.h"

#include <QDesktopServices>
#include <QUrl>

namespace kv {

namespace {

const char* const kMapSection = "ProdLineMap";
const char* const kMapAddressKey = "Address";
const char* const kDefaultMapAddress = "https://maps.google.com";

QString Coordinate(TkvViewerLevel* ALevel, const char* AField) {
    if (!ALevel->FieldExists(QString::fromLatin1(AField))) return QString();
    const QVariant value = ALevel->GetFieldValue(QString::fromLatin1(AField));
    if (VarIsNull(value) || !value.isValid()) return QString();
    // A decimal comma of the stored text goes to the map as a point.
    return VarToStr(value).trimmed().replace(QLatin1Char(','), QLatin1Char('.'));
}

} // namespace

QString TfrmProdLineViewer::MapAddress() {
    const QString address =
        VarToStr(Tools()->ReadIniValue(QString::fromLatin1(kMapSection), QString::fromLatin1(kMapAddressKey),
                                       QString::fromLatin1(kDefaultMapAddress), QString()))
            .trimmed();
    return address.isEmpty() ? QString::fromLatin1(kDefaultMapAddress) : address;
}

bool TfrmProdLineViewer::HasGeolocation() {
    if (!RootLevel() || !TreeList() || !TreeList()->FocusedNode()) return false;
    return !Coordinate(RootLevel(), "cirGeoLatitude").isEmpty() &&
           !Coordinate(RootLevel(), "cirGeoLongitude").isEmpty();
}

void TfrmProdLineViewer::ShowGeolocation() {
    if (!HasGeolocation()) return;
    QString address = MapAddress();
    while (address.endsWith(QLatin1Char('/')))
        address.chop(1);
    QDesktopServices::openUrl(QUrl(address + QStringLiteral("/maps?t=k&q=%1,%2")
                                                 .arg(Coordinate(RootLevel(), "cirGeoLatitude"),
                                                      Coordinate(RootLevel(), "cirGeoLongitude"))));
}

void TfrmProdLineViewer::RecordChanged() {
    TfrmProdLineBaseViewer::RecordChanged();
    if (IkvToolBar* bar = ToolBar())
        if (IkvAction* action = bar->FindAction(QStringLiteral("actShowGeolocation"), true))
            action->SetEnabled(HasGeolocation());
    // The commands follow the focused node at once, not at the bar's next round.
    UpdateToolBarState();
}

} // namespace kv
