#pragma once
// Editor properties: the settings and events of one editor kind, shared by stand-alone
// editors, grid and tree columns and repository items. An editor works with its active
// properties: the repository item's when one is assigned, else its own. Code chooses
// properties classes by name ("TkvNumberEditProperties"); every published setting is a
// Q_PROPERTY, so the layout store and the configuration dialogs reach it by path.
#include "controls/base/kvAccess.h"

#include <functional>
#include <QImage>
#include <QList>
#include <QObject>
#include <QVariant>

namespace kv {

// One button at the right of an editor. Index 0 of the collection is the drop-down button of
// drop-down kinds.
class TkvEditButton : public QObject {
    Q_OBJECT
    Q_PROPERTY(TkvButtonKind Kind MEMBER Kind NOTIFY Changed)
    Q_PROPERTY(QString Caption MEMBER Caption NOTIFY Changed)
    Q_PROPERTY(bool Visible MEMBER Visible NOTIFY Changed)
    Q_PROPERTY(int Width MEMBER Width NOTIFY Changed)

public:
    enum TkvButtonKind { bkDown, bkEllipsis, bkGlyph, bkText };
    Q_ENUM(TkvButtonKind)

    explicit TkvEditButton(QObject* AParent = nullptr) : QObject(AParent) {}
    TkvButtonKind Kind = bkDown;
    QString Caption;
    bool Visible = true;
    int Width = 0; // 0: the default width

signals:
    void Changed();
};

// The buttons of an editor's properties, a collection addressed by index.
class TkvEditButtons : public QObject {
    Q_OBJECT
public:
    explicit TkvEditButtons(QObject* AParent = nullptr) : QObject(AParent) {}
    Q_INVOKABLE int count() const { return int(m_items.size()); }
    Q_INVOKABLE QObject* at(int AIndex) const { return Item(AIndex); }
    TkvEditButton* Item(int AIndex) const { return m_items.value(AIndex); }
    TkvEditButton* Add(TkvEditButton::TkvButtonKind AKind = TkvEditButton::bkEllipsis);
    void Clear();
    void Assign(const TkvEditButtons& ASource);

signals:
    void Changed();

private:
    QList<TkvEditButton*> m_items;
};

class TkvCustomEditProperties : public QObject, public IkvPropertiesAccess {
    Q_OBJECT
    Q_PROPERTY(bool ReadOnly READ ReadOnly WRITE SetReadOnly NOTIFY PropertiesChanged)
    Q_PROPERTY(TkvAlignment Alignment MEMBER Alignment NOTIFY PropertiesChanged)
    Q_PROPERTY(bool ImmediatePost MEMBER ImmediatePost NOTIFY PropertiesChanged)
    Q_PROPERTY(bool ValidateOnEnter MEMBER ValidateOnEnter NOTIFY PropertiesChanged)
    Q_PROPERTY(QObject* Buttons READ ButtonsObject)

public:
    enum TkvAlignment { taLeftJustify, taRightJustify, taCenter };
    Q_ENUM(TkvAlignment)

    explicit TkvCustomEditProperties(QObject* AParent = nullptr);

    // The class name code and stored layouts use ("TkvMaskEditProperties").
    QString ClassName() const;

    bool ReadOnly() const { return m_readOnly; }
    void SetReadOnly(bool AValue);
    TkvAlignment Alignment = taLeftJustify;
    bool ImmediatePost = false;
    bool ValidateOnEnter = false;
    TkvEditButtons& Buttons() { return m_buttons; }
    const TkvEditButtons& Buttons() const { return m_buttons; }
    QObject* ButtonsObject() { return &m_buttons; }

    // IkvPropertiesAccess; properties without flags (label, progress bar) answer afVisible.
    void SetAccess(TkvAccessFlags AFlags) override;
    TkvAccessFlags GetAccess() const override { return HasFlags() ? m_access : afVisible; }
    virtual bool HasFlags() const { return true; }

    // Events; ASender is the editor.
    std::function<void(QObject* ASender, int AButtonIndex)> OnButtonClick;
    std::function<void(QObject* ASender)> OnChange;
    std::function<void(QObject* ASender)> OnEditValueChanged;
    // Validation of a value about to be kept; set AError (and AErrorText) to refuse it.
    std::function<void(QObject* ASender, QVariant& ADisplayValue, QString& AErrorText, bool& AError)>
        OnValidate;
    // Drop-down life of drop-down kinds.
    std::function<void(QObject* ASender)> OnInitPopup;
    std::function<void(QObject* ASender)> OnPopup;
    std::function<void(QObject* ASender)> OnClosePopup;
    std::function<void(QObject* ASender)> OnCloseUp;

    // The text shown for AValue (focused: the editing text).
    virtual QString DisplayText(const QVariant& AValue, bool AFocused) const;
    // The value for an edited text; false with AError when it does not convert.
    virtual bool ValueFromText(const QString& AText, QVariant& AValue, QString& AError) const;
    // Alignment of the value in cells and editors.
    Qt::Alignment QtAlignment() const;

    // A new properties object of the same class with the same settings (events included).
    TkvCustomEditProperties* Clone(QObject* AParent = nullptr) const;
    // Copies the settings and events of ASource; its flags only when it is of the same class
    // and the class copies them.
    virtual void Assign(const TkvCustomEditProperties& ASource);

signals:
    void PropertiesChanged();

protected:
    // Whether Assign takes the source's flags (the number editor's properties do not).
    virtual bool AssignCopiesFlags() const { return true; }

private:
    bool m_readOnly = false;
    TkvAccessFlags m_access = kvDefaultAccessFlags;
    TkvEditButtons m_buttons;
};

// Properties whose drop-down button (the first, of kind glyph) shows a glyph of their own;
// the button is 18 pixels wide.
class IkvButtonGlyph {
public:
    static constexpr const char* IID = "{C96CDC1C-8517-4E0C-9444-C33F52233EAD}";
    virtual ~IkvButtonGlyph() = default;
    virtual QImage GetGlyph() = 0;
};

// Class name of a kit object without the namespace ("TkvNumberEditProperties").
QString KitClassName(const QObject* AObject);

} // namespace kv
