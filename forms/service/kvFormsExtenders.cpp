// The registry's entity extenders: one for a form's panel, or one tab sheet per extender of an
// entity.
#include "forms/service/kvFormsImpl.h"

#include "controls/containers/kvPC.h"
#include "core/util/kvFormat.h"
#include "core/util/kvSqlLiterals.h"
#include "core/util/kvTypes.h"
#include "data/dataset/kvDataSet.h"
#include "forms/extenders/kvEntityExtenderPanel.h"
#include "platform/data/DataSet.h"
#include "platform/data/Field.h"

#include <QTabWidget>

namespace kv {

namespace {

TkvDataSet* RequireKvDataSet(kvdata::DataSet* AMasterDataSet) {
    TkvDataSet* master = AMasterDataSet ? FindOwningDataSet(AMasterDataSet) : nullptr;
    if (!master)
        throw Exception(
            Format(QStringLiteral("%s as type of AMasterDataSet expected!"), {QStringLiteral("TkvDataSet")}));
    return master;
}

} // namespace

QString EntityIDLiteral(const QString& AEntityID) {
    QString id = AEntityID.trimmed();
    // Callers used to hand a ready literal: its quotes are taken off and the value quoted anew.
    if (id.size() >= 2 && id.startsWith(QLatin1Char('\'')) && id.endsWith(QLatin1Char('\'')))
        id = id.mid(1, id.size() - 2).replace(QStringLiteral("''"), QStringLiteral("'"));
    bool isNumber = false;
    const qlonglong number = id.toLongLong(&isNumber);
    return isNumber ? QString::number(number) : VarToQuotedSQL(id);
}

TkvEntityExtender* TkvFormsImpl::CreateEntityExtender(QObject* AOwner, kvdata::DataSet* AMasterDataSet,
                                                      const QString& AEntityName) {
    TkvDataSet* master = RequireKvDataSet(AMasterDataSet);
    auto* extender = new TkvEntityExtender(qobject_cast<QWidget*>(AOwner), master, AEntityName);
    if (!extender->Load()) {
        delete extender;
        return nullptr;
    }
    return extender;
}

void TkvFormsImpl::CreateEntityExtenderPages(QWidget* APageControl, kvdata::DataSet* AMasterDataSet,
                                             const QString& AEntityID, QList<QObject*>& AList) {
    AList.clear();
    auto* pages = qobject_cast<QTabWidget*>(APageControl);
    if (!pages || AEntityID.trimmed().isEmpty()) return;
    TkvDataSet* master = RequireKvDataSet(AMasterDataSet);
    // Entities are numbered: an id that is no number names no extender, and the server
    // would refuse to compare it with the integer column.
    const QString entity = EntityIDLiteral(AEntityID);
    if (entity.startsWith(QLatin1Char('\''))) return;
    std::unique_ptr<kvdata::DataSet> ds(DB()->CreateDataSet(
        Format(QStringLiteral(
                   "SELECT E.eexIntName,L.lntShortText FROM EntityExtenders E INNER JOIN _LangText L ON "
                   "L.lntObjectID=E.eexID WHERE E.eex_entID=%s AND L.lnt_obtID=94 AND L.lnt_lngID=%d "
                   "ORDER BY E.eexOrder"),
               {entity, HasApp() ? App()->GetLangID() : 0}),
        false, true));
    ds->open();
    for (; !ds->eof(); ds->next()) {
        auto* sheet = new TkvTabSheet(pages);
        // The holder is the sheet's first child: it frees the extender before the sheet frees
        // the extender's own widgets.
        auto* holder = new QObject(sheet);
        auto* extender = new TkvEntityExtender(sheet, master, ds->field(0)->asString());
        extender->setParent(holder);
        if (!extender->Load()) {
            delete sheet;
            continue;
        }
        const QString caption = ds->field(1)->asString();
        sheet->SetCaption(caption);
        pages->addTab(sheet, caption);
        AList << extender;
    }
}

} // namespace kv
