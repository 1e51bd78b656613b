#pragma once
// What every service interface of the framework builds on: the forward declarations the areas
// share, the event types, and the service locator's common parts.
//
// How the framework's types map onto Qt:
//   TObject, TComponent      -> QObject*   (a form, control, module or any framework object)
//   TWinControl, TForm        -> QWidget*
//   TDataSet, TField          -> kvdata::DataSet*, kvdata::Field* (platform/data)
//   TDataSource, TFieldType   -> kvdata::DataSource*, kvdata::FieldType
//   string, Variant           -> QString, QVariant (conventions in core/util/kvTypes.h)
//   TDateTime                 -> QDateTime
//   TStrings, array of string -> QStringList; array of Variant -> QVariantList
//   a class reference         -> const QMetaObject*
//   out X (single result)     -> the function's result
//   method pointers           -> std::function (one-slot hooks) or kv::Method (compared ones)
// Interfaces are not reference counted: the object behind one is owned as documented at its interface. What a
// factory creates and hands over is returned in a std::shared_ptr (a factory, a parser: shared by
// their users) or as a raw pointer documented as owned by the caller (a dataset).
//
// Operations keep the framework's declaration order. Interfaces whose operations belong to later
// subsystems (forms, tool bar, reports) carry the operations that the framework lists for them; their
// implementations may refine argument types.
#include "core/util/kvProperties.h"
#include "core/util/kvTypes.h"
#include <functional>
#include <memory>
#include <QDateTime>
#include <QImage>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <vector>

class QMetaObject;
class QWidget;

namespace kvdata {
class DataSet;
class Field;
class DataSource;
enum class FieldType : int;
} // namespace kvdata

namespace kv {

// Types of the data layer, the forms and the modules, used here by pointer or reference only.
class TkvStringList;
class TkvStatementList;
class TkvLangTextLog;
class TkvLookupInfo;
class TInterfaceInfo; // one registered module
class TkvDataSet;
class TkvEntityExtender;
class TkvEntityRowInfoPanel;
class TkvFormCreationInfo;
enum class TkvURLDownloadStatus : int;
class IkvDS;
class IkvDEO;
class IkvSQL;
class IkvDSFactory;
class IkvDocNumReg;
class IkvDocNumRegItem;
class IkvSelectParser;
class IkvSqlParamProvider;
class IkvAction;
class IkvActionSys;
class IkvForms;
class IkvToolBar;
class IkvFormRegInfo;
class IkvInnerFormRegInfo;
class IkvCallerForm;
class IkvAbstractData;
class IkvReportManager;
class IkvReportManagerSys;
class IkvReportHandler;
class IkvReportInitParams;
class IkvMainFormActions;
class IkvMainFormStatus;
class IkvFieldFormLink;
class IkvFormParamsHandler;
class IkvPropertiesStore;
class IkvSingleFormDstBuilder;

using TDataSetNotifyEvent = std::function<void(kvdata::DataSet*)>;
using TFieldNotifyEvent = std::function<void(kvdata::Field*)>;
// IkvDBBase.RunInTransaction's procedure: True commits.
using TkvTransactionProc = std::function<bool()>;
// (sender, progress, maximum, status, status text, var cancel).
using TkvDownloadProgressEvent =
    std::function<void(QObject* ASender, quint32 AProgress, quint32 AProgressMax,
                       TkvURLDownloadStatus AStatusCode, const QString& AStatusText, bool& ACancel)>;
using TkvFormClass = const QMetaObject*;

// The accessors of each area's services (App, DB, Tools, Forms, ...) are a thin service locator:
// the code that implements a service installs a factory (created on first use) or an instance;
// tests install fakes the same way. Main thread only, no locking.

// Raised by an accessor whose service was never installed.
class EkvServiceNotInstalled : public Exception {
public:
    explicit EkvServiceNotInstalled(const QString& AService)
        : Exception(QStringLiteral("The %1 service is not installed.").arg(AService)) {}
};

template <class I> using TkvServiceFactory = std::function<std::shared_ptr<I>()>;

// Releases the five references in the order form registry, application, database, tools,
// socket; the installed factories stay, so a later accessor call creates a new instance.
void ClearServiceGlobals();

} // namespace kv
