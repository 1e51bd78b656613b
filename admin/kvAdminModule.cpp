// The administration module: registrations, shared look-ups and the single-grid datasets.
#include "admin/kvAdminModule.h"

#include "admin/kvActionsForm.h"
#include "admin/kvMenuStructureForm.h"
#include "admin/kvRightsForm.h"
#include "admin/kvTablesForm.h"
#include "core/interfaces/kvNotifications.h"
#include "core/services/kvPrompter.h"
#include "core/util/kvFormat.h"
#include "core/util/kvSqlLiterals.h"
#include "data/dataset/kvDataSet.h"
#include "platform/common/Exception.h"
#include "platform/data/DataSet.h"
#include "platform/data/Field.h"

namespace kv {

namespace {

// The single-grid windows and the field that ties each to its master record.
const std::pair<const char*, const char*> kSingleGridForms[] = {
    {"frmItemRepository", ""},
    {"frmContainerRegister", "ctr_cnsID=cnsID"},
    {"frmContextViews", "cxv_frmID=frmID"},
    {"frmFormFilters", "frmID=frmID"},
    {"frmEntity", ""},
    {"frmFormCallRegister", ""},
};

// The windows of their own, registered as they are built.
const char* const kWindows[] = {
    "frmRepMan",        "frmRights",        "frmActions",         "frmActionStruct",
    "frmTablesFields",  "frmDocumentation", "frmNumReg",          "frmDataSetParams",
    "frmConnMan",       "frmFormControls",  "frmFormDst",         "frmContainers",
    "frmDefaultValues", "frmEntityExtMan",  "frmStyleRepository", "frmFormatRepository",
};

// Window names match whatever their letter case, so BuildDataSet accepts "FRMENTITY" as well as
// "frmEntity".
bool Is(const QString& AName, const char* AExpected) {
    return AName.compare(QLatin1String(AExpected), Qt::CaseInsensitive) == 0;
}

// This helper and the next two differ in the kind number they hand to SetAutoFill: 0, 1 or 5. Only
// Value passes a value along. AField must be a column of the data set's own query.
void NewId(TkvDataSet& ADS, const char* AField, bool AShown = false) {
    ADS.SetAutoFill(QString::fromLatin1(AField), 0, QVariant(), AShown);
}
void Value(TkvDataSet& ADS, const char* AField, const QVariant& AValue, bool AShown = false) {
    ADS.SetAutoFill(QString::fromLatin1(AField), 1, AValue, AShown);
}
void Now(TkvDataSet& ADS, const char* AField) {
    ADS.SetAutoFill(QString::fromLatin1(AField), 5, QVariant(), false);
}
// AType has to equal the lnt_obtID number in the query of the same branch, such as 17 for
// frmItemRepository; otherwise the texts read and the texts written would belong to different
// object types.
void Texts(TkvDataSet& ADS, const char* AType, const char* AField) {
    ADS.SetupLangText(QString::fromLatin1(AType), QString::fromLatin1(AField), true, false);
}

// AKey must be a column the query returns. The unique_ptr frees the data set if setting it up
// further throws.
std::unique_ptr<TkvDataSet> NewDataSet(const QString& ASql, const char* AKey) {
    return std::make_unique<TkvDataSet>(ASql, QString::fromLatin1(AKey), true, 0, QString(), true);
}

// An item a form control still shows may not go: the delete is refused and nothing changes.
void RefuseUsedItem(kvdata::DataSet* ADataSet) {
    // Controls refer to an item by its code and not by its id, so the inner query first turns the
    // id of the row into iryCode.
    const QString sql =
        Format(QStringLiteral("SELECT COUNT(*) FROM _FormControls WHERE frcIryCode=(SELECT iryCode FROM "
                              "_ItemRepository WHERE iryID=%s)"),
               {VarToQuotedSQL(ADataSet->fieldByName(QStringLiteral("iryID")).value())});
    if (!DB()->QueryBoolean(sql)) return;
    Prompt(QStringLiteral("Unable to delete used record."), mtInformation, {mbOK});
    // Returning normally lets the delete go on; the exception is what stops it. Abort is thrown
    // because the user has just seen the message.
    throw kvp::Abort();
}

// Used in two ways for frmContainerRegister: after a post the placeholder takes the row's
// container value, and in the delete statement it takes the field marker "#ctr_cnsID#".
const char* const kContainerChanged = "UPDATE _Containers SET cnsLastUpdated=GETDATE() WHERE cnsID=%s";

} // namespace

TPkgInterface::TPkgInterface(QObject* AParent) : QObject(AParent) {}

TPkgInterface::~TPkgInterface() = default;

QStringList TPkgInterface::SingleGridFormNames() {
    QStringList names;
    for (const auto& entry : kSingleGridForms)
        names << QString::fromLatin1(entry.first);
    return names;
}

// The 16 windows of their own come first, then the 6 single-grid ones, which makes 22 names.
QStringList TPkgInterface::WindowNames() {
    QStringList names;
    for (const char* name : kWindows)
        names << QString::fromLatin1(name);
    return names + SingleGridFormNames();
}

// Builds the query for the public filters in one language, for every form or, when a context view
// is given, for that view's form only. Default filters get a leading asterisk, so "Open orders" is
// listed as "*Open orders".
QString TPkgInterface::PublicFilterStatement(int ALangID, const QString& AContextView) {
    QString sql = Format(
        QStringLiteral("SELECT fltID,CASE WHEN fltDefault<>0 THEN '*' ELSE '' END + lntShortText AS "
                       "lntShortText FROM _Filters INNER JOIN _LangText ON fltID=lntObjectID WHERE fltType=1 "
                       "AND fltPublic<>0 AND lnt_lngID=%d AND lnt_obtID=16 AND fltValid<>0"),
        {ALangID});
    if (AContextView.isEmpty()) return sql;
    // The form name is what follows the first dot: "Sales.frmOrders" gives "frmOrders", and a name
    // without a dot is taken whole.
    const int dot = AContextView.indexOf(QLatin1Char('.'));
    const QString form = dot < 0 ? AContextView : AContextView.mid(dot + 1);
    return sql + Format(QStringLiteral(" AND fltObjectID IN(SELECT dstID FROM _DataSets WHERE "
                                       "dst_frmID=dbo.FormName2FormID(%s))"),
                        {VarToQuotedSQL(form)});
}

void TPkgInterface::Notify(const QString& AEvent, QObject*) {
    // Other events are ignored; the look-ups and the windows are set up once the main window
    // exists.
    if (AEvent.compare(kvnMainFrmCreated, Qt::CaseInsensitive) != 0) return;
    // This comes before the registration because BuildDataSet adds a look-up field only when its
    // shared data set is already there.
    CreateLookups();
    RegisterForms();
}

// Opens the data sets that several grids share. The module owns them, while BuildDataSet hands out
// plain pointers to them, so they must stay alive as long as a grid built on them is in use.
void TPkgInterface::CreateLookups() {
    const auto open = [](const QString& ASql) {
        std::unique_ptr<kvdata::DataSet> ds(DB()->CreateDataSet(ASql, false, true));
        ds->open();
        return ds;
    };
    m_objectGroups = open(QStringLiteral("SELECT * FROM [_ObjectGroup] ORDER BY otgName"));
    m_formats = open(QStringLiteral("SELECT fryID,fryCode FROM _FormatRepository"));
    // Starts with the filters of every form. The frmContextViews branch narrows this same data set
    // while its drop-down is open.
    m_publicFilters = open(PublicFilterStatement(App()->GetLangID()));
}

void TPkgInterface::RegisterForms() {
    IkvForms* forms = Forms();
    // Without the forms service there is nothing to register with, and the module stays without
    // windows.
    if (!forms) return;
    forms->RegisterMDIForm(QStringLiteral("frmRights"), &TfrmRights::staticMetaObject, true, nullptr);
    forms->RegisterMDIForm(QStringLiteral("frmActions"), &TfrmActions::staticMetaObject, true, nullptr);
    forms->RegisterMDIForm(QStringLiteral("frmActionStruct"), &TfrmActionStruct::staticMetaObject, true,
                           nullptr);
    forms->RegisterMDIForm(QStringLiteral("frmTablesFields"), &TfrmTablesFields::staticMetaObject, true,
                           nullptr);
    // The second part is the link to the master record, as in "cxv_frmID=frmID". It is empty for
    // windows that stand alone, such as frmEntity.
    for (const auto& [name, detail] : kSingleGridForms)
        forms->RegisterSingleGridForm(QString::fromLatin1(name), this, QString::fromLatin1(detail), nullptr);
}

// Creates the data set of one single-grid window: its query, the values for new rows, the language
// texts, the look-ups and the hidden columns. The caller owns the result. A name that matches no
// branch gives a null pointer.
TkvDataSet* TPkgInterface::BuildDataSet(const QString& AFormName) {
    const int lang = App()->GetLangID();
    std::unique_ptr<TkvDataSet> ds;
    if (Is(AFormName, "frmItemRepository")) {
        // The id of one PLAIN format, used below as the starting format of a new item.
        QVariant plain;
        DB()->QueryVariant(QStringLiteral("SELECT TOP 1 fryID FROM _FormatRepository WHERE fryType='PLAIN'"),
                           plain);
        ds = NewDataSet(
            Format(QStringLiteral("SELECT * FROM _ItemRepository I INNER JOIN _LangText L ON "
                                  "I.iryID=L.lntObjectID AND L.lnt_obtID=17 AND lnt_lngID=%d WHERE "
                                  "iryValid=1"),
                   {lang}),
            "iryID");
        NewId(*ds, "iryID");
        Value(*ds, "iry_otgID", App()->GetUserObjectGroup());
        Value(*ds, "iry_fryID", plain);
        Value(*ds, "iryValid", true);
        Now(*ds, "iryLastUpdated");
        Texts(*ds, "17", "iryID");
        // The grid shows the format's code while the row keeps storing its id in iry_fryID. If the
        // shared data set is not there, the look-up is left out and the rest still works.
        if (m_formats)
            ds->AddLookupOn(QStringLiteral("iry_fryLook"), QStringLiteral("iry_fryID"), m_formats.get(),
                            QStringLiteral("fryID"), QStringLiteral("fryCode"), QVariant());
        if (m_objectGroups)
            ds->AddLookupOn(QStringLiteral("iry_otgLook"), QStringLiteral("iry_otgID"), m_objectGroups.get(),
                            QStringLiteral("otgID"), QStringLiteral("otgName"), QVariant());
        ds->HiddenFields = QStringLiteral("lntLongText");
        // Has to run before the delete, because it refuses by throwing.
        ds->DEO()->SetOnBeforeDeleteEarly(RefuseUsedItem);
    } else if (Is(AFormName, "frmContainerRegister")) {
        ds = NewDataSet(QStringLiteral("SELECT * FROM _ContainerRegister WHERE ctrValid<>0"), "ctrID");
        NewId(*ds, "ctrID");
        Value(*ds, "ctrValid", true);
        // The last argument differs from the line above: this starting value is passed as shown,
        // the valid flag is not.
        Value(*ds, "ctrIsMaster", false, true);
        Now(*ds, "ctrLastUpdated");
        // Every change of a container's form list marks the container as changed, a delete too
        // (the statement after a delete takes the deleted row's container).
        ds->DEO()->SetOnAfterPostLate([](kvdata::DataSet* ADataSet) {
            // The container is taken from the row just posted, so an insert and an edit both touch
            // the date of the container the row now belongs to.
            DB()->ExecSQL(
                Format(QString::fromLatin1(kContainerChanged),
                       {DB()->VarToSQL(ADataSet->fieldByName(QStringLiteral("ctr_cnsID")).value())}),
                false, false);
        });
        ds->AddDeleteStatement(
            true, Format(QString::fromLatin1(kContainerChanged), {QStringLiteral("#ctr_cnsID#")}));
    } else if (Is(AFormName, "frmContextViews")) {
        ds = NewDataSet(
            Format(QStringLiteral("SELECT * FROM _ContextViews INNER JOIN _LangText ON cxvID=lntObjectID "
                                  "WHERE cxvValid<>0 AND lnt_lngID=%d AND lnt_obtID=33"),
                   {lang}),
            "cxvID");
        NewId(*ds, "cxvID", true);
        Value(*ds, "cxvValid", true);
        Value(*ds, "cxvNoDefaultFilter", false, true);
        Now(*ds, "cxvLastUpdated");
        Texts(*ds, "33", "cxvID");
        if (m_publicFilters)
            ds->AddLookupOn(QStringLiteral("cxv_fltLook"), QStringLiteral("cxv_fltID"), m_publicFilters.get(),
                            QStringLiteral("fltID"), QStringLiteral("lntShortText"), QVariant());
        ds->HiddenFields = QStringLiteral("lntShortCut;lntLongText;cxvLastGenID");
        // While the filter drop-down is open it offers only the filters of the view's form.
        ds->OnLookup = [this](TkvDataSet* ASender, const QString&, const QString& AFieldName, bool AOpening) {
            // The handler is called for look-up fields by name; others are left alone.
            if (!m_publicFilters ||
                AFieldName.compare(QStringLiteral("cxv_fltLook"), Qt::CaseInsensitive) != 0)
                return;
            IkvDS* filters = AsDS(m_publicFilters.get(), true);
            if (!filters) return;
            // On opening, the row's own context view restricts the list. On closing, the empty
            // view brings the full list back, because rows with filters of other forms need it to
            // find their names.
            const QString view =
                AOpening ? ASender->GetDataSet()->fieldByName(QStringLiteral("cxvContextView")).asString()
                         : QString();
            filters->SetSQL(PublicFilterStatement(App()->GetLangID(), view));
            filters->Requery(!AOpening, true);
        };
    } else if (Is(AFormName, "frmEntity")) {
        ds = NewDataSet(
            Format(QStringLiteral("SELECT * FROM Entity INNER JOIN _LangText ON entLangTextID=lntObjectID "
                                  "AND lnt_lngID=%d AND lnt_obtID=99"),
                   {lang}),
            "entID");
        // Only entLangTextID is filled in for a new row, not the key entID, so the key column
        // stays visible.
        ds->HideKeyField = false;
        NewId(*ds, "entLangTextID");
        // The texts hang on entLangTextID and not on the key, matching the join in the query
        // above.
        Texts(*ds, "99", "entLangTextID");
        ds->HiddenFields = QStringLiteral("lntShortCut;lntLongText");
    } else if (Is(AFormName, "frmFormFilters")) {
        // fleID is both the key of the extension row and the id of its filter, as the join shows.
        // Type 1 is the same kind of filter PublicFilterStatement lists, but here the private ones
        // are included.
        ds = NewDataSet(
            Format(QStringLiteral(
                       "SELECT FLE.*,lntShortText,fltID,fltFilter,fltDefault,fltPublic,flt_otgID,"
                       "fltLastUpdated,dstName,frmID FROM _FilterExt FLE INNER JOIN _Filters ON "
                       "fltID=fleID INNER JOIN _LangText ON fltID=lntObjectID AND lnt_lngID=%d AND "
                       "lnt_obtID=16 INNER JOIN _DataSets ON fltObjectID=dstID INNER JOIN _Forms ON "
                       "dst_frmID=frmID WHERE fltType=1 AND frmValid<>0 AND dstValid<>0 AND fltValid<>0"),
                   {lang}),
            "fleID");
        // A row spans _FilterExt and _Filters, and each has its own change date, so both are
        // filled.
        Now(*ds, "fleLastUpdated");
        Now(*ds, "fltLastUpdated");
    } else if (Is(AFormName, "frmFormCallRegister")) {
        ds = NewDataSet(QStringLiteral("SELECT * FROM _FormCallRegister WHERE fcrValid=1"), "fcrID");
        NewId(*ds, "fcrID");
        Now(*ds, "fcrLastUpdated");
        // These two columns come along with SELECT * and are kept out of the grid.
        ds->HiddenFields = QStringLiteral("fcrValid;fcrLastGenID");
    }
    // Gives up ownership to the caller.
    return ds.release();
}

} // namespace kv
