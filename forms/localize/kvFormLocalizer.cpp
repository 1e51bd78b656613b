/*
 * Takes the stored rows of a form view, finds the components they name on the live form, and
 * applies texts, state, formats and field rules to them. Localize is the entry: it runs the row
 * pass (LocalizeRows) and then the rights pass, because the rights must have the last word on
 * visibility and read-only state. A row acts twice: ApplyControlMetadata changes the component
 * itself, and ApplyFieldRules fills the lists on the extension (IkvDEO) of its dataset.
 * ValidationClauseHandler reads those lists later, while the user edits, whereas ValidateControl
 * works from dynamic properties left on the widget. An error in one row is caught there, so the
 * remaining rows are still applied.
 */
#include "forms/localize/kvFormLocalizer.h"

#include "controls/base/kvComponents.h"
#include "controls/base/kvStyles.h"
#include "controls/chart/kvGridChartView.h"
#include "controls/editors/kvEdit.h"
#include "controls/editors/kvEditProperties.h"
#include "controls/grid/kvGrid.h"
#include "controls/grid/kvGridTableView.h"
#include "controls/pivot/kvDBPivotGrid.h"
#include "controls/tree/kvTreeList.h"
#include "core/interfaces/kvControlAccess.h"
#include "core/interfaces/kvNotifications.h"
#include "core/util/kvFormat.h"
#include "core/util/kvSqlLiterals.h"
#include "core/util/kvTypes.h"
#include "forms/bases/kvMDIForm.h"
#include "forms/bases/kvModalForm.h"
#include "forms/localize/kvFieldFormatParser.h"
#include "forms/localize/kvValidationClause.h"
#include "forms/registry/kvFormRegistry.h"
#include "forms/registry/kvFormsMessages.h"
#include "forms/registry/kvFormsStatements.h"
#include "platform/data/DataSet.h"
#include "platform/data/Field.h"

#include <QAbstractButton>
#include <QAbstractSpinBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QSet>
#include <QTextEdit>

