// The registry's start-up load of its tables and the per-name reading of a form's row.
#include "controls/base/kvStyles.h"
#include "core/util/kvFormat.h"
#include "core/util/kvUtils.h"
#include "forms/registry/kvFormsImpl.h"
#include "forms/registry/kvFormsStatements.h"
#include "platform/data/DataSet.h"
#include "platform/data/Field.h"

#include <QWidget>

namespace kv {

namespace {

QString UserIdLiteral() {
    return VarToQuotedSQL(HasApp() ? App()->GetUserID() : QString());
}

int LangId() {
    return HasApp() ? App()->GetLangID() : 0;
}

// A column the row lacks gives a null string here, because findField is used and its result tested
// before it is read.
QString Text(kvdata::DataSet* ADataSet, const QString& AField) {
    kvdata::Field* f = ADataSet->findField(AField);
    return f ? f->asString() : QString();
}

// 0x00BBGGRR into a colour.
QColor ColorOfValue(qint64 AValue) {
    // The lowest byte is red. The overlay's 0x00C0FFFF, for example, gives red 255, green 255 and
    // blue 192, a pale yellow.
    return QColor(int(AValue & 0xFF), int((AValue >> 8) & 0xFF), int((AValue >> 16) & 0xFF));
}

} // namespace

// Runs the start-up Forms statement narrowed to this one name. Loaded is set in ApplyRights alone,
// so a name without a row stays unloaded and is queried again on the next call.
void TkvFormRegInfo::LoadMetadata() {
    if (Loaded || !HasDB()) return;
    const QString sql =
        Format(formsql::Forms + formsql::FormsOneName, {UserIdLiteral(), LangId(), VarToQuotedSQL(FormName)});
    std::unique_ptr<kvdata::DataSet> ds(DB()->CreateDataSet(sql, false, true));
    ds->open();
    if (!ds->eof()) ApplyRights(ds.get());
}

// Clears what came from the database, so that the next LoadMetadata queries again. Kind is left as
// it is, including an fkViewer that ApplyRights set.
void TkvFormRegInfo::ResetMetadata() {
    FormID.clear();
    ViewID.clear();
    ModuleCode.clear();
    Caption.clear();
    ViewerClassName.clear();
    Access = Null();
    AccessDenied = false;
    Loaded = false;
}

void TkvFormRegInfo::ApplyRights(kvdata::DataSet* ARow) {
    Loaded = true;
    FormID = Text(ARow, QStringLiteral("frmID"));
    ModuleCode = Text(ARow, QStringLiteral("frm_pkgID")).trimmed();
    Caption = Text(ARow, QStringLiteral("lntShortText"));
    // Type 3 turns the registration into a viewer whatever kind it had before; other types leave
    // Kind untouched.
    if (ARow->fieldByName(QStringLiteral("frmType")).asInteger() == 3) {
        Kind = fkViewer;
        ViewerClassName = Text(ARow, QStringLiteral("frmExtInfo")).trimmed();
    }
    bool granted = true;
    ViewID = FormID;
    kvdata::Field& right = ARow->fieldByName(QStringLiteral("rigID"));
    // A null rigID means that no right object exists for the form: it stays granted and Access is
    // not written.
    if (!right.isNull()) {
        const bool admin = HasApp() && App()->IsAdmin();
        granted = admin || !ARow->fieldByName(QStringLiteral("NoRight")).asBoolean();
        // Access becomes true for writing and false for read-only. On a refusal it keeps its
        // earlier value, and AccessDenied carries the result.
        if (granted) Access = admin ? true : !ARow->fieldByName(QStringLiteral("ReadOnly")).asBoolean();
    }
    // A form with registered view rights also needs at least one writable view; an empty result
    // refuses it even if the form's own right was granted.
    if (granted && ARow->fieldByName(QStringLiteral("ViewRigCount")).asInteger() > 0 && HasDB()) {
        std::unique_ptr<kvdata::DataSet> views(DB()->CreateDataSet(
            Format(formsql::WritableViews, {UserIdLiteral(), VarToQuotedSQL(FormID)}), false, true));
        views->open();
        if (views->eof()) {
            granted = false;
        } else {
            // Read before the loop moves the cursor. ViewID stays on the default view, whose id
            // equals FormID, if the user holds it: rows B, A keep A, while rows B, C select B.
            const QString first = views->field(0)->asString();
            bool holdsDefault = false;
            for (; !views->eof(); views->next())
                if (views->field(0)->asString() == FormID) holdsDefault = true;
            if (!holdsDefault) ViewID = first;
        }
    }
    AccessDenied = !granted;
}

void TkvFormsImpl::LoadMetadata() {
    if (!HasDB()) return;
    m_startupStatements.clear();
    std::unique_ptr<kvdata::DataSet> ds(DB()->CreateDataSet(QString(), false, true));
    // All start-up queries share one dataset, so it is closed before its SQL changes, and each
    // result must be read to its end before the next run.
    auto run = [&](const QString& ASql) {
        m_startupStatements << ASql;
        ds->close();
        AsDS(ds.get())->SetSQL(ASql);
        ds->open();
    };

    run(formsql::Aliases);
    for (; !ds->eof(); ds->next()) {
        const QString alias = ds->field(0)->asString();
        const QString form = ds->field(1)->asString();
        m_aliasLines << qMakePair(alias, form);
        // The first row wins for an alias, ignoring case, while m_aliasLines keeps the duplicates
        // too.
        if (!m_aliases.contains(alias.toUpper())) m_aliases.insert(alias.toUpper(), form);
    }

    run(Format(formsql::Forms, {UserIdLiteral(), LangId()}));
    for (; !ds->eof(); ds->next()) {
        const QString name = ds->fieldByName(QStringLiteral("frmName")).asString();
        TkvFormRegInfo* reg = m_regIndex.value(name.toUpper());
        // Names not registered yet get an entry of their own. m_regInfos owns it and m_regIndex
        // holds a plain pointer, which stays valid when the unique_ptr is moved.
        if (!reg) {
            auto created = std::make_unique<TkvFormRegInfo>(this, name);
            reg = created.get();
            m_regIndex.insert(name.toUpper(), reg);
            m_regInfos.push_back(std::move(created));
        }
        reg->ApplyRights(ds.get());
    }

    run(formsql::Containers);
    for (; !ds->eof(); ds->next())
        SetContainerProperties(ds->field(0)->asString(), ds->field(1)->asInteger(), ds->field(2)->asString());

    run(Format(formsql::InnerForms, {LangId()}));
    // Rows arrive sorted by container with its master forms first, then by ctrOrder and caption,
    // and are added in that order.
    for (; !ds->eof(); ds->next())
        AddInnerForm(ds->field(0)->asString(), ds->field(1)->asString(), ds->field(2)->asString(),
                     ds->field(3)->asBoolean(), ds->field(4)->value());

    run(formsql::FormCalls);
    for (; !ds->eof(); ds->next()) {
        TkvFormToCallItem item;
        item.Target = ds->fieldByName(QStringLiteral("fcrFormName")).asString();
        item.FieldNameEnd = ds->fieldByName(QStringLiteral("fcrFieldNameEnd")).asString();
        // Only targets that split into a container and a form name are kept.
        if (SplitContainerForm(item.Target, item.ContainerName, item.FormName)) m_formCalls.push_back(item);
    }

    run(formsql::Styles);
    for (; !ds->eof(); ds->next()) {
        auto* style = new TkvStyle;
        const QString code = ds->field(0)->asString();
        style->setObjectName(code);
        if (!ds->field(1)->isNull()) style->SetColor(ColorOfValue(ds->field(1)->asLargeInt()));
        if (!ds->field(2)->isNull()) style->SetTextColor(ColorOfValue(ds->field(2)->asLargeInt()));
        if (ds->field(3)->asBoolean()) style->SetBold(true);
        // The map holds raw pointers, so an earlier style with the same code is deleted before it
        // is replaced. Here the last row wins, unlike the aliases.
        delete m_styles.value(code.toUpper(), nullptr);
        m_styles.insert(code.toUpper(), style);
    }

    // The metadata import's hot key; the import itself is not part of this build, so it does
    // nothing yet.
    if (!m_hotKey)
        if (auto* main = qobject_cast<QWidget*>(GetMainForm())) {
            m_hotKey = new QShortcut(QKeySequence(QStringLiteral("Ctrl+Alt+F12")), main);
            m_hotKey->setContext(Qt::ApplicationShortcut);
            connect(m_hotKey, &QShortcut::activated, this, [this] { ImportActiveFormMetadata(); });
        }

    // Created once and kept across later loads; the registry is its parent.
    if (!m_defaultOverlay) {
        m_defaultOverlay = new TkvStyle(this);
        m_defaultOverlay->SetColor(ColorOfValue(0x00C0FFFF));
        m_defaultOverlay->SetTextColor(QColor(Qt::black));
    }
}

} // namespace kv
