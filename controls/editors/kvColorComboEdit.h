#pragma once
// The colour combo box: a fixed list of colours, each shown with a swatch and its name. The
// value is a colour as the program stores it (an integer 0xBBGGRR), Null for the default
// colour. The list holds the default entry ("<not selected>" for the clear default), the most
// recently picked colours, the custom colours and the prepared list (the X11 names in their
// database order); the ellipsis button picks any colour in the colour dialog and keeps it
// among the custom colours. Without ShowDescriptions the closed box shows the swatch alone.
#include "controls/editors/kvPickComboEdit.h"

#include <QColor>
#include <QList>

class QComboBox;
class QPainter;
class QStyleOptionViewItem;

namespace kv {

struct TkvColorComboBoxItem {
    Q_GADGET
    Q_PROPERTY(int Color MEMBER Color)
    Q_PROPERTY(QString Description MEMBER Description)

public:
    int Color = 0; // 0xBBGGRR
    QString Description;
    bool operator==(const TkvColorComboBoxItem&) const = default;
};

// Colour values as the program stores them (0xBBGGRR) and back.
int ColorToValue(const QColor& AColor);
QColor ValueToColor(int AValue);

class TkvColorComboBoxProperties : public TkvCustomEditProperties {
    Q_OBJECT
    Q_PROPERTY(TkvColorComboStyle ColorComboStyle MEMBER ColorComboStyle NOTIFY PropertiesChanged)
    Q_PROPERTY(TkvDefaultColorStyle DefaultColorStyle MEMBER DefaultColorStyle NOTIFY PropertiesChanged)
    Q_PROPERTY(int DefaultColor MEMBER DefaultColor NOTIFY PropertiesChanged)
    Q_PROPERTY(QString DefaultDescription MEMBER DefaultDescription NOTIFY PropertiesChanged)
    Q_PROPERTY(int DropDownRows MEMBER DropDownRows NOTIFY PropertiesChanged)
    Q_PROPERTY(bool ShowDescriptions MEMBER ShowDescriptions NOTIFY PropertiesChanged)
    Q_PROPERTY(TkvNamingConvention NamingConvention MEMBER NamingConvention NOTIFY PropertiesChanged)
    Q_PROPERTY(int MRUColorMaxCount MEMBER MRUColorMaxCount NOTIFY PropertiesChanged)
    Q_PROPERTY(TkvPrepareList PrepareList MEMBER PrepareList NOTIFY PropertiesChanged)
    Q_PROPERTY(bool AllowSelectColor MEMBER AllowSelectColor NOTIFY PropertiesChanged)
    Q_PROPERTY(QList<kv::TkvColorComboBoxItem> CustomColors MEMBER CustomColors NOTIFY PropertiesChanged)

public:
    enum TkvColorComboStyle { cxccsComboEdit, cxccsComboList };
    Q_ENUM(TkvColorComboStyle)
    enum TkvDefaultColorStyle { cxdcClear, cxdcColor };
    Q_ENUM(TkvDefaultColorStyle)
    enum TkvNamingConvention { cxncNone, cxncX11 };
    Q_ENUM(TkvNamingConvention)
    enum TkvPrepareList { cxplNone, cxplX11, cxplX11Ordered };
    Q_ENUM(TkvPrepareList)

    Q_INVOKABLE explicit TkvColorComboBoxProperties(QObject* AParent = nullptr);
    TkvColorComboStyle ColorComboStyle = cxccsComboList; // no free text
    TkvDefaultColorStyle DefaultColorStyle = cxdcClear;
    int DefaultColor = 0xFFFFFF;
    QString DefaultDescription;
    int DropDownRows = 15;
    bool ShowDescriptions = false;
    TkvNamingConvention NamingConvention = cxncX11;
    int MRUColorMaxCount = 5;
    TkvPrepareList PrepareList = cxplX11Ordered;
    bool AllowSelectColor = true;
    QList<TkvColorComboBoxItem> CustomColors;

    // The default description as resources give it.
    static QString NotSelectedText();

    // One entry of the list: its value (Null for the default entry), colour and name.
    struct Entry {
        QVariant Value;
        QColor Color; // invalid for the clear default
        QString Name;
    };
    QList<Entry> ListEntries() const;
    // The recently picked colours, newest first.
    const QList<int>& MRUColors() const { return m_mru; }
    // A picked colour moves to the front of the recent ones (at most MRUColorMaxCount).
    void AddMRUColor(int AValue);
    // Adds a custom colour unless it is in the list already.
    void AddCustomColor(int AValue, const QString& ADescription = QString());

    // The swatch colour of a value; invalid for the clear default.
    QColor ColorOf(const QVariant& AValue) const;
    // The colour's name by the naming convention, its custom description, or "#RRGGBB".
    QString ColorName(int AValue) const;
    QString DisplayText(const QVariant& AValue, bool AFocused) const override;
    bool ValueFromText(const QString& AText, QVariant& AValue, QString& AError) const override;

private:
    QList<int> m_mru;
};

class TkvCustomColorComboBox : public TkvCustomPickComboBox {
    Q_OBJECT
public:
    explicit TkvCustomColorComboBox(QWidget* AParent = nullptr);
    TkvColorComboBoxProperties* ColorProperties() const;
    // Opens the colour dialog (the ellipsis button); the chosen colour is picked.
    void SelectColor();

protected:
    void PropertiesChangedEvent() override;
    void UpdateDisplay() override;
    QString DisplayTextNow() const override;
    void ButtonClicked(int AIndex) override;

private:
    void Fill();
    void Pick(const QVariant& AValue);
    QList<TkvColorComboBoxProperties::Entry> m_entries;
};

class TkvColorComboBox : public TkvCustomColorComboBox {
    Q_OBJECT
public:
    explicit TkvColorComboBox(QWidget* AParent = nullptr) : TkvCustomColorComboBox(AParent) {}
};

// Paints a cell of a colour column: the swatch, then the name when descriptions show.
void PaintColorComboCell(QPainter* APainter, const QStyleOptionViewItem& AOption, const QVariant& AValue,
                         const TkvCustomEditProperties& AProperties);

} // namespace kv
