/*
 * Implements the settings object behind an editor and its list of buttons. Property setters and
 * button edits all end in PropertiesChanged, which is how listeners learn that something must be
 * refreshed. The base text conversion is a plain string round trip, with date and time values
 * shown differently while not focused. Copying goes through Qt's meta-object system, so Clone and
 * Assign also work for derived classes that declare their settings as properties.
 */
#include "controls/editors/kvEditProperties.h"

#include "controls/editors/kvDateTimeText.h"
#include "controls/editors/kvEditorRegistry.h"
#include "core/util/kvTypes.h"

#include <QMetaProperty>

namespace kv {

QString KitClassName(const QObject* AObject) {
    if (!AObject) return QString();
    const QString name = QString::fromLatin1(AObject->metaObject()->className());
    // "kv::TkvEditButton" has its last colon at index 3, so the text from index 4 on is returned.
    const int colon = name.lastIndexOf(u':');
    return colon < 0 ? name : name.mid(colon + 1);
}

TkvEditButton* TkvEditButtons::Add(TkvEditButton::TkvButtonKind AKind) {
    // The collection is the parent and owns the button; callers must not delete it, since Clear
    // does.
    auto* button = new TkvEditButton(this);
    button->Kind = AKind;
    connect(button, &TkvEditButton::Changed, this, &TkvEditButtons::Changed);
    m_items.append(button);
    emit Changed();
    return button;
}

void TkvEditButtons::Clear() {
    // Deletes the buttons at once, so pointers obtained earlier from Item or Add dangle
    // afterwards.
    qDeleteAll(m_items);
    m_items.clear();
    emit Changed();
}

void TkvEditButtons::Assign(const TkvEditButtons& ASource) {
    if (&ASource == this) return;
    const QSignalBlocker block(this);
    Clear();
    for (TkvEditButton* source : ASource.m_items) {
        TkvEditButton* b = Add(source->Kind);
        b->Caption = source->Caption;
        b->Visible = source->Visible;
        b->Width = source->Width;
    }
    emit Changed();
}

TkvCustomEditProperties::TkvCustomEditProperties(QObject* AParent) : QObject(AParent) {
    connect(&m_buttons, &TkvEditButtons::Changed, this, &TkvCustomEditProperties::PropertiesChanged);
}

QString TkvCustomEditProperties::ClassName() const {
    return KitClassName(this);
}

void TkvCustomEditProperties::SetReadOnly(bool AValue) {
    if (m_readOnly == AValue) return;
    m_readOnly = AValue;
    emit PropertiesChanged();
}

void TkvCustomEditProperties::SetAccess(TkvAccessFlags AFlags) {
    // Kinds without flags ignore the call, matching GetAccess, which answers a fixed value for
    // them.
    if (!HasFlags() || m_access == AFlags) return;
    m_access = AFlags;
    emit PropertiesChanged();
}

QString TkvCustomEditProperties::DisplayText(const QVariant& AValue, bool AFocused) const {
    if (VarIsClear(AValue)) return QString();
    // A date or time in a text editor reads as the date editors show it; the editing text stays
    // the value's own text, which converts back to the same value.
    if (!AFocused && IsDateTimeVariant(AValue)) return DateTimeDisplayText(AValue);
    return AValue.toString();
}

bool TkvCustomEditProperties::ValueFromText(const QString& AText, QVariant& AValue, QString& AError) const {
    // Empty text becomes Null rather than an empty string; this base version accepts everything
    // and leaves AError untouched.
    AValue = AText.isEmpty() ? Null() : QVariant(AText);
    return true;
}

Qt::Alignment TkvCustomEditProperties::QtAlignment() const {
    switch (Alignment) {
    case taRightJustify:
        return Qt::AlignRight | Qt::AlignVCenter;
    case taCenter:
        return Qt::AlignHCenter | Qt::AlignVCenter;
    default:
        return Qt::AlignLeft | Qt::AlignVCenter;
    }
}

TkvCustomEditProperties* TkvCustomEditProperties::Clone(QObject* AParent) const {
    TkvCustomEditProperties* copy = TkvEditorRegistry::Instance().CreateProperties(ClassName(), AParent);
    // The result is null when the registry creates nothing for the class name, so callers must
    // check it.
    if (copy) copy->Assign(*this);
    return copy;
}

void TkvCustomEditProperties::Assign(const TkvCustomEditProperties& ASource) {
    if (&ASource == this) return;
    {
        // Each property write may emit PropertiesChanged; the block ends with this scope, so
        // listeners get a single signal after everything is copied.
        const QSignalBlocker block(this);
        const QMetaObject* meta = metaObject();
        const QMetaObject* sourceMeta = ASource.metaObject();
        for (int i = 0; i < meta->propertyCount(); ++i) {
            const QMetaProperty target = meta->property(i);
            // Buttons has no WRITE accessor and is skipped here, which is why the collection is
            // copied separately below.
            if (!target.isWritable() || !target.isStored()) continue;
            // Matching by name lets different kinds share common settings; those the source lacks
            // keep their current value.
            const int s = sourceMeta->indexOfProperty(target.name());
            if (s < 0) continue;
            target.write(this, sourceMeta->property(s).read(&ASource));
        }
        m_buttons.Assign(ASource.m_buttons);
        OnButtonClick = ASource.OnButtonClick;
        OnChange = ASource.OnChange;
        OnEditValueChanged = ASource.OnEditValueChanged;
        OnValidate = ASource.OnValidate;
        OnInitPopup = ASource.OnInitPopup;
        OnPopup = ASource.OnPopup;
        OnClosePopup = ASource.OnClosePopup;
        OnCloseUp = ASource.OnCloseUp;
        if (AssignCopiesFlags() && ASource.metaObject() == metaObject()) m_access = ASource.m_access;
    }
    emit PropertiesChanged();
}

} // namespace kv
