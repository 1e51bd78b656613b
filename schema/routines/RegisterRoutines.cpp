/*
 * Publishes the C++ routines under their SQL names in the registry of the tsql runtime, so that
 * SQL text can call them. Small helpers build a definition from the name, the argument count, the
 * result type or columns and a plain function pointer, and wrap that pointer in a lambda of the
 * signature the runtime calls. Functions that need the connection get it from the context at each
 * call, so no definition is bound to one database. Some entries are written out in full instead of
 * going through a helper.
 */
#include "platform/tsql/Runtime.h"
#include "schema/Routines.h"
#include "schema/routines/AuditRoutines.h"
#include "schema/routines/CascadeRoutines.h"
#include "schema/routines/CatalogueRoutines.h"
#include "schema/routines/CoactionRoutines.h"
#include "schema/routines/DocumentRoutines.h"
#include "schema/routines/OrderRoutines.h"
#include "schema/routines/RateUpdateRoutines.h"
#include "schema/routines/RightsRoutines.h"
#include "schema/routines/SigningRoutines.h"
#include "schema/routines/StatusRoutines.h"
#include "schema/routines/TemplateRoutines.h"
#include "schema/routines/TreeRoutines.h"
#include "schema/routines/UndefinedPartRoutines.h"
#include "schema/routines/UnitRoutines.h"
#include "schema/routines/VarianceRoutines.h"
#include "schema/routines/WorkTypeRoutines.h"

