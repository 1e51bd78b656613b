#pragma once
// The registry of editor kinds: properties class name ("TkvDateEditProperties") and
// registered name ("kvDateEdit") to the factories of its properties and of its editor
// widget, and its cell painter. Grid and tree columns, repository items and the layout
// store choose editors through it by name; the default editors for fields come from it too.
#include <functional>
#include <QHash>
#include <QString>
#include <QVector>

class QObject;
struct QMetaObject;
class QPainter;
class QStyleOptionViewItem;
class QVariant;
class QWidget;

namespace kvdata {
class Field;
}

namespace kv {

class TkvCustomEdit;
class TkvCustomEditProperties;

struct TkvEditorKind {
    QString PropertiesClassName; // "TkvNumberEditProperties"
    QString RegisteredName;      // "kvNumberEdit"
    std::function<TkvCustomEditProperties*(QObject* AParent)> CreateProperties;
    // The editor for a cell (the in-place class of the kind).
    std::function<TkvCustomEdit*(QWidget* AParent)> CreateEditor;
    // Paints a cell's value; empty: the delegate draws the display text.
    std::function<void(QPainter* APainter, const QStyleOptionViewItem& AOption, const QVariant& AValue,
                       const TkvCustomEditProperties& AProperties)>
        Paint;
};

class TkvEditorRegistry {
public:
    // The program's registry, holding the framework's editors.
    static TkvEditorRegistry& Instance();

    void Register(const TkvEditorKind& AKind);
    void Unregister(const QString& AName);
    // By properties class name or registered name, without regard to case.
    const TkvEditorKind* Find(const QString& AName) const;
    // By the class of a properties object (as Find of its class name), remembered per class:
    // cells ask for every cell they paint.
    const TkvEditorKind* FindClass(const QMetaObject* AClass) const;
    QStringList RegisteredNames() const;

    TkvCustomEditProperties* CreateProperties(const QString& AName, QObject* AParent = nullptr) const;
    TkvCustomEdit* CreateEditor(const QString& AName, QWidget* AParent = nullptr) const;

    // Properties class names of the default editors: for a field (lookup field first, then a
    // numeric field marked as currency, then the field type) and for a value type.
    static QString DefaultPropertiesFor(const kvdata::Field& AField);
    static QString DefaultPropertiesForValue(int AMetaTypeId);

private:
    QVector<TkvEditorKind> m_kinds;
    QHash<QString, int> m_index;                      // lower-case name -> position in m_kinds
    mutable QHash<const QMetaObject*, int> m_byClass; // position in m_kinds, -1 for none
    void Reindex();
};

// Registers the framework's editor kinds (called once by Instance()).
void RegisterFrameworkEditors(TkvEditorRegistry& ARegistry);

} // namespace kv
