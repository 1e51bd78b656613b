// Loading the package file of a module: version checks against _Versions, the two exports and
// the start of an on-demand module.
#include "core/app/kvModules.h"
#include "core/app/kvPackageInfo.h"
#include "core/interfaces/kvCore_InterfacesSys.h"
#include "core/interfaces/kvNotifications.h"
#include "core/services/kvAppException.h"
#include "core/util/kvFormat.h"
#include "core/util/kvSqlLiterals.h"
#include "core/util/kvTypes.h"

#include <QFileInfo>

namespace kv {

namespace {

QString WithoutExtension(const QString& AFileName) {
    const qsizetype dot = AFileName.lastIndexOf(u'.');
    // The dot counts only after the last slash, so a dot in a folder name is left alone:
    // "mods/abcd.bin" becomes "mods/abcd", but "mods.d/abcd" stays whole. Without a dot or a slash
    // both searches give -1 and the name is returned unchanged.
    return dot > AFileName.lastIndexOf(u'/') ? AFileName.left(dot) : AFileName;
}

QString VersionText(const QString& AVersion) {
    return FormatVarDef(AVersion.trimmed(), QStringLiteral("?"));
}

const QString CoreVersionQuestion =
    QStringLiteral("Package %s is compatible with core version %s.\r\nCurrent core version is %s.\r\n"
                   "Application will not work correctly, data may be damaged!\r\nDo you want %s?");
const QString PackageVersionQuestion =
    QStringLiteral("%0:s is expected version for package %1:s.\r\nCurrent package version is %2:s.\r\n"
                   "Application will not work correctly, data may be damaged!\r\nDo you want %3:s?");

} // namespace

bool AcceptPackageVersions(const TkvPackageInfo& ARecord, const QString& AFile, bool AOnDemand,
                           const TkvModuleList::TShowMessage& AShowMessage) {
    const QString action = AOnDemand ? QStringLiteral("stop action") : QStringLiteral("close application");
    const auto stop = [&](const QString& AQuestion) {
        // Only an explicit Yes stops the load. When no message function is set, no question can be
        // asked and the mismatch does not hold the package back.
        return AShowMessage && AShowMessage(AQuestion, mtConfirmation, {mbYes, mbNo}) == mrYes;
    };
    const QString builtFor = ARecord.CoreVersion.ToString();
    const QString core = App()->GetVersionValue(QStringLiteral("CORE"));
    // The comparison comes first, so the question appears only on a mismatch. Answering No here
    // still leads to the second check, so one package can raise two questions.
    if (core.compare(builtFor, Qt::CaseInsensitive) != 0 &&
        stop(Format(CoreVersionQuestion, {AFile, VersionText(builtFor), VersionText(core), action})))
        return false;
    const QString version = ARecord.PackageVersion.ToString();
    const QString expected = App()->GetVersionValue(ARecord.VerID.ToString());
    if (expected.compare(version, Qt::CaseInsensitive) != 0 &&
        stop(Format(PackageVersionQuestion, {expected, AFile, version, action})))
        return false;
    return true;
}

void TkvModuleList::UnloadPackage(TInterfaceInfo* AInfo) {
    if (!AInfo->Handle) return;
    // QLibrary does not unload its library when it is destroyed, so unload has to come before the
    // reset. With no handle the method returns at once, which lets the failure paths call it
    // without checking.
    AInfo->Handle->unload();
    AInfo->Handle.reset();
}

void TkvModuleList::LoadPackage(TInterfaceInfo* AInfo) {
    // The load counts as failed until the end is reached, so the early returns below need not set
    // the flag themselves.
    LoadError = true;
    UnloadPackage(AInfo);
    QString file = AInfo->PackageFile;
    // When the named file is missing, the same name without its extension is tried:
    // "mods/abcd.bin" falls back to "mods/abcd". The name that was found is then used in the later
    // messages.
    if (!QFileInfo::exists(file) && QFileInfo::exists(WithoutExtension(file))) file = WithoutExtension(file);
    if (!QFileInfo::exists(file)) {
        ShowLoadingError(Format(QStringLiteral("Package '%s' not found (file '%s')."), {AInfo->Code, file}),
                         mtInformation);
        return;
    }
    const auto info = [this](const QString& AText) {
        if (ShowMessage) ShowMessage(AText, mtInformation, {mbOK});
    };
    const auto missingExport = [&](const char* AName) {
        info(Format(QStringLiteral("Initialization method %s of package %s not found."),
                    {QString::fromLatin1(AName), file}));
        UnloadPackage(AInfo);
    };
    // The module object lives in the package's code: it goes before the package does.
    const auto Abandon = [&] {
        if (!AInfo->Loaded) ReleaseModule(AInfo);
        UnloadPackage(AInfo);
    };
    try {
        // The _Packages table is queried only when system parameter 1 is above 100. The test
        // stands before the library is opened, so a package marked as changing is not loaded, and
        // the user is asked to try again.
        if (AppSys()->GetSystemParam(1, nullptr).toInt() > 100 &&
            DB()->QueryBoolean(Format(QStringLiteral("SELECT pkgChanging FROM _Packages WHERE pkgID=%s"),
                                      {VarToQuotedSQL(AInfo->Code)}))) {
            info(Format(QStringLiteral("Pending actualization on module %s.\r\nTry action again later."),
                        {AInfo->PackageName}));
            return;
        }

        AInfo->Handle = std::make_unique<QLibrary>(file);
        if (!AInfo->Handle->load()) {
            // The error text must be taken before the handle is reset, because it belongs to the
            // QLibrary object. The exception is caught below and shown as a loading error.
            const QString reason = AInfo->Handle->errorString();
            AInfo->Handle.reset();
            throw Exception(reason);
        }
        auto getInfo = reinterpret_cast<TkvGetPackageInfo>(AInfo->Handle->resolve(kvGetPackageInfoName));
        if (!getInfo) return missingExport(kvGetPackageInfoName);
        TkvPackageInfo record;
        // The package describes itself through its first export, so its versions can be checked
        // before its second export is called for the module object.
        getInfo(&record);

        if (!AcceptPackageVersions(record, file, AInfo->OnDemand, ShowMessage)) return UnloadPackage(AInfo);

        auto getInterface =
            reinterpret_cast<TkvGetPackageInterface>(AInfo->Handle->resolve(kvGetPackageInterfaceName));
        if (!getInterface) return missingExport(kvGetPackageInterfaceName);
        QObject* object = getInterface();
        auto* notify = Supports<IkvActionNotify>(object);
        auto* package = Supports<IkvPackageInterface>(object);
        if (!notify || !package) {
            if (ShowMessage)
                ShowMessage(
                    QStringLiteral("Result of kvGetPackageInterface do not implement IkvActionNotify and "
                                   "IkvPackageInterface!"),
                    mtError, {mbOK});
            return UnloadPackage(AInfo);
        }
        // The entry is filled before the start because StartModule calls the module through
        // AInfo->Notify.
        AInfo->Instance = object;
        AInfo->Notify = notify;
        AInfo->PackageIntf = package;
        // An on-demand module receives its main-window notification here, as part of loading. If
        // the start fails, StartModule has already released the object, so only the package is
        // left to unload.
        if (AInfo->OnDemand && !StartModule(AInfo)) {
            LoadError = true;
            return UnloadPackage(AInfo);
        }

        AInfo->Loaded = true;
        if (auto* mainForm = Supports<IkvActionNotify>(GetMainForm())) {
            try {
                // The main form gets the library handle to localize the plugin. An error in this
                // step is reported at most, and the module stays loaded.
                mainForm->Notify(kvnLocalizePluginRequest, AInfo->Handle.get());
            } catch (const kvp::Abort&) {
            } catch (const std::exception& E) {
                info(ExceptionMessage(E));
            }
        }
        LoadError = false;
    } catch (const kvp::Abort&) {
        // An Abort ends the load without a message; the handler below shows the error first and
        // then cleans up in the same way.
        Abandon();
    } catch (const std::exception& E) {
        ShowLoadingError(ExceptionMessage(E), mtError);
        Abandon();
    }
}

} // namespace kv
