/*
 * Lists the saved filters of one dataset in a combo and writes the chosen one into the dataset's
 * IkvSQL object, which holds the id, the text and the expanded condition of the current filter.
 * Bind and ReloadFilters build the list; ChooseFilter and ApplyDefaultFilter pick an entry and
 * pass it to ApplyFilter, which asks for values, sets the condition, requeries and puts the former
 * filter back if that fails. The combo is set afterwards to match the outcome. Column filters live
 * in the same object but are cancelled separately. m_lastRows carries the user's answers from one
 * application to the next.
 */
#include "forms/toolbar/kvToolBarFilters.h"

#include "core/interfaces/kvCore_Interfaces.h"
#include "core/interfaces/kvDataInterfaces.h"
#include "core/services/kvPrompter.h"
#include "core/ui/kvActionProxy.h"
#include "core/util/kvFormat.h"
#include "core/util/kvSqlLiterals.h"
#include "core/util/kvTypes.h"
#include "forms/filters/kvFilterEditor.h"
#include "forms/filters/kvFilterObject.h"
#include "forms/filters/kvFilterParams.h"
#include "forms/filters/kvFilterParamsDialog.h"
#include "forms/filters/kvFilterStore.h"
#include "forms/registry/kvFormsMessages.h"
#include "platform/data/DataSet.h"
#include "platform/data/Field.h"

#include <algorithm>
#include <memory>
#include <QAbstractItemView>
#include <QComboBox>
#include <QLabel>
#include <QMenu>

