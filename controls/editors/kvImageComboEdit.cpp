/*
 * Maps values to descriptions and pictures through a fixed item list and shows the result in a
 * QComboBox or a painted cell. The properties hold the items and the picture lists, and IndexOf is
 * the search on which text, icon and selected row rest. In the editor a pick goes through
 * UserSetValue, a property change refills the combo through Fill, and UpdateDisplay selects the
 * row of the current value. m_updating marks the editor's own changes to the combo, which the
 * activated handler ignores.
 */
#include "controls/editors/kvImageComboEdit.h"

#include "controls/base/kvImageSource.h"
#include "core/util/kvTypes.h"

#include <QComboBox>
#include <QPainter>
#include <QStyleOptionViewItem>

namespace kv {

namespace {
// Clear values match only each other. Two values that both convert to double compare as numbers,
// so the text "1.0" equals the integer 1; other pairs compare as text without case.
bool SameValue(const QVariant& A, const QVariant& B) {
    if (VarIsClear(A) || VarIsClear(B)) return VarIsClear(A) && VarIsClear(B);
    bool aNumber = false;
    bool bNumber = false;
    const double a = A.toDouble(&aNumber);
    const double b = B.toDouble(&bNumber);
    if (aNumber && bNumber) return a == b;
    return A.toString().compare(B.toString(), Qt::CaseInsensitive) == 0;
}
} // namespace

TkvImageComboBoxProperties::TkvImageComboBoxProperties(QObject* AParent) : TkvCustomEditProperties(AParent) {}

void TkvImageComboBoxProperties::SetImages(QObject* AValue) {
    if (m_images == AValue) return;
    // Held in a QPointer: the list is not owned here, and a destroyed one reads as nullptr.
    m_images = AValue;
    emit PropertiesChanged();
}

void TkvImageComboBoxProperties::SetLargeImages(QObject* AValue) {
    if (m_largeImages == AValue) return;
    m_largeImages = AValue;
    emit PropertiesChanged();
}

void TkvImageComboBoxProperties::RemoveImages(QObject* AList) {
    if (!AList) return;
    // Going through the setters emits PropertiesChanged once for each role the list had, and not
    // at all for an unused list.
    if (m_images == AList) SetImages(nullptr);
    if (m_largeImages == AList) SetLargeImages(nullptr);
}

void TkvImageComboBoxProperties::AddItem(const QVariant& AValue, const QString& ADescription, int AImageIndex,
                                         int ATag) {
    Items.append({AValue, ADescription, AImageIndex, ATag});
    emit PropertiesChanged();
}

// Linear search in which the first match wins, so of two items with equal values the earlier one
// is found.
int TkvImageComboBoxProperties::IndexOf(const QVariant& AValue) const {
    for (int i = 0; i < Items.size(); ++i)
        if (SameValue(Items[i].Value, AValue)) return i;
    return -1;
}

QIcon TkvImageComboBoxProperties::Icon(int AIndex) const {
    const IkvImageSource* images = ImageSourceOf(m_images.data());
    // A negative index means no picture; an index past the end of the list is left to ImageAt.
    return images && AIndex >= 0 ? images->ImageAt(AIndex) : QIcon();
}

QIcon TkvImageComboBoxProperties::IconOf(const QVariant& AValue) const {
    const int index = IndexOf(AValue);
    // DefaultImageIndex stands in only when no item matches; a matching item with ImageIndex -1
    // shows no picture.
    return Icon(index >= 0 ? Items[index].ImageIndex : DefaultImageIndex);
}

QString TkvImageComboBoxProperties::DisplayText(const QVariant& AValue, bool) const {
    const int index = IndexOf(AValue);
    return index >= 0 ? Items[index].Description : DefaultDescription;
}

bool TkvImageComboBoxProperties::ValueFromText(const QString& AText, QVariant& AValue,
                                               QString& AError) const {
    // Tested before the items, so empty text and the default description give Null() whatever the
    // list holds.
    if (AText.isEmpty() || AText == DefaultDescription) {
        AValue = Null();
        return true;
    }
    for (const TkvImageComboBoxItem& item : Items)
        if (item.Description.compare(AText, Qt::CaseInsensitive) == 0) {
            AValue = item.Value;
            return true;
        }
    // On failure AValue keeps what the caller put there.
    AError = tr("'%1' is not an item of the list").arg(AText);
    return false;
}

// ---------------------------------------------------------------------------------------------

TkvCustomImageComboBox::TkvCustomImageComboBox(QWidget* AParent)
    : TkvCustomPickComboBox(new TkvImageComboBoxProperties, AParent) {
    auto* combo = new QComboBox(this);
    SetComboBox(combo);
    connect(combo, &QComboBox::activated, this, [this](int AIndex) {
        if (m_updating) return;
        const TkvImageComboBoxProperties* props = ImageComboProperties();
        // The row number serves as item index because Fill adds the items in list order.
        // UserSetValue stands last, so a read-only editor or a row out of range never reaches it.
        if (m_readOnly || AIndex < 0 || AIndex >= props->Items.size() ||
            !UserSetValue(props->Items[AIndex].Value)) {
            UpdateDisplay(); // refused: the former pick shows again
            return;
        }
        if (IsInplace()) emit EditingFinished();
    });
}

TkvImageComboBoxProperties* TkvCustomImageComboBox::ImageComboProperties() const {
    auto* props = qobject_cast<TkvImageComboBoxProperties*>(ActiveProperties());
    // When the active properties are of another class, the editor's own are used; the cast relies
    // on the constructor having made them of this class.
    return props ? props : static_cast<TkvImageComboBoxProperties*>(Properties());
}

int TkvCustomImageComboBox::ItemIndex() const {
    return ImageComboProperties()->IndexOf(m_value);
}

bool TkvCustomImageComboBox::KitAddImageComboItem(const QVariant& AValue, const QString& ADescription,
                                                  int ATag) {
    ImageComboProperties()->AddItem(AValue, ADescription, -1, ATag);
    return true;
}

// Rebuilds the rows only when the picture list, ShowDescriptions, a description or an image index
// differs from the last fill. The separators in the signature keep neighbouring parts apart:
// without them "a1" with image 2 and "a" with image 12 would both read "a12".
void TkvCustomImageComboBox::Fill() {
    const TkvImageComboBoxProperties* props = ImageComboProperties();
    QString signature = QString::number(quintptr(props->Images())) + QString::number(props->ShowDescriptions);
    for (const TkvImageComboBoxItem& item : props->Items)
        signature += item.Description + u'\x1f' + QString::number(item.ImageIndex) + u'\x1e';
    if (signature == m_signature) return;
    m_signature = signature;
    QComboBox* combo = ComboBox();
    // The former flag is put back rather than cleared, so a caller that had set it finds it still
    // set.
    const bool updating = m_updating;
    m_updating = true;
    combo->clear();
    for (const TkvImageComboBoxItem& item : props->Items)
        combo->addItem(props->IconOf(item.Value), props->ShowDescriptions ? item.Description : QString());
    m_updating = updating;
}

void TkvCustomImageComboBox::PropertiesChangedEvent() {
    if (Inner()) {
        Fill();
        // At least one row is shown, even with DropDownRows at 0 or below.
        ComboBox()->setMaxVisibleItems(qMax(1, ImageComboProperties()->DropDownRows));
    }
    TkvCustomEdit::PropertiesChangedEvent();
}

void TkvCustomImageComboBox::UpdateDisplay() {
    if (!Inner()) return;
    m_updating = true;
    // A value of no item gives index -1, which deselects the combo's row; only then does a
    // QComboBox show its placeholder text.
    ComboBox()->setCurrentIndex(ItemIndex());
    // A value of no item: the default description and picture stand in the closed box.
    ComboBox()->setPlaceholderText(ImageComboProperties()->DefaultDescription);
    m_updating = false;
}

QString TkvCustomImageComboBox::DisplayTextNow() const {
    return ImageComboProperties()->DisplayText(m_value, false);
}

void PaintImageComboCell(QPainter* APainter, const QStyleOptionViewItem& AOption, const QVariant& AValue,
                         const TkvCustomEditProperties& AProperties) {
    // The cast is unchecked: callers must pass the properties of an image combo.
    const auto& props = static_cast<const TkvImageComboBoxProperties&>(AProperties);
    QRect rect = AOption.rect.adjusted(2, 0, -2, 0);
    const QIcon icon = props.IconOf(AValue);
    if (!icon.isNull()) {
        // The picture is a square of at most 16 pixels, centred vertically. In a cell 20 high it
        // is 16 with 2 above it, in one 14 high it is 12 with 1 above it; the text starts 3 pixels
        // to its right.
        const int side = qMin(16, rect.height() - 2);
        icon.paint(APainter, QRect(rect.left(), rect.top() + (rect.height() - side) / 2, side, side));
        rect.setLeft(rect.left() + side + 3);
    }
    if (props.ShowDescriptions) PaintPickCellText(APainter, AOption, rect, props.DisplayText(AValue, false));
}

} // namespace kv