namespace kv {

namespace {

// Takes the language id and then the quoted form name. Column 0 is the right's id and column 1 its
// short text, which ApplyControlRights uses as the component name; the inner join on the texts
// means a right without a text in that language yields no row and restricts nothing.
const QString kRightsSql = QStringLiteral(
    "SELECT RFrc.rigID, lntShortText FROM _RightObjects RF INNER JOIN _Forms ON RF.rigObjectID = frmID AND "
    "RF.rig_obtID = 3 INNER JOIN _RightObjects RFrc ON RFrc.rigParent_rigID = RF.rigID INNER JOIN _LangText "
    "ON "
    "RFrc.rigID = lntObjectID AND lnt_obtID = 2 AND lnt_lngID = %d WHERE frmName = %s AND RFrc.rigValid = 1");

// Dynamic property names. The clause and caption are set on the widget by ApplyControlMetadata and
// read by ValidateControl; the reported mark sits on the control or editor, the hooked mark on the
// editor's properties object.
const char* kClauseProperty = "kvValidationClause";
const char* kCaptionProperty = "kvValidationCaption";
const char* kReportedProperty = "kvValidationReported";
const char* kHookedProperty = "kvValidationHooked";

// One metadata row, already reduced to what the components need. An empty text means "leave what
// the form has", so a row can change visibility alone without wiping a caption or hint.
struct ControlRow {
    QString Caption, Hint, FormatType, Format, DefValue, Validation;
    bool Visible = true, Editable = true, Mandatory = false;
};

// Combo boxes and buttons have no read-only state in Qt, so they are disabled instead. Widgets of
// other types are left as they are.
void SetReadOnly(QWidget* AWidget, bool AReadOnly) {
    if (auto* e = qobject_cast<QLineEdit*>(AWidget))
        e->setReadOnly(AReadOnly);
    else if (auto* t = qobject_cast<QTextEdit*>(AWidget))
        t->setReadOnly(AReadOnly);
    else if (auto* p = qobject_cast<QPlainTextEdit*>(AWidget))
        p->setReadOnly(AReadOnly);
    else if (auto* s = qobject_cast<QAbstractSpinBox*>(AWidget))
        s->setReadOnly(AReadOnly);
    else if (qobject_cast<QComboBox*>(AWidget) || qobject_cast<QAbstractButton*>(AWidget))
        AWidget->setEnabled(!AReadOnly);
}

// What a control row does to one component.
void ApplyControlMetadata(QObject* AComponent, const ControlRow& ARow, bool ARecordTypeMode, QWidget* AForm) {
    // This block does not return: a component with the access interface also goes through the type
    // branches below for its caption, hint and the rest.
    if (auto* access = dynamic_cast<IkvControlAccess*>(AComponent)) {
        if (TkvFormRegistry* forms = TkvFormRegistry::Instance(); forms && forms->DefaultOverlay())
            access->SetStyle(forms->DefaultOverlay());
        // The flags are built from zero and replace the old ones: a visible, non-editable,
        // mandatory row gives afVisible | afReadOnly | afStyled. ApplyControlRights adjusts this
        // result afterwards, so it has to run later.
        TkvAccessFlags flags = 0;
        if (ARow.Visible) flags |= afVisible;
        if (!ARow.Editable) flags |= afReadOnly;
        if (ARow.Mandatory) flags |= afStyled;
        access->SetAccess(flags);
    }
    // A tree-list column is shown by the row (a column the form hid stays hidden outside the
    // record-type mode) and takes the caption.
    if (auto* column = qobject_cast<TkvTreeListColumn*>(AComponent)) {
        if (!ARow.Caption.isEmpty()) column->SetCaption(ARow.Caption);
        // With a visible row, a column the form hid stays hidden when ARecordTypeMode is false and
        // appears when it is true; with an invisible row it is hidden in both modes.
        column->SetVisible(ARow.Visible && (ARecordTypeMode || column->Visible()));
        return;
    }
    // A grid level (a detail tab) likewise: the row may hide it, and only the record-type mode
    // shows a level the form hid.
    if (auto* level = qobject_cast<TkvGridLevel*>(AComponent)) {
        if (!ARow.Caption.isEmpty()) level->SetCaption(ARow.Caption);
        level->SetVisible(ARow.Visible && (ARecordTypeMode || level->Visible));
        return;
    }
    // A chart's series is captioned in its legend.
    if (auto* series = qobject_cast<TkvGridDBChartSeries*>(AComponent)) {
        if (!ARow.Caption.isEmpty()) series->setProperty("DisplayText", ARow.Caption);
        return;
    }
    // A pivot's field likewise: the row may hide a key the user need not see.
    if (auto* field = qobject_cast<TkvPivotGridField*>(AComponent)) {
        if (!ARow.Caption.isEmpty()) field->setProperty("Caption", ARow.Caption);
        field->setProperty("Visible", ARow.Visible && (ARecordTypeMode || field->Visible));
        return;
    }
    auto* widget = qobject_cast<QWidget*>(AComponent);
    if (!widget) {
        // The check for a declared property matters because setProperty on an undeclared name
        // would just create a dynamic property and change nothing on screen.
        if (!ARow.Caption.isEmpty() && AComponent->metaObject()->indexOfProperty("Caption") >= 0)
            AComponent->setProperty("Caption", ARow.Caption);
        return;
    }
    // isHidden tells whether the widget itself was hidden. isVisible would not do here: it is
    // false for all children of a form that has not been shown yet, and localizing such a form
    // would hide its controls.
    const bool shown = ARow.Visible && (ARecordTypeMode || !widget->isHidden());
    if (auto* label = qobject_cast<QLabel*>(widget)) {
        if (!ARow.Caption.isEmpty()) label->setText(ARow.Caption);
    } else if (auto* button = qobject_cast<QAbstractButton*>(widget)) {
        if (!ARow.Caption.isEmpty()) button->setText(ARow.Caption);
        // Buttons take the editable flag as enabled or disabled. Labels and group boxes ignore it,
        // and the other widgets go to SetReadOnly.
        button->setEnabled(ARow.Editable);
    } else if (auto* group = qobject_cast<QGroupBox*>(widget)) {
        if (!ARow.Caption.isEmpty()) group->setTitle(ARow.Caption);
    } else {
        SetReadOnly(widget, !ARow.Editable);
    }
    if (!ARow.Hint.isEmpty()) widget->setToolTip(ARow.Hint);
    widget->setVisible(shown);
    if (!ARow.DefValue.isEmpty()) widget->setProperty("DefaultValue", ARow.DefValue);
    // The clause is kept on the widget for ValidateControl. The object name stands in for an empty
    // caption, so that the message about a failed clause still names something.
    if (!ARow.Validation.trimmed().isEmpty()) {
        widget->setProperty(kClauseProperty, ARow.Validation);
        widget->setProperty(kCaptionProperty, ARow.Caption.isEmpty() ? widget->objectName() : ARow.Caption);
    }
}

// A column missing from the result gives an empty text instead of an error, which the callers
// treat like a row without that setting.
QString Text(kvdata::DataSet* ADataSet, const char* AField) {
    kvdata::Field* f = ADataSet->findField(QLatin1String(AField));
    return f ? f->asString() : QString();
}

// A missing or null column counts as false, so a row with a null frcVisible hides its control and
// one with a null frcEditable makes it read-only.
bool Flag(kvdata::DataSet* ADataSet, const char* AField) {
    kvdata::Field* f = ADataSet->findField(QLatin1String(AField));
    return f && !f->isNull() && f->asBoolean();
}

// Reports the first fault of one localization once.
struct FaultReport {
    QString FormName;
    bool Reported = false;
    // One FaultReport serves a whole Localize call; the flag is set before the message is shown,
    // and later faults of the same call are dropped. A fault outside any row has no control name
    // and shows "-".
    void Report(const QString& AControl, const QString& AText) {
        if (Reported) return;
        Reported = true;
        ShowFormsMessage(QStringLiteral("Localization of form %1 failed at control %2: %3")
                             .arg(FormName, AControl.isEmpty() ? QStringLiteral("-") : AControl, AText));
    }
};

// The validation of kit editors whose metadata gives a clause: the clause of the dataset's
// user-validation entry of the editor (or of the grid column it edits) must hold for the entered
// value; a clause that cannot be evaluated is reported once and lets the value pass.
void ValidationClauseHandler(QObject* ASender, QVariant& ADisplayValue, QString& AErrorText, bool& AError) {
    // Cleared first, so each early return below accepts the value: no tools, no dataset extension,
    // an empty value or no entry for this editor.
    AError = false;
    if (!HasTools() || !ASender) return;
    kvdata::DataSet* dataSet = Tools()->GetComponentDataSet(ASender);
    IkvDEO* deo = dataSet ? AsDEO(dataSet, true) : nullptr;
    if (!deo || ADisplayValue.toString().isEmpty()) return;
    // An editor opened inside a grid belongs to a column, and ApplyFieldRules stored the entry
    // under the column's object name, so that name is used in place of the editor's own.
    QObject* column = Tools()->GetInplaceEditColumn(ASender);
    const QString name = (column ? column : ASender)->objectName();
    TkvStringList* list = deo->GetUserValidations();
    TkvUserValid* entry = nullptr;
    for (int i = 0; i < list->Count() && !entry; ++i)
        if (list->Get(i).compare(name, Qt::CaseInsensitive) == 0)
            entry = static_cast<TkvUserValid*>(list->GetObject(i));
    if (!entry) return;
    QString error;
    // The clause is read from the entry at each validation. Message takes the caption's place:
    // with the clause "Value > 0" and the message "Amount", the user reads "Amount > 0" in the
    // error.
    switch (CheckValidationClause(entry->Clause, ADisplayValue, entry->Message, name, error)) {
    case TkvClauseResult::Fails:
        AError = true;
        AErrorText = error;
        return;
    case TkvClauseResult::Unparsable:
        // The mark is on the editor, so an unreadable clause brings up one message for it and not
        // one per entered value.
        if (!ASender->property(kReportedProperty).toBool()) {
            ASender->setProperty(kReportedProperty, true);
            ShowFormsMessage(error);
        }
        break;
    case TkvClauseResult::Holds:
        break;
    }
    // Reached when the clause holds or cannot be evaluated. A failed clause has returned above, so
    // the earlier handler neither sees that value nor can reset the error.
    if (entry->PrevHandler) entry->PrevHandler(ASender, ADisplayValue, AErrorText, AError);
}

// Puts the clause handler on a kit editor, keeping a handler of its own to run after it.
void SetValidationClause(QObject* AComponent, TkvUserValid* AEntry) {
    auto* editor = qobject_cast<TkvCustomEdit*>(AComponent);
    if (!editor || !AEntry) return;
    TkvCustomEditProperties* properties = editor->ActiveProperties();
    // The mark prevents hooking the same properties twice. Without it a second localization would
    // store ValidationClauseHandler as its own PrevHandler, and the call at the end of the handler
    // would recurse without end.
    if (!properties->property(kHookedProperty).toBool()) {
        AEntry->PrevHandler = properties->OnValidate;
        properties->OnValidate = ValidationClauseHandler;
        properties->setProperty(kHookedProperty, true);
    }
}

// The rules of a control row on its dataset's extension: mandatory fields, default values, user
// validations and the mass-update list. Each dataset's lists are cleared before its first rule
// of one localization.
void ApplyFieldRules(kvdata::DataSet* ADataSet, QObject* AComponent, const QString& AField,
                     const ControlRow& ARow, const QString& AShortText, bool AMassUpdate,
                     QSet<kvdata::DataSet*>& ACleared) {
    IkvDEO* deo = AsDEO(ADataSet, true);
    if (!deo) return;
    // A row without any rule leaves before the clearing below, so it neither empties the dataset's
    // lists nor removes an entry another row made.
    if (!ARow.Mandatory && ARow.DefValue.trimmed().isEmpty() && ARow.Validation.trimmed().isEmpty() &&
        !AMassUpdate)
        return;
    // ACleared lives as long as one LocalizeRows call. The first row with a rule empties the lists
    // of its dataset; the following rows of the same dataset add to them.
    if (!ACleared.contains(ADataSet)) {
        ACleared.insert(ADataSet);
        deo->GetMandatoryValues()->Clear();
        deo->GetDefaultValues()->Clear();
        deo->GetUserValidations()->Clear();
        deo->SetMassUpdateFields(QString());
    }
    const QString componentName = AComponent ? AComponent->objectName() : QString();
    // For a lookup field, mandatory and default entries go under the field named by
    // LookupFieldName. The mass-update list below still takes AField itself.
    QString field = AField;
    if (TkvLookupInfo* lookup = deo->FindLookupInfo(AField); lookup && !lookup->LookupFieldName.isEmpty())
        field = lookup->LookupFieldName;
    // Position of a name regardless of case, or -1. The three list blocks below use it to choose
    // between adding, updating and deleting, so a field named by two rows gets one entry.
    auto indexOf = [](TkvStringList* AList, const QString& AName) {
        for (int i = 0; i < AList->Count(); ++i)
            if (AList->Get(i).compare(AName, Qt::CaseInsensitive) == 0) return i;
        return -1;
    };
    TkvStringList* mandatory = deo->GetMandatoryValues();
    const int m = indexOf(mandatory, field);
    // The later row wins: if one row makes a field mandatory and a second row for it has only a
    // default value, the second one takes the mandatory entry out again. The same holds for
    // defaults and validations.
    if (ARow.Mandatory && m < 0) {
        auto* entry = new TkvMandatoryValue;
        entry->FieldName = field;
        entry->Caption = AShortText;
        mandatory->AddObject(field, entry);
    } else if (!ARow.Mandatory && m >= 0) {
        mandatory->Delete(m);
    }
    // Names are appended with marks on both sides: after fields ID and CUSTID the text is
    // ",#ID#,#CUSTID#", where "#ID#" does not occur inside the longer name.
    if (AMassUpdate)
        deo->SetMassUpdateFields(deo->GetMassUpdateFields() + QStringLiteral(",#") + AField +
                                 QLatin1Char('#'));
    TkvStringList* defaults = deo->GetDefaultValues();
    const int d = indexOf(defaults, field);
    if (!ARow.DefValue.trimmed().isEmpty()) {
        // An existing entry is updated in place and a new one is added to the list only after it
        // is filled.
        auto* entry = d >= 0 ? static_cast<TkvDefValue*>(defaults->GetObject(d)) : new TkvDefValue;
        entry->FieldName = field;
        entry->Value = ARow.DefValue;
        if (d < 0) defaults->AddObject(field, entry);
    } else if (d >= 0) {
        defaults->Delete(d);
    }
    TkvStringList* validations = deo->GetUserValidations();
    // Validations are keyed by component name, not by field, because the handler knows only the
    // editor or column it is called for. A component without a name therefore gets no entry.
    const int v = indexOf(validations, componentName);
    if (!ARow.Validation.trimmed().isEmpty() && !componentName.isEmpty()) {
        auto* entry = v >= 0 ? static_cast<TkvUserValid*>(validations->GetObject(v)) : new TkvUserValid;
        entry->ComponentName = componentName;
        entry->Clause = ARow.Validation;
        entry->Message = AShortText;
        if (v < 0) validations->AddObject(componentName, entry);
        // The entry must be in hand before hooking, since the editor's former handler is saved in
        // it.
        SetValidationClause(AComponent, entry);
    } else if (v >= 0 && ARow.Validation.trimmed().isEmpty()) {
        validations->Delete(v);
    }
}

// Runs the rows of one view in three steps per row: find the components by the row's names, apply
// the row to each of them, then find the dataset and store the field rules. Mandatory controls of
// a dialog are registered last.
void LocalizeRows(QWidget* AForm, const QString& AFormName, const QString& AViewID, int ALangID,
                  const QString& ARecordType, FaultReport& AFaults) {
    const bool recordTypeMode = !ARecordType.isEmpty();
    // The record type chooses the second half of the statement. For the type "A" the third
    // argument is the pattern %/A/%, with slashes on both sides so that a longer type containing A
    // is not taken for it.
    const QString sql = Format(formsql::ControlsHead +
                                   (recordTypeMode ? formsql::ControlsRecordType : formsql::ControlsDefault),
                               {ALangID, VarToQuotedSQL(AViewID),
                                VarToQuotedSQL(QStringLiteral("%/") + ARecordType + QStringLiteral("/%"))});
    std::unique_ptr<kvdata::DataSet> ds(DB()->CreateDataSet(sql, false, true));
    ds->open();
    QSet<kvdata::DataSet*> cleared;
    for (; !ds->eof(); ds->next()) {
        const QString field = Text(ds.get(), "frcFieldName").trimmed();
        const QString parentGrid = Text(ds.get(), "frcParentGrid").trimmed();
        const QString parentForm = Text(ds.get(), "frcParentForm").trimmed();
        // The prefixes and the field joined, as in "pnl" + "" + "Price"; used to name the control
        // in a fault report.
        QString controlName = parentForm + parentGrid + field;
        // The try is inside the loop, so a failing row is reported and the loop goes on with the
        // next one. A continue in it still advances the dataset through the loop header.
        try {
            // Bands and side-bar groups belong to the grid kit; rows naming them are skipped here.
            if (parentGrid.isEmpty() && parentForm.isEmpty() &&
                (field.contains(QStringLiteral("_Band_"), Qt::CaseInsensitive) ||
                 field.contains(QStringLiteral("_BarGroup_"), Qt::CaseInsensitive)))
                continue;
            ControlRow row;
            const QString shortcut = Text(ds.get(), "lntShortcut");
            // The shortcut text wins over the short text for the caption when it is not blank. The
            // field rules further down take the short text in either case.
            row.Caption = shortcut.trimmed().isEmpty() ? Text(ds.get(), "lntShortText") : shortcut;
            row.Hint = Text(ds.get(), "lntLongText");
            row.Visible = Flag(ds.get(), "frcVisible");
            row.Editable = Flag(ds.get(), "frcEditable");
            row.Mandatory = Flag(ds.get(), "frcMandatory");
            row.DefValue = Text(ds.get(), "frcDefValue");
            row.Validation = Text(ds.get(), "frcValidation");
            row.FormatType = Text(ds.get(), "fryType");
            row.Format = Text(ds.get(), "fryFormat");
            QList<QObject*> targets;
            // With parentForm "pnl" and field "Price", a component Price inside pnl is tried
            // first; if there is none, pnlPrice and its label lblpnlPrice are looked up on the
            // form.
            if (!parentForm.isEmpty()) {
                QObject* frame = findComponent(AForm, parentForm);
                if (frame && qobject_cast<QWidget*>(frame) && findComponent(frame, field)) {
                    targets << findComponent(frame, field);
                } else {
                    targets << findComponent(AForm, parentForm + field)
                            << findComponent(AForm, QStringLiteral("lbl") + parentForm + field);
                }
            }
            // Added to the targets above, not instead of them: a row with both prefixes reaches
            // the grid column and the edit control of the same field.
            if (!parentGrid.isEmpty()) targets << findComponent(AForm, parentGrid + field);
            if (parentForm.isEmpty() && parentGrid.isEmpty())
                targets << findComponent(AForm, field) << findComponent(AForm, QStringLiteral("lbl") + field);
            QWidget* control = nullptr;
            for (QObject* target : std::as_const(targets)) {
                // Names that found nothing are null in the list; a row whose component no longer
                // exists is passed over silently.
                if (!target) continue;
                ApplyControlMetadata(target, row, recordTypeMode, AForm);
                // Formats of repository items go to the grid and tree-list columns.
                if (!Text(ds.get(), "frcIryCode").isEmpty() && !row.FormatType.isEmpty() &&
                    !row.Format.isEmpty())
                    ApplyFieldFormat(target, ParseFieldFormat(row.FormatType, row.Format));
                // Remembers the editing widget and not its label, since the dialog's mandatory
                // check needs the control that holds the value.
                if (!qobject_cast<QLabel*>(target) && qobject_cast<QWidget*>(target))
                    control = static_cast<QWidget*>(target);
            }
            // The control's dataset: of the prefixed component, else of the grid column, else of
            // the plain component.
            if (HasTools()) {
                // source must stay the component that supplied the dataset, because its object
                // name becomes the key of the validation entry and its editor gets the handler.
                kvdata::DataSet* dataSet = nullptr;
                QObject* source = nullptr;
                if (!parentForm.isEmpty()) source = findComponent(AForm, parentForm + field);
                if (source) dataSet = Tools()->GetComponentDataSet(source);
                // The grid column is also tried when the prefixed control has a dataset but that
                // dataset has no extension, as the rules could not be stored there.
                if ((!dataSet || !AsDEO(dataSet, true)) && !parentGrid.isEmpty()) {
                    source = findComponent(AForm, parentGrid + field);
                    dataSet = source ? Tools()->GetComponentDataSet(source) : nullptr;
                }
                if (parentForm.isEmpty() && parentGrid.isEmpty()) {
                    source = findComponent(AForm, field);
                    dataSet = source ? Tools()->GetComponentDataSet(source) : nullptr;
                }
                if (dataSet)
                    ApplyFieldRules(dataSet, source, field, row, Text(ds.get(), "lntShortText"),
                                    Flag(ds.get(), "frcMassUpdate"), cleared);
            }
            // A dialog lists the controls the metadata styles and refuses OK while a mandatory
            // control is empty.
            if (row.Mandatory && control)
                if (auto* modal = qobject_cast<TkvModalForm*>(AForm)) {
                    modal->AddStyledControl(control, QString());
                    modal->AddMandatoryControl(control, row.Caption);
                }
        } catch (const Exception& e) {
            AFaults.Report(controlName, e.message());
        }
    }
}

} // namespace

void TkvFormMetaDataLocalizator::Localize(QWidget* AForm, const QString& AFormName, int ALangID,
                                          const QString& ARecordType) {
    if (!AForm) return;
    auto* notify = dynamic_cast<IkvActionNotify*>(AForm);
    // The closing notification is sent after the catch, so a form told that localization begins is
    // also told that it ended when an Exception interrupted the work.
    if (notify) notify->Notify(kvnBeforeLocalize, AForm);
    FaultReport faults{AFormName};
    try {
        if (HasDB()) {
            const int lang = ALangID != 0 ? ALangID : (HasApp() ? App()->GetLangID() : 0);
            QString viewID;
            // An MDI form knows its view; for other forms the id is looked up by name. If it stays
            // empty, no row is applied and the title is kept, but the rights below still are.
            if (auto* mdi = qobject_cast<TkvMDIForm*>(AForm))
                viewID = mdi->ViewID();
            else
                DB()->QueryString(Format(formsql::FormIdOfName, {VarToQuotedSQL(AFormName)}), viewID);
            if (!viewID.isEmpty()) {
                if (!qobject_cast<TkvMDIForm*>(AForm))
                    if (IkvForms* forms = Forms()) AForm->setWindowTitle(forms->GetFormCaption(AFormName));
                LocalizeRows(AForm, AFormName, viewID, lang, ARecordType, faults);
            }
        }
        // Must follow the rows: ApplyControlMetadata replaces the access flags as a whole and
        // would undo what the rights took away.
        ApplyControlRights(AForm, AFormName);
    } catch (const Exception& e) {
        faults.Report(QString(), e.message());
    }
    if (notify) notify->Notify(kvnAfterLocalize, AForm);
}

void TkvFormMetaDataLocalizator::ApplyControlRights(QWidget* AForm, const QString& AFormName) {
    if (!HasDB() || !HasApp()) return;
    std::unique_ptr<kvdata::DataSet> ds(DB()->CreateDataSet(
        Format(kRightsSql, {App()->GetLangID(), VarToQuotedSQL(AFormName)}), false, true));
    ds->open();
    for (; !ds->eof(); ds->next()) {
        const QString name = ds->field(1)->asString().trimmed();
        QObject* component = findComponent(AForm, name);
        if (!component) continue;
        // Level 0 hides the component, level 1 shows it read-only or disabled, and other levels
        // show it enabled. Its "lbl" label gets the same treatment, so no caption is left beside a
        // hidden control.
        const int level = App()->GetRightLevel(ds->field(0)->asString(), false);
        QList<QObject*> targets{component, findComponent(AForm, QStringLiteral("lbl") + name)};
        for (QObject* target : targets) {
            if (!target) continue;
            if (auto* access = dynamic_cast<IkvControlAccess*>(target)) {
                // Only the two bits the level decides are cleared and set again; the others
                // survive. At level 2, afVisible | afReadOnly | afStyled becomes afVisible |
                // afStyled.
                TkvAccessFlags flags = access->GetAccess() & ~(afVisible | afReadOnly);
                if (level != 0) flags |= afVisible;
                if (level == 1) flags |= afReadOnly;
                access->SetAccess(flags);
            }
            if (auto* widget = qobject_cast<QWidget*>(target)) {
                widget->setVisible(level != 0);
                widget->setEnabled(level != 1);
            }
        }
    }
}

bool TkvFormMetaDataLocalizator::ValidateControl(QWidget* AControl, QString& AError) {
    AError.clear();
    if (!AControl) return true;
    const QString clause = AControl->property(kClauseProperty).toString();
    if (clause.isEmpty()) return true;
    // A control without a "text" property gives an invalid value, which CheckValidationClause
    // treats as empty, so the control passes.
    const QVariant text = AControl->property("text");
    const TkvClauseResult result = CheckValidationClause(
        clause, text, AControl->property(kCaptionProperty).toString(), AControl->objectName(), AError);
    if (result == TkvClauseResult::Unparsable) {
        // Reported once; the clause never blocks the form.
        if (!AControl->property(kReportedProperty).toBool()) {
            AControl->setProperty(kReportedProperty, true);
            ShowFormsMessage(AError);
        }
        // The text has been shown or was shown before; it is cleared so that the caller does not
        // get an error together with true.
        AError.clear();
        return true;
    }
    return result == TkvClauseResult::Holds;
}

} // namespace kv
