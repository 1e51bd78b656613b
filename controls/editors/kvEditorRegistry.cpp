/*
 * Keeps the editor kinds in one list and finds them by name or by class through two hashes that
 * hold positions in that list. Register and Unregister change the list and then rebuild the name
 * hash, while the class hash is emptied and fills again as FindClass is asked. Pointers returned
 * by Find and FindClass lead into the list, so they must not be kept across a change. The static
 * functions at the end choose a properties class name for a field or a value type, which can then
 * be passed to the factories.
 */
#include "controls/editors/kvEditorRegistry.h"

#include "controls/editors/kvEdit.h"
#include "platform/data/Field.h"

#include <QDate>
#include <QMetaObject>
#include <QMetaType>

namespace kv {

TkvEditorRegistry& TkvEditorRegistry::Instance() {
    // Built on the first call and not deleted, so it can still be used while other static objects
    // are destroyed at exit.
    static TkvEditorRegistry* registry = [] {
        auto* r = new TkvEditorRegistry;
        RegisterFrameworkEditors(*r);
        return r;
    }();
    return *registry;
}

void TkvEditorRegistry::Register(const TkvEditorKind& AKind) {
    // A kind with the same properties class name is replaced, and the new one goes to the end of
    // the list.
    Unregister(AKind.PropertiesClassName);
    m_kinds.append(AKind);
    Reindex();
}

void TkvEditorRegistry::Unregister(const QString& AName) {
    const auto it = m_index.constFind(AName.toLower());
    if (it == m_index.constEnd()) return;
    m_kinds.removeAt(*it);
    // Removing a kind moves all later ones down, so their stored positions are stale: with five
    // kinds, removing position 2 turns 3 and 4 into 2 and 3.
    Reindex();
}

void TkvEditorRegistry::Reindex() {
    m_index.clear();
    // This also drops the remembered misses, so a class asked for before its kind was registered
    // is found afterwards.
    m_byClass.clear();
    for (int i = 0; i < m_kinds.size(); ++i) {
        m_index.insert(m_kinds[i].PropertiesClassName.toLower(), i);
        // Kinds without a registered name are left out, or they would all share the empty key.
        if (!m_kinds[i].RegisteredName.isEmpty()) m_index.insert(m_kinds[i].RegisteredName.toLower(), i);
    }
}

const TkvEditorKind* TkvEditorRegistry::Find(const QString& AName) const {
    const auto it = m_index.constFind(AName.toLower());
    return it == m_index.constEnd() ? nullptr : &m_kinds[*it];
}

const TkvEditorKind* TkvEditorRegistry::FindClass(const QMetaObject* AClass) const {
    if (!AClass) return nullptr;
    auto it = m_byClass.constFind(AClass);
    if (it == m_byClass.constEnd()) {
        // The class name without its namespace, as the properties' ClassName() gives it.
        const QString name = QString::fromLatin1(AClass->className());
        // In "kv::TkvMemoProperties" the last colon is at 3, so the name starts at 4. Without a
        // colon lastIndexOf gives -1 and the whole name is used. Base classes are not tried: a
        // derived class needs a kind of its own.
        const auto named = m_index.constFind(name.mid(name.lastIndexOf(u':') + 1).toLower());
        it = m_byClass.insert(AClass, named == m_index.constEnd() ? -1 : *named);
    }
    return *it < 0 ? nullptr : &m_kinds[*it];
}

QStringList TkvEditorRegistry::RegisteredNames() const {
    QStringList names;
    for (const TkvEditorKind& kind : m_kinds)
        if (!kind.RegisteredName.isEmpty()) names << kind.RegisteredName;
    return names;
}

TkvCustomEditProperties* TkvEditorRegistry::CreateProperties(const QString& AName, QObject* AParent) const {
    const TkvEditorKind* kind = Find(AName);
    // The result is null for an unknown name as well as for a kind without this factory, so
    // callers have to check it.
    return kind && kind->CreateProperties ? kind->CreateProperties(AParent) : nullptr;
}

TkvCustomEdit* TkvEditorRegistry::CreateEditor(const QString& AName, QWidget* AParent) const {
    const TkvEditorKind* kind = Find(AName);
    return kind && kind->CreateEditor ? kind->CreateEditor(AParent) : nullptr;
}

QString TkvEditorRegistry::DefaultPropertiesFor(const kvdata::Field& AField) {
    using kvdata::FieldType;
    if (AField.isLookup()) return QStringLiteral("TkvLookupComboBoxProperties");
    // The currency mark counts only on numeric types: a Float field marked as currency gets the
    // currency editor, an unmarked one the number editor below.
    if (kvdata::isNumericType(AField.dataType()) &&
        (AField.isCurrency() || AField.dataType() == FieldType::Currency))
        return QStringLiteral("TkvCurrencyEditProperties");
    switch (AField.dataType()) {
    case FieldType::Boolean:
        return QStringLiteral("TkvCheckBoxProperties");
    case FieldType::Date:
    case FieldType::DateTime:
        return QStringLiteral("TkvDateEditProperties");
    case FieldType::Time:
        return QStringLiteral("TkvTimeEditProperties");
    case FieldType::SmallInt:
    case FieldType::Integer:
    case FieldType::Float:
        return QStringLiteral("TkvNumberEditProperties");
    case FieldType::Memo:
        return QStringLiteral("TkvMemoProperties");
    case FieldType::Graphic:
        return QStringLiteral("TkvImageProperties");
    case FieldType::Blob:
        return QStringLiteral("TkvBlobEditProperties");
    default:
        return QStringLiteral("TkvMaskEditProperties");
    }
}

QString TkvEditorRegistry::DefaultPropertiesForValue(int AMetaTypeId) {
    switch (AMetaTypeId) {
    case QMetaType::Bool:
        return QStringLiteral("TkvCheckBoxProperties");
    case QMetaType::QDateTime:
    case QMetaType::QDate:
        return QStringLiteral("TkvDateEditProperties");
    // Numbers and QTime values end here too, although fields of those types get editors of their
    // own.
    default:
        return QStringLiteral("TkvMaskEditProperties");
    }
}

} // namespace kv