namespace kv {

namespace {

const char* const kFilterFailed =
    "There is an error while using this filter. The filter cannot be applied.\r\n"
    "It is probably intended for another view.";

// Null when there is no dataset or it has no statement object; callers take that as "filters are
// not available" and do nothing.
IkvSQL* SqlOf(kvdata::DataSet* ADataSet) {
    IkvDEO* deo = ADataSet ? AsDEO(ADataSet, true) : nullptr;
    return deo ? deo->GetSQLObject() : nullptr;
}

void Inform(const QString& AText) {
    Prompt(AText, mtInformation, TMsgDlgButtons{mbOK});
}

} // namespace

TkvToolBarFilters::TkvToolBarFilters(QWidget* AParent, TkvFilterHost AHost)
    : QObject(AParent), m_host(std::move(AHost)), m_combo(new QComboBox(AParent)),
      m_image(new QLabel(AParent)), m_cancelMenu(new QMenu(AParent)) {
    m_combo->setObjectName(QStringLiteral("cboFilter"));
    m_combo->setFixedWidth(180);
    m_combo->view()->setMinimumWidth(230);
    m_combo->setFocusPolicy(Qt::ClickFocus);
    m_combo->setToolTip(QStringLiteral("Saved filters"));
    m_image->setObjectName(QStringLiteral("imgFilter"));
    m_image->setProperty(kvImageIndexProperty, 14);
    m_image->setFixedSize(18, 16);
    m_cancelMenu->setObjectName(QStringLiteral("mnuCancelFilters"));
    // Only a choice of the user applies a filter; setting the combo from code does not.
    connect(m_combo, &QComboBox::activated, this,
            [this](int AIndex) { ChooseFilter(m_combo->itemData(AIndex), 0); });
    connect(m_cancelMenu, &QMenu::aboutToShow, this, &TkvToolBarFilters::BuildCancelMenu);
}

void TkvToolBarFilters::Bind(kvdata::DataSet* ADataSet, const QString& AGridName) {
    m_dataSet = ADataSet;
    // The name must be set before the reload, because the list is selected by the dataset's name.
    if (m_dataSet && !AGridName.isEmpty())
        if (IkvDS* ds = AsDS(m_dataSet, true)) ds->AssignDefaultName(m_host.SettingsSection(), AGridName);
    ReloadFilters();
}

void TkvToolBarFilters::ReloadFilters() {
    m_list.clear();
    // Becomes true only after the whole list was read, so ApplyDefaultFilter can tell a failed
    // read from a list that is merely empty.
    m_listOpen = false;
    m_combo->clear();
    if (!m_dataSet || !DB() || !App()) return;
    // The query takes valid, unhidden filters of type 1 for this form and dataset that are public
    // or belong to the user. The inner join on the texts leaves out a filter that has no name in
    // the user's language. Rows come by fleOrder, then defaults first, then name, and
    // ApplyDefaultFilter relies on that order when it takes the first match.
    const int lang = App()->GetLangID();
    // Every value goes in as a literal: the dataset's name comes from the form's metadata.
    const QString sql = Format(
        QStringLiteral(
            "SELECT F.fltID,L.lntShortText,F.fltFilter,F.fltDefault,F.fltType,F.flt_otgID FROM _Filters "
            "F INNER JOIN _FilterExt ON fleID=fltID INNER JOIN _DataSets ON fltObjectID=dstID INNER "
            "JOIN _Forms ON dst_frmID=frmID INNER JOIN _LangText L ON fltID=lntObjectID AND "
            "lnt_obtID=16 AND lnt_lngID=%d WHERE fltType=1 AND (flt_usgID=%s OR fltPublic<>0) AND "
            "dstName=%s AND frmID IN (SELECT dbo.FormName2FormID(%s)) AND frmValid<>0 AND "
            "dstValid<>0 AND fltValid<>0 AND fleHidden=0 ORDER BY "
            "fleOrder,fltDefault DESC,%slntShortText%s"),
        {lang, VarToQuotedSQL(App()->GetUserID()), VarToQuotedSQL(m_dataSet->name),
         VarToQuotedSQL(m_host.SettingsSection()), App()->GetCollateWrapper(false, lang),
         App()->GetCollateWrapper(true, lang)});
    try {
        std::unique_ptr<kvdata::DataSet> ds(DB()->CreateDataSet(sql, false, true));
        ds->open();
        for (ds->first(); !ds->eof(); ds->next()) {
            TkvFilterListItem item;
            item.ID = ds->fieldByName(QStringLiteral("fltID")).asString().trimmed();
            item.Name = ds->fieldByName(QStringLiteral("lntShortText")).asString();
            item.Filter = ds->fieldByName(QStringLiteral("fltFilter")).asString();
            item.Default = ds->fieldByName(QStringLiteral("fltDefault")).asBoolean();
            item.Type = ds->fieldByName(QStringLiteral("fltType")).asInteger();
            item.OwnerGroup = ds->fieldByName(QStringLiteral("flt_otgID")).asString().trimmed();
            m_list << item;
            m_combo->addItem(item.Name, item.ID);
        }
        m_listOpen = true;
    } catch (const std::exception& e) {
        ShowFormsMessage(QString::fromUtf8(e.what()));
    }
    QVariant value;
    // Clearing the combo did not touch the filter in the statement. If that filter is still listed
    // it is selected again; otherwise it is removed, so that the dataset is not restricted by a
    // filter the combo cannot show.
    if (IkvSQL* sql = SqlOf(m_dataSet); sql && !sql->GetFilterID().isEmpty()) {
        if (Find(sql->GetFilterID()))
            value = sql->GetFilterID();
        else
            ClearFilter();
    }
    // Needed for a null value too: the combo selected its first entry by itself when items were
    // added to it.
    SetValue(value);
    emit Changed();
}

QVariant TkvToolBarFilters::Value() const {
    return m_combo->currentIndex() < 0 ? QVariant() : m_combo->currentData();
}

void TkvToolBarFilters::SetValue(const QVariant& AValue) {
    // An id the combo does not hold gives -1, which is the same as no choice. Ids were trimmed
    // when loaded, hence the trim here.
    const int index = AValue.isNull() ? -1 : m_combo->findData(AValue.toString().trimmed());
    m_combo->setCurrentIndex(index);
}

// The pointer goes into m_list and is valid only until the next ReloadFilters.
const TkvFilterListItem* TkvToolBarFilters::Find(const QVariant& AID) const {
    const QString id = AID.toString().trimmed();
    for (const TkvFilterListItem& item : m_list)
        if (item.ID.compare(id, Qt::CaseInsensitive) == 0) return &item;
    return nullptr;
}

void TkvToolBarFilters::ChooseFilter(const QVariant& AValue, int AFlags) {
    IkvSQL* sql = SqlOf(m_dataSet);
    if (!sql) return;
    const QString current = sql->GetFilterID();
    const bool valueNull = AValue.isNull() || AValue.toString().isEmpty();
    // Without kFilterApplyAgain, choosing the current filter runs no query: with "F1" current,
    // "F1" and flags 0 only set the combo, while flags 1 apply it anew. A null choice when no
    // filter is set ends here as well.
    if (!(AFlags & kFilterApplyAgain) && (valueNull ? current.isEmpty() : current == AValue.toString())) {
        SetValue(valueNull ? QVariant() : QVariant(current));
        return;
    }
    if (valueNull) {
        ClearFilter();
        SetValue(QVariant());
        emit Changed();
        return;
    }
    const TkvFilterListItem* item = Find(AValue);
    if (!item) return;
    // A copy, because ApplyFilter may open dialogs, and a reload of the list meanwhile would leave
    // the pointer dangling.
    const TkvFilterListItem chosen = *item;
    // After a cancelled dialog or a failed query the combo goes back to the filter that was
    // current before, matching what ApplyFilter left in the statement.
    SetValue(ApplyFilter(chosen.ID, chosen.Filter, AFlags)
                 ? QVariant(chosen.ID)
                 : (current.isEmpty() ? QVariant() : QVariant(current)));
    emit Changed();
}

bool TkvToolBarFilters::ApplyFilter(const QString& AFilterID, QString AFilterText, int AFlags) {
    IkvSQL* sql = SqlOf(m_dataSet);
    if (!sql) return false;
    // All three parts are saved before anything changes, since the roll-back below has to restore
    // them together.
    const QString oldID = sql->GetFilterID(), oldText = sql->GetFilterText(), oldCondition = sql->GetFilter();
    if (oldID == AFilterID && !(AFlags & kFilterApplyAgain)) return true;
    // Asked before the statement is touched, so cancelling needs no roll-back.
    if (!AskParams(AFilterID, AFilterText, AFlags)) return false;
    // Macros are expanded only in the condition; the stored filter text keeps them, with the
    // user's answers already filled in.
    const QString condition =
        Tools() ? Tools()->ExpandMacros(AFilterText, m_host.ParamProvider(), true) : AFilterText;
    sql->SetFilter(condition);
    sql->SetFilterID(AFilterID);
    sql->SetFilterText(AFilterText);
    // A closed dataset just keeps the new condition, which is first tried when somebody opens it.
    if (!m_dataSet->isActive()) return true;
    try {
        RequeryNearPosition();
        return true;
    } catch (const std::exception&) {
        Inform(QString::fromLatin1(kFilterFailed));
        // The failed attempt has already closed the dataset, so restoring the old filter takes a
        // second requery. If that fails too, its message is shown and the result is still false.
        sql->SetFilterID(oldID);
        sql->SetFilterText(oldText);
        sql->SetFilter(oldCondition);
        try {
            RequeryNearPosition();
        } catch (const std::exception& e) {
            ShowFormsMessage(QString::fromUtf8(e.what()));
        }
        return false;
    }
}

bool TkvToolBarFilters::AskParams(const QString& AFilterID, QString& AText, int AFlags) {
    // A filter without text counts as cancelled: the caller changes nothing.
    if (AText.trimmed().isEmpty()) return false;
    QList<filters::AskedValue> values;
    if (DB() && App()) {
        filters::FilterStore store(DB(), App());
        QList<filters::FilterRow> rows;
        try {
            rows = store.LoadRows(AFilterID);
        } catch (const std::exception& e) {
            ShowFormsMessage(QString::fromUtf8(e.what()));
            return false;
        }
        // Columns are gathered only when some row asks for a value, because that may mean opening
        // the dataset.
        if (std::any_of(rows.cbegin(), rows.cend(), [](const filters::FilterRow& r) { return r.Ask; })) {
            QHash<QString, filters::FilterLookupList> lookups;
            const QList<filters::FilterColumn> columns = ColumnsForRows(&lookups);
            QStringList skipped;
            values = filters::AskedRowsOf(rows, columns, &skipped, &lookups);
            for (const QString& message : std::as_const(skipped))
                Inform(message);
        }
    }
    // This is the same bit as kFilterApplyAgain, so every forced application also takes up the
    // previous answers.
    if (AFlags & kFilterKeepAnswers) filters::TakeValuesByName(values, m_lastRows);
    // The host is called even when no row asks, since the dataset's own parameters may still need
    // an answer.
    const bool answered = m_host.AskFilterParams ? m_host.AskFilterParams(m_dataSet, AText, values, AFlags)
                                                 : AskFilterValues(values);
    if (!answered) return false;
    // Stored only after confirmation; a cancelled dialog leaves the earlier answers in place.
    m_lastRows = values;
    // AText is ApplyFilter's own copy, so the entry in m_list keeps its original text and can be
    // asked again.
    if (!values.isEmpty()) AText = filters::ApplyAskedValues(AText, values, DB());
    return true;
}

QList<filters::FilterColumn>
TkvToolBarFilters::ColumnsForRows(QHash<QString, filters::FilterLookupList>* ALookups) {
    // A dataset not read yet (the default filter of a form that opens) is opened without rows
    // for the time it takes to learn its columns.
    IkvSQL* sql = SqlOf(m_dataSet);
    const bool probe = sql && !m_dataSet->isActive() && m_dataSet->fields().isEmpty();
    if (probe) {
        sql->SetEmptyResult(true);
        try {
            m_dataSet->open();
        } catch (const std::exception&) {
            // Its columns stay unknown: the rows naming them are left out with a message.
        }
    }
    QList<filters::FilterColumn> columns = filters::DataSetColumns(m_dataSet, ALookups);
    // Both steps undo the probe and also run when the open failed. With the empty-result switch
    // left on, the form's real opening would bring no rows. The columns are read above, while the
    // dataset is still open.
    if (probe) {
        m_dataSet->close();
        sql->SetEmptyResult(false);
    }
    return columns;
}

void TkvToolBarFilters::ClearFilter() {
    IkvSQL* sql = SqlOf(m_dataSet);
    if (!sql) return;
    // Read before the id is blanked: without a previous filter the rows would not change, and the
    // requery is spared.
    const bool hadFilter = !sql->GetFilterID().isEmpty();
    sql->SetFilterID(QString());
    sql->SetFilterText(QString());
    sql->SetFilter(QString());
    // The answers belong to the removed filter and must not be proposed for the next one.
    m_lastRows.clear();
    if (m_dataSet->isActive() && hadFilter) {
        if (m_host.ReexpandAfterReopen) m_host.ReexpandAfterReopen();
        RequeryNearPosition();
    }
}

bool TkvToolBarFilters::ApplyDefaultFilter() {
    // Without a list there is no default to apply; true lets the form go on opening, since false
    // means the user cancelled.
    if (!m_listOpen) return true;
    if (IkvSQL* sql = SqlOf(m_dataSet)) sql->ClearPopupFilters();
    const TkvFilterListItem* found = nullptr;
    const QVariant context = m_host.ContextDefaultFilter();
    if (!context.isNull() && !context.toString().isEmpty()) found = Find(context);
    const QString group = App() ? App()->GetUserObjectGroup().trimmed() : QString();
    // The first default of the given group in list order; an empty group accepts a default of
    // whatever group.
    auto defaultOf = [this](const QString& AGroup) -> const TkvFilterListItem* {
        for (const TkvFilterListItem& item : m_list)
            if (item.Default &&
                (AGroup.isEmpty() || item.OwnerGroup.compare(AGroup, Qt::CaseInsensitive) == 0))
                return &item;
        return nullptr;
    };
    // A context filter found in the list wins, then the default of the user's group, then that of
    // the system group. Only users of the system group fall back to other groups' defaults: if
    // just G2 has one, a G1 user gets none and a system user gets G2's.
    if (!found && !group.isEmpty()) found = defaultOf(group);
    if (!found) found = defaultOf(kvSystemObjectGroupID);
    if (!found && group.compare(kvSystemObjectGroupID, Qt::CaseInsensitive) == 0)
        found = defaultOf(QString());
    if (found) {
        const TkvFilterListItem chosen = *found;
        // Forced, so that values are asked and the condition is set even if the statement already
        // carries this id.
        if (!ApplyFilter(chosen.ID, chosen.Filter, kFilterApplyAgain)) return false;
        SetValue(chosen.ID);
        emit Changed();
        return true;
    }
    // With no default filter the dataset's parameters still have to be answered before opening,
    // and the user can cancel here too.
    const bool ok = m_host.AskDataSetParams(m_dataSet, true);
    if (ok) SetValue(QVariant());
    return ok;
}

void TkvToolBarFilters::EditFilters() {
    if (!m_dataSet || !DB()) return;
    if (m_dataSet->name.isEmpty()) {
        Inform(QStringLiteral("Actual dataset is not named. Filters cannot be used."));
        return;
    }
    QString objectID;
    // The filter manager works with the dataset's id in _DataSets. objectID stays blank when no
    // valid row matches the name on this form.
    DB()->QueryString(
        Format(
            QStringLiteral("SELECT dstID FROM _DataSets WHERE UPPER(dstName)=UPPER(%s) AND dst_frmID=%s AND "
                           "dstValid<>0"),
            {VarToQuotedSQL(m_dataSet->name), VarToQuotedSQL(m_host.FormID())}),
        objectID);
    if (objectID.trimmed().isEmpty()) {
        Inform(QStringLiteral("Actual dataset is not defined. Filters cannot be used."));
        return;
    }
    QHash<QString, filters::FilterLookupList> lookups;
    const QList<filters::FilterColumn> columns = filters::DataSetColumns(m_dataSet, &lookups);
    IkvDS* ds = AsDS(m_dataSet, true);
    TfrmFilterAgend agenda(1, objectID.trimmed(), ds ? ds->GetSQL() : QString(), columns,
                           qobject_cast<QWidget*>(parent()));
    agenda.SetLookupLists(lookups);
    agenda.SelectFilter(Value().toString());
    agenda.exec();
    if (!agenda.Changed()) return;
    // Taken before the reload, which empties the combo and drops the choice if the filter has been
    // deleted.
    const QVariant value = Value();
    ReloadFilters();
    // The id is unchanged while the text may have been edited, so without the flag ChooseFilter
    // would return early. A filter no longer listed is not found there and nothing more happens.
    if (!value.isNull()) ChooseFilter(value, kFilterApplyAgain);
    DB()->ExecSQL(
        Format(QStringLiteral("UPDATE _Forms SET frmLastUpdated=GETDATE(),frmLastGenID=999999999 WHERE "
                              "frmID=%s"),
               {VarToQuotedSQL(m_host.FormID())}),
        false, false);
}

void TkvToolBarFilters::RefreshFilter() {
    const QVariant value = Value();
    if (!value.isNull()) {
        // 3 is kFilterApplyAgain (1) plus kFilterShowAllParams (2): the current filter is applied
        // anew, with the last answers proposed and all its parameters shown.
        ChooseFilter(value, 3);
        return;
    }
    // With no filter chosen, a refresh means asking the dataset's parameters again; cancelling
    // leaves the rows as they are.
    if (m_dataSet && m_host.HasVisibleDataSetParams(m_dataSet) && m_host.AskDataSetParams(m_dataSet, false))
        Requery(true);
}

void TkvToolBarFilters::CancelAllColumnFilters() {
    IkvSQL* sql = SqlOf(m_dataSet);
    if (!sql) return;
    // Removes the column filters only; a saved filter stays in force.
    sql->ClearPopupFilters();
    RequeryNearPosition();
    emit Changed();
}

void TkvToolBarFilters::CancelColumnFilter(int AIndex) {
    IkvSQL* sql = SqlOf(m_dataSet);
    if (!sql) return;
    // AIndex is a position in the captions BuildCancelMenu read. Positions shift after a deletion,
    // which is harmless because the menu is rebuilt at each opening.
    sql->DeletePopupFilter(AIndex);
    RequeryNearPosition();
    emit Changed();
}

void TkvToolBarFilters::Requery(bool AReopen) {
    if (IkvDS* ds = m_dataSet ? AsDS(m_dataSet, true) : nullptr) ds->Requery(true, AReopen);
}

// Callers must have a dataset: they check SqlOf first.
void TkvToolBarFilters::RequeryNearPosition() {
    IkvDS* ds = AsDS(m_dataSet, true);
    if (!ds) return;
    // The key values have to be copied before the close, which loses the current record. An empty
    // or closed dataset, or one without key fields, gives an empty key and the search is skipped.
    QVariantList key;
    const QStringList keyFields = m_dataSet->keyFields().split(u';', Qt::SkipEmptyParts);
    if (m_dataSet->isActive() && !m_dataSet->isEmpty())
        for (const QString& name : keyFields)
            key << m_dataSet->fieldByName(name).value();
    // A requery without keeping the position only opens a closed dataset.
    m_dataSet->close();
    ds->Requery(false, true);
    if (key.isEmpty()) return;
    // Only the rows read with the first portion are searched: a record the filter moved further
    // or left out would otherwise have every row of a large list read to look for it.
    const int fetched = m_dataSet->recordCount();
    // Record numbers start at 1, so 0 means not found. All key fields must agree: for key values 7
    // and 2, row (7,1) fails on the second field and row (7,2) is the match.
    int found = 0;
    m_dataSet->disableControls();
    for (int row = 1; row <= fetched && !found; ++row) {
        m_dataSet->setRecNo(row);
        bool same = true;
        for (int i = 0; i < keyFields.size() && same; ++i)
            same = m_dataSet->fieldByName(keyFields[i]).value() == key[i];
        if (same) found = row;
    }
    // With found at 0 or 1 this is already the right record, so only a higher number needs another
    // move below.
    m_dataSet->first();
    m_dataSet->enableControls();
    // Moved with the controls on, so that the grid follows.
    if (found > 1) m_dataSet->setRecNo(found);
}

void TkvToolBarFilters::BuildCancelMenu() {
    m_cancelMenu->clear();
    IkvSQL* sql = SqlOf(m_dataSet);
    if (!sql) return;
    QStringList captions;
    sql->GetPopupFilterCaptions(captions);
    for (int i = 0; i < captions.size(); ++i) {
        QAction* item = m_cancelMenu->addAction(captions[i]);
        item->setToolTip(QStringLiteral("Cancel filter ") + captions[i]);
        item->setProperty(kvImageIndexProperty, 62);
        // The index is captured by value, so each entry keeps its own place in the caption list.
        connect(item, &QAction::triggered, this, [this, i] { CancelColumnFilter(i); });
    }
}

bool TkvToolBarFilters::ComboEnabled(bool ALocked) const {
    // The base of the other enabled states: once it is true the dataset is known to exist, so they
    // may pass it to the host.
    return m_visible && SqlOf(m_dataSet) && !ALocked;
}

bool TkvToolBarFilters::CanEdit(bool ALocked) const {
    return ComboEnabled(ALocked) && App() && App()->CanUseFormFilter();
}

bool TkvToolBarFilters::CanRefresh(bool ALocked) const {
    // Mirrors the two cases of RefreshFilter: a chosen filter to apply again, or visible
    // parameters to ask.
    return ComboEnabled(ALocked) && (!Value().isNull() || m_host.HasVisibleDataSetParams(m_dataSet));
}

bool TkvToolBarFilters::CanCancel(bool ALocked) const {
    return ComboEnabled(ALocked) && !Value().isNull();
}

bool TkvToolBarFilters::CanCancelAll(bool ALocked) const {
    IkvSQL* sql = SqlOf(m_dataSet);
    // Independent of the combo: column filters can be cancelled while no saved filter is chosen.
    return ComboEnabled(ALocked) && sql && sql->HasPopupFilters();
}

void TkvToolBarFilters::SetVisible(bool AVisible) {
    m_visible = AVisible;
}

} // namespace kv
