#include "forms/localize/kvFormLocalizer.h"

#include "controls/base/kvComponents.h"
#include "controls/base/kvStyles.h"
#include "core/interfaces/kvNotifications.h"
#include "core/interfaces/kvControlAccess.h"
#include "core/util/kvFormat.h"
#include "core/util/kvUtils.h"
#include "forms/bases/kvMDIForm.h"
#include "forms/bases/kvModalForm.h"
#include "forms/localize/kvValidationClause.h"
#include "forms/registry/kvFormsImpl.h"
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
#include <QTextEdit>

namespace kv {

namespace {

const QString kRightsSql = QStringLiteral(
    "SELECT RFrc.rigID, lntShortText FROM _RightObjects RF INNER JOIN _Forms ON RF.rigObjectID = frmID AND "
    "RF.rig_obtID = 3 INNER JOIN _RightObjects RFrc ON RFrc.rigParent_rigID = RF.rigID INNER JOIN _LangText "
    "ON "
    "RFrc.rigID = lntObjectID AND lnt_obtID = 2 AND lnt_lngID = %d WHERE frmName = %s AND RFrc.rigValid = 1");

const char* kClauseProperty = "kvValidationClause";
const char* kCaptionProperty = "kvValidationCaption";
const char* kReportedProperty = "kvValidationReported";

struct ControlRow {
    QString Caption, Hint, Format, DefValue, Validation;
    bool Visible = true, Editable = true, Mandatory = false;
};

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
    if (auto* access = dynamic_cast<IkvControlAccess*>(AComponent)) {
        if (TkvFormsImpl* forms = TkvFormsImpl::Instance(); forms && forms->DefaultOverlay())
            access->SetStyle(forms->DefaultOverlay());
        TkvAccessFlags flags = 0;
        if (ARow.Visible) flags |= afVisible;
        if (!ARow.Editable) flags |= afReadOnly;
        if (ARow.Mandatory) flags |= afStyled;
        access->SetAccess(flags);
    }
    auto* widget = qobject_cast<QWidget*>(AComponent);
    if (!widget) {
        if (!ARow.Caption.isEmpty() && AComponent->metaObject()->indexOfProperty("Caption") >= 0)
            AComponent->setProperty("Caption", ARow.Caption);
        return;
    }
    const bool shown = ARow.Visible && (ARecordTypeMode || !widget->isHidden());
    if (auto* label = qobject_cast<QLabel*>(widget)) {
        if (!ARow.Caption.isEmpty()) label->setText(ARow.Caption);
    } else if (auto* button = qobject_cast<QAbstractButton*>(widget)) {
        if (!ARow.Caption.isEmpty()) button->setText(ARow.Caption);
        button->setEnabled(ARow.Editable);
    } else if (auto* group = qobject_cast<QGroupBox*>(widget)) {
        if (!ARow.Caption.isEmpty()) group->setTitle(ARow.Caption);
    } else {
        SetReadOnly(widget, !ARow.Editable);
    }
    if (!ARow.Hint.isEmpty()) widget->setToolTip(ARow.Hint);
    widget->setVisible(shown);
    if (!ARow.Format.isEmpty()) widget->setProperty("DisplayFormat", ARow.Format);
    if (!ARow.DefValue.isEmpty()) widget->setProperty("DefaultValue", ARow.DefValue);
    if (!ARow.Validation.trimmed().isEmpty()) {
        widget->setProperty(kClauseProperty, ARow.Validation);
        widget->setProperty(kCaptionProperty, ARow.Caption.isEmpty() ? widget->objectName() : ARow.Caption);
    }
}

QString Text(kvdata::DataSet* ADataSet, const char* AField) {
    kvdata::Field* f = ADataSet->findField(QLatin1String(AField));
    return f ? f->asString() : QString();
}

bool Flag(kvdata::DataSet* ADataSet, const char* AField) {
    kvdata::Field* f = ADataSet->findField(QLatin1String(AField));
    return f && !f->isNull() && f->asBoolean();
}

// Reports the first fault of one localization once.
struct FaultReport {
    QString FormName;
    bool Reported = false;
    void Report(const QString& AControl, const QString& AText) {
        if (Reported) return;
        Reported = true;
        ShowFormsMessage(QStringLiteral("Localization of form %1 failed at control %2: %3")
                             .arg(FormName, AControl.isEmpty() ? QStringLiteral("-") : AControl, AText));
    }
};

void LocalizeRows(QWidget* AForm, const QString& AFormName, const QString& AViewID, int ALangID,
                  const QString& ARecordType, FaultReport& AFaults) {
    const bool recordTypeMode = !ARecordType.isEmpty();
    const QString sql = Format(formsql::ControlsHead +
                                   (recordTypeMode ? formsql::ControlsRecordType : formsql::ControlsDefault),
                               {ALangID, VarToQuotedSQL(AViewID),
                                VarToQuotedSQL(QStringLiteral("%/") + ARecordType + QStringLiteral("/%"))});
    std::unique_ptr<kvdata::DataSet> ds(DB()->CreateDataSet(sql, false, true));
    ds->open();
    for (; !ds->eof(); ds->next()) {
        const QString field = Text(ds.get(), "frcFieldName").trimmed();
        const QString parentGrid = Text(ds.get(), "frcParentGrid").trimmed();
        const QString parentForm = Text(ds.get(), "frcParentForm").trimmed();
        QString controlName = parentForm + parentGrid + field;
        try {
            // Bands and side-bar groups belong to the grid kit; rows naming them are skipped here.
            if (parentGrid.isEmpty() && parentForm.isEmpty() &&
                (field.contains(QStringLiteral("_Band_"), Qt::CaseInsensitive) ||
                 field.contains(QStringLiteral("_BarGroup_"), Qt::CaseInsensitive)))
                continue;
            ControlRow row;
            const QString shortcut = Text(ds.get(), "lntShortcut");
            row.Caption = shortcut.trimmed().isEmpty() ? Text(ds.get(), "lntShortText") : shortcut;
            row.Hint = Text(ds.get(), "lntLongText");
            row.Visible = Flag(ds.get(), "frcVisible");
            row.Editable = Flag(ds.get(), "frcEditable");
            row.Mandatory = Flag(ds.get(), "frcMandatory");
            row.DefValue = Text(ds.get(), "frcDefValue");
            row.Validation = Text(ds.get(), "frcValidation");
            if (!Text(ds.get(), "fryType").isEmpty()) row.Format = Text(ds.get(), "fryFormat");
            QList<QObject*> targets;
            if (!parentForm.isEmpty()) {
                QObject* frame = findComponent(AForm, parentForm);
                if (frame && qobject_cast<QWidget*>(frame) && findComponent(frame, field)) {
                    targets << findComponent(frame, field);
                } else {
                    targets << findComponent(AForm, parentForm + field)
                            << findComponent(AForm, QStringLiteral("lbl") + parentForm + field);
                }
            }
            if (!parentGrid.isEmpty()) targets << findComponent(AForm, parentGrid + field);
            if (parentForm.isEmpty() && parentGrid.isEmpty())
                targets << findComponent(AForm, field) << findComponent(AForm, QStringLiteral("lbl") + field);
            QWidget* control = nullptr;
            for (QObject* target : std::as_const(targets)) {
                if (!target) continue;
                ApplyControlMetadata(target, row, recordTypeMode, AForm);
                if (!qobject_cast<QLabel*>(target) && qobject_cast<QWidget*>(target))
                    control = static_cast<QWidget*>(target);
            }
            // A dialog refuses OK while a mandatory control is empty.
            if (row.Mandatory && control)
                if (auto* modal = qobject_cast<TkvModalForm*>(AForm))
                    modal->AddMandatoryControl(control, row.Caption);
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
    if (notify) notify->Notify(kvnBeforeLocalize, AForm);
    FaultReport faults{AFormName};
    try {
        if (HasDB()) {
            const int lang = ALangID != 0 ? ALangID : (HasApp() ? App()->GetLangID() : 0);
            QString viewID;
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
        const int level = App()->GetRightLevel(ds->field(0)->asString(), false);
        QList<QObject*> targets{component, findComponent(AForm, QStringLiteral("lbl") + name)};
        for (QObject* target : targets) {
            if (!target) continue;
            if (auto* access = dynamic_cast<IkvControlAccess*>(target)) {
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
    const QVariant text = AControl->property("text");
    const TkvClauseResult result = CheckValidationClause(
        clause, text, AControl->property(kCaptionProperty).toString(), AControl->objectName(), AError);
    if (result == TkvClauseResult::Unparsable) {
        // Reported once; the clause never blocks the form.
        if (!AControl->property(kReportedProperty).toBool()) {
            AControl->setProperty(kReportedProperty, true);
            ShowFormsMessage(AError);
        }
        AError.clear();
        return true;
    }
    return result == TkvClauseResult::Holds;
}

} // namespace kv