namespace schema {
namespace {

using routines::Args;

// The size stays 0 for types given without a length, such as int, bit or datetime; catNote, a
// varchar without one, gets 0 as well.
sqlclient::ColumnInfo column(const char* name, const char* type, int size = 0) {
    sqlclient::ColumnInfo c;
    c.name = QLatin1String(name);
    c.typeName = QLatin1String(type);
    c.size = size;
    return c;
}

// The type of fn picks the overload: this one is for functions that take the connection. It does
// not set the deterministic flag, so the engine gets no promise that equal arguments give equal
// results.
void scalar(const char* name, int argCount, const char* type, int size,
            QVariant (*fn)(sqlite3*, const Args&)) {
    tsql::RoutineRegistry::instance().add(tsql::ScalarRoutineDef{
        QLatin1String(name), argCount, QLatin1String(type), size,
        [fn](tsql::RoutineContext& ctx, const QVector<QVariant>& args) { return fn(ctx.handle(), args); }});
}

// A routine of its arguments alone (no data, no clock): registered deterministic.
void scalar(const char* name, int argCount, const char* type, QVariant (*fn)(const Args&)) {
    // The size is fixed at 0, which suits the datetime results registered through here. The
    // closing true is the deterministic flag: a function that reads data or the clock must not use
    // this overload, since the engine may reuse the result of an earlier call.
    tsql::RoutineRegistry::instance().add(tsql::ScalarRoutineDef{
        QLatin1String(name), argCount, QLatin1String(type), 0,
        [fn](tsql::RoutineContext&, const QVector<QVariant>& args) { return fn(args); }, true});
}

// Nothing here compares the columns with what fn returns, so a column added, dropped or moved in
// one has to follow in the other.
void table(const char* name, int argCount, QVector<sqlclient::ColumnInfo> columns,
           routines::Rows (*fn)(sqlite3*, const routines::Args&)) {
    tsql::RoutineRegistry::instance().add(tsql::TableRoutineDef{
        QLatin1String(name), argCount, std::move(columns),
        [fn](tsql::RoutineContext& ctx, const QVector<QVariant>& args) { return fn(ctx.handle(), args); }});
}

// For procedures that only act: the batch result is left untouched and fn returns nothing, so an
// exception is its way to report a failure.
void procedure(const char* name, void (*fn)(sqlite3*, const routines::Args&)) {
    tsql::RoutineRegistry::instance().add(
        tsql::ProcedureDef{QLatin1String(name), [fn](tsql::RoutineContext& ctx, const QVector<QVariant>& args,
                                                     sqlclient::BatchResult&) { fn(ctx.handle(), args); }});
}

// A procedure that answers with one result set of these columns.
void procedure(const char* name, QVector<sqlclient::ColumnInfo> columns,
               routines::Rows (*fn)(sqlite3*, const routines::Args&)) {
    // The columns are copied into each result set, not moved, because the definition stays
    // registered and serves later calls.
    tsql::RoutineRegistry::instance().add(tsql::ProcedureDef{
        QLatin1String(name),
        [fn, columns](tsql::RoutineContext& ctx, const QVector<QVariant>& args, sqlclient::BatchResult& out) {
            // fn runs before the push, so a routine that throws adds no result set to the batch.
            out.resultSets.push_back({columns, fn(ctx.handle(), args)});
        }});
}

} // namespace

// Scalars and table functions state how many arguments they take; procedures are registered
// without a count, so their functions get whatever list the call supplies. Names, counts, types
// and columns are what SQL text depends on, while a C++ function can be renamed without touching
// any statement.
void registerRoutines() {
    // char 32 is the length of the keys newKey makes: 32 hexadecimal digits without dashes.
    scalar("FormName2FormID", 1, "char", 32, routines::formName2FormId);
    scalar("GetE2eFromCir", 2, "char", 32, routines::getE2eFromCir);
    scalar("GetCirFromE2e", 1, "char", 32, routines::getCirFromE2e);
    scalar("GetParentForCir", 3, "char", 32, routines::getParentForCir);
    scalar("GetCirPath", 3, "varchar", 4000, routines::getCirPath);
    scalar("GetResPathPri", 3, "varchar", 4000, routines::getResPathPri);
    scalar("GetCatGroupPath", 3, "varchar", 4000, routines::getCatGroupPath);
    scalar("GetCatLocationPath", 3, "varchar", 4000, routines::getCatLocationPath);
    // nextDocumentNumber calls the same function from C++, with the register and the highest
    // number found in it.
    scalar("GenerDocNum", 2, "varchar", 50, routines::generDocNum);
    // Without a size the call picks the overload for functions of their arguments alone, so this
    // scalar and the next are registered as deterministic.
    scalar("kv_combinedateandtime", 2, "datetime", routines::combineDateAndTime);
    scalar("kv_timeof", 1, "datetime", routines::timeOf);
    scalar("IsLogActive", 1, "int", 0, routines::isLogActive);
    scalar("GetTranNotes", 5, "varchar", 4000, routines::getTranNotes);
    scalar("IsCirReadOnly", 3, "int", 0, routines::isCirReadOnly);
    scalar("IsCirHidden", 3, "int", 0, routines::isCirHidden);
    scalar("ConvertUom", 3, "float", 0, routines::convertUom);
    scalar("GetRateByRes", 3, "money", 0, routines::getRateByRes);
    // Written out because neither helper fits: the function takes only the arguments, but the
    // helper for such functions would fix the size at 0 and declare the routine deterministic,
    // while this one has a size of 128 and leaves the flag unset.
    tsql::RoutineRegistry::instance().add(tsql::ScalarRoutineDef{
        QStringLiteral("GetHostName"), 0, QStringLiteral("varchar"), 128,
        [](tsql::RoutineContext&, const QVector<QVariant>& args) { return routines::getHostName(args); }});
    tsql::RoutineRegistry::instance().add(
        tsql::TableRoutineDef{QStringLiteral("GetErefParents"),
                              3,
                              {column("erefTop_eitId", "char", 32), column("erefTop_e2eID", "char", 32),
                               column("erefTopLevelId", "int")},
                              [](tsql::RoutineContext& ctx, const QVector<QVariant>& args) {
                                  return routines::getErefParents(ctx.handle(), args);
                              }});
    tsql::RoutineRegistry::instance().add(tsql::TableRoutineDef{
        QStringLiteral("GetCatItemList"),
        0,
        {column("catId", "char", 32), column("catUserCode", "varchar", 50), column("catCode", "varchar", 50),
         column("catCode2", "varchar", 50), column("lntShortText", "varchar", 100)},
        [](tsql::RoutineContext& ctx, const QVector<QVariant>& args) {
            return routines::getCatItemList(ctx.handle(), args);
        }});
    tsql::RoutineRegistry::instance().add(tsql::TableRoutineDef{
        QStringLiteral("GetCatSourceRow"),
        1,
        {column("cat_cistId", "int"), column("catCode", "varchar", 50), column("catCode2", "varchar", 50),
         column("catName3", "varchar", 100), column("catMarkLabel", "varchar", 100),
         column("catDefault_ccId", "int"), column("catDefault_uomId", "int"),
         column("catDefaultQty", "decimal"), column("cat_catgId", "char", 32),
         column("cat_catlId", "char", 32), column("catNote", "varchar"), column("catCategory", "varchar", 10),
         column("catDimension", "varchar", 100), column("catTechParam1", "varchar", 100),
         column("catTechParam2", "varchar", 100), column("catTechParam3", "varchar", 100),
         column("catDrawingNumber", "varchar", 100), column("catPrice", "money"),
         column("catWeight", "decimal")},
        [](tsql::RoutineContext& ctx, const QVector<QVariant>& args) {
            return routines::getCatSourceRow(ctx.handle(), args);
        }});
    table("GetWorkTypeByCatgID", 2,
          {column("wrtID", "char", 32), column("lntShortcut", "varchar", 15),
           column("lntShortText", "varchar", 100), column("wrtOrder", "int"), column("Def", "bit")},
          routines::getWorkTypeByCatgId);
    table("GetWorkTypeReasonByCir", 4,
          {column("worID", "char", 32), column("wor_wrtID", "char", 32), column("worSpecial", "bit"),
           column("lntShortcut", "varchar", 15), column("lntShortText", "varchar", 100)},
          routines::getWorkTypeReasonByCir);
    procedure("CascadeDeleteCir", routines::cascadeDeleteCir);
    procedure("CascadeDeleteCat", routines::cascadeDeleteCat);
    procedure("RecalcDocTSET", routines::recalcDocTset);
    // The one procedure here that answers with a result set; the column list selects the other
    // overload of the helper.
    procedure("GenerOrders", {column("GeneratedOrders", "int")}, routines::generOrders);
    procedure("CloseOrdersToClose", routines::closeOrdersToClose);
    procedure("GenerOrderFromReq", routines::generOrderFromReq);
    procedure("GenerAutoOrder", routines::generAutoOrder);
    procedure("GenerOrderCoaction", routines::generOrderCoaction);
    procedure("GenerRepCoaction", routines::generRepCoaction);
    procedure("GenerTranMeasure", routines::generTranMeasure);
    procedure("GenerUndefToTree", routines::generUndefToTree);
    procedure("UpdTranResRate", routines::updTranResRate);
    procedure("DMSGenerFromTemplate", routines::dmsGenerFromTemplate);
    procedure("DMSGenerFromTemplates", routines::dmsGenerFromTemplates);
    table("GetCirVariance", 5,
          {column("cirfId", "char", 32), column("cirf_cirId", "char", 32), column("cirfType", "int"),
           column("cirfFrequency", "decimal"), column("cirfFrequency2", "decimal"),
           column("cirf_uomId", "int"), column("cirfTolerance", "decimal"), column("cirfPriority", "int"),
           column("cirfMetricsReadings_cirId", "char", 32), column("cirfVariance", "float"),
           column("cirfVariance_uomId", "int"), column("cirfUomText", "varchar", 15),
           column("cirfLastDate", "datetime"), column("cirfDue", "bit")},
          routines::getCirVariance);
    // Eleven arguments are handed on by position, so one inserted in the middle shifts those
    // behind it for each existing call.
    table("GetTranDates", 11, {column("StartDate", "datetime"), column("FinishDate", "datetime")},
          routines::getTranDates);
    table("GetTranStatus", 2,
          {column("IsCoaction", "bit"), column("HasCoaction", "bit"), column("IsRelatedTask", "bit"),
           column("HasRelatedTask", "bit"), column("IsDerived", "bit"), column("HasDerived", "bit"),
           column("IsMeasure", "bit"), column("HasMeasure", "bit"), column("StatusText", "varchar", 100)},
          routines::getTranStatus);
    table("GetTranStatusIntType", 4,
          {column("tsitID", "int"), column("tsitRestrictedUse", "bit"), column("tsitSignedOnly", "bit"),
           column("tsitLangTextId", "char", 32)},
          routines::getTranStatusIntType);
    // Written out because table() expects a function that takes the connection, and this one works
    // on its argument alone. Group and When are reserved words in T-SQL, so statements there name
    // these columns in brackets, as [Group].
    tsql::RoutineRegistry::instance().add(tsql::TableRoutineDef{
        QStringLiteral("ExtractSigningIDs"),
        1,
        {column("ID", "char", 32), column("Group", "int"), column("Main", "bit"),
         column("GroupSigned", "bit"), column("ByID", "char", 32), column("When", "datetime")},
        [](tsql::RoutineContext&, const QVector<QVariant>& args) {
            return routines::extractSigningIds(args);
        }});
}

} // namespace schema
