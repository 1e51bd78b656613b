// The start-up load of the registry's tables.
#include "controls/base/kvStyles.h"
#include "core/util/kvFormat.h"
#include "core/util/kvSqlLiterals.h"
#include "forms/localize/kvFieldFormatParser.h"
#include "forms/registry/kvFormsStatements.h"
#include "forms/service/kvFormsImpl.h"
#include "platform/data/DataSet.h"
#include "platform/data/Field.h"

#include <QWidget>

namespace kv {

namespace {

// Without an application the literal is made from a null QString.
QString UserIdLiteral() {
    return VarToQuotedSQL(HasApp() ? App()->GetUserID() : QString());
}

int LangId() {
    return HasApp() ? App()->GetLangID() : 0;
}

// 0x00BBGGRR into a colour.
QColor ColorOfValue(qint64 AValue) {
    // Red sits in the lowest byte and bits above the lowest 24 are ignored: 0x00C0FFFF gives red
    // 255, green 255, blue 192.
    return QColor(int(AValue & 0xFF), int((AValue >> 8) & 0xFF), int((AValue >> 16) & 0xFF));
}

} // namespace

void TkvFormsImpl::LoadMetadata() {
    if (!HasDB()) return;
    m_startupStatements.clear();
    std::unique_ptr<kvdata::DataSet> ds(DB()->CreateDataSet(QString(), false, true));
    // The six statements share one data set, so it is closed before its SQL changes. The text is
    // recorded before opening, so a statement that fails to open is listed as well.
    auto run = [&](const QString& ASql) {
        m_startupStatements << ASql;
        ds->close();
        AsDS(ds.get())->SetSQL(ASql);
        ds->open();
    };

    run(formsql::Aliases);
    for (; !ds->eof(); ds->next()) {
        AddAlias(ds->field(0)->asString(), ds->field(1)->asString());
    }

    run(Format(formsql::Forms, {UserIdLiteral(), LangId()}));
    for (; !ds->eof(); ds->next()) {
        AddLoadedRegInfo(ds->fieldByName(QStringLiteral("frmName")).asString())->ApplyRights(ds.get());
    }

    run(formsql::Containers);
    for (; !ds->eof(); ds->next())
        SetContainerProperties(ds->field(0)->asString(), ds->field(1)->asInteger(),
                               ParseDelimitedSettings(ds->field(2)->asString()));

    run(Format(formsql::InnerForms, {LangId()}));
    for (; !ds->eof(); ds->next())
        AddInnerForm(ds->field(0)->asString(), ds->field(1)->asString(), ds->field(2)->asString(),
                     ds->field(3)->asBoolean(), ds->field(4)->value());

    run(formsql::FormCalls);
    for (; !ds->eof(); ds->next()) {
        TkvFormToCallItem item;
        item.Target = ds->fieldByName(QStringLiteral("fcrFormName")).asString();
        item.FieldNameEnd = ds->fieldByName(QStringLiteral("fcrFieldNameEnd")).asString();
        // Only a target that splits into a container and a form name is kept; other rows are
        // dropped.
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
        // The key is the upper-case code, so "Red" and "RED" are one entry and the later row wins.
        // The earlier style was created without a parent and is deleted here, before insert
        // replaces its pointer.
        delete m_styles.value(code.toUpper(), nullptr);
        m_styles.insert(code.toUpper(), style);
    }

    // The metadata import's hot key; the import itself is not part of this build, so it does
    // nothing yet.
    if (!m_hotKey)
        if (auto* main = qobject_cast<QWidget*>(GetMainForm())) {
            // Made once: a second shortcut on the same keys would make Qt report them as ambiguous
            // instead of emitting activated. Without a main window none is made, and a later load
            // tries again.
            m_hotKey = new QShortcut(QKeySequence(QStringLiteral("Ctrl+Alt+F12")), main);
            m_hotKey->setContext(Qt::ApplicationShortcut);
            connect(m_hotKey, &QShortcut::activated, this, [this] { ImportActiveFormMetadata(); });
        }

    if (!m_defaultOverlay) {
        // Owned by the service through its parent; a repeated load keeps the same object.
        m_defaultOverlay = new TkvStyle(this);
        m_defaultOverlay->SetColor(ColorOfValue(0x00C0FFFF));
        m_defaultOverlay->SetTextColor(QColor(Qt::black));
    }
}

} // namespace kv
