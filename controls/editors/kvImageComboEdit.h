#pragma once
// The image combo box: a fixed list of items, each a value with a description and a picture
// of the properties' Images. The value is the picked item's value; a value of no item shows
// the default description and picture. Cells paint the picture and (unless hidden) the
// description.
#include "controls/editors/kvPickComboEdit.h"

#include <QList>
#include <QPointer>

class QComboBox;
class QPainter;
class QStyleOptionViewItem;

namespace kv {

struct TkvImageComboBoxItem {
    Q_GADGET
    Q_PROPERTY(QVariant Value MEMBER Value)
    Q_PROPERTY(QString Description MEMBER Description)
    Q_PROPERTY(int ImageIndex MEMBER ImageIndex)
    Q_PROPERTY(int Tag MEMBER Tag)

public:
    QVariant Value;
    QString Description;
    int ImageIndex = -1;
    int Tag = 0;
    bool operator==(const TkvImageComboBoxItem&) const = default;
};

class TkvImageComboBoxProperties : public TkvCustomEditProperties {
    Q_OBJECT
    Q_PROPERTY(QList<kv::TkvImageComboBoxItem> Items MEMBER Items NOTIFY PropertiesChanged)
    Q_PROPERTY(QObject* Images READ Images WRITE SetImages NOTIFY PropertiesChanged)
    Q_PROPERTY(QObject* LargeImages READ LargeImages WRITE SetLargeImages NOTIFY PropertiesChanged)
    Q_PROPERTY(int DefaultImageIndex MEMBER DefaultImageIndex NOTIFY PropertiesChanged)
    Q_PROPERTY(QString DefaultDescription MEMBER DefaultDescription NOTIFY PropertiesChanged)
    Q_PROPERTY(bool ShowDescriptions MEMBER ShowDescriptions NOTIFY PropertiesChanged)
    Q_PROPERTY(int DropDownRows MEMBER DropDownRows NOTIFY PropertiesChanged)

public:
    Q_INVOKABLE explicit TkvImageComboBoxProperties(QObject* AParent = nullptr);
    QList<TkvImageComboBoxItem> Items;
    int DefaultImageIndex = -1;
    QString DefaultDescription;
    bool ShowDescriptions = true;
    int DropDownRows = 8;

    // The picture lists (an IkvImageSource); a list that is destroyed leaves the properties
    // without it.
    QObject* Images() const { return m_images; }
    void SetImages(QObject* AValue);
    QObject* LargeImages() const { return m_largeImages; }
    void SetLargeImages(QObject* AValue);
    // Takes AList out of Images and LargeImages where it is used (a list being removed).
    void RemoveImages(QObject* AList);

    void AddItem(const QVariant& AValue, const QString& ADescription, int AImageIndex = -1, int ATag = 0);
    // The item holding AValue (numbers and texts compare by value, texts without case); -1.
    int IndexOf(const QVariant& AValue) const;
    QIcon IconOf(const QVariant& AValue) const;
    QString DisplayText(const QVariant& AValue, bool AFocused) const override;
    // The item whose description is AText; a text of no item fails.
    bool ValueFromText(const QString& AText, QVariant& AValue, QString& AError) const override;

private:
    QIcon Icon(int AIndex) const;
    QPointer<QObject> m_images;
    QPointer<QObject> m_largeImages;
};

class TkvCustomImageComboBox : public TkvCustomPickComboBox {
    Q_OBJECT
public:
    explicit TkvCustomImageComboBox(QWidget* AParent = nullptr);
    TkvImageComboBoxProperties* ImageComboProperties() const;
    // The picked item; -1 for none.
    int ItemIndex() const;

    bool KitAddImageComboItem(const QVariant& AValue, const QString& ADescription, int ATag) override;

protected:
    void PropertiesChangedEvent() override;
    void UpdateDisplay() override;
    QString DisplayTextNow() const override;

private:
    void Fill();
};

class TkvImageComboBox : public TkvCustomImageComboBox {
    Q_OBJECT
public:
    explicit TkvImageComboBox(QWidget* AParent = nullptr) : TkvCustomImageComboBox(AParent) {}
};

class TkvDBImageComboBox : public TkvCustomImageComboBox {
    Q_OBJECT
public:
    explicit TkvDBImageComboBox(QWidget* AParent = nullptr) : TkvCustomImageComboBox(AParent) {}
};

// Paints a cell of an image combo column: the item's picture, then its description.
void PaintImageComboCell(QPainter* APainter, const QStyleOptionViewItem& AOption, const QVariant& AValue,
                         const TkvCustomEditProperties& AProperties);

} // namespace kv
