/*
 * Offers colours in a combo box and converts between stored integers, names and swatches. The
 * properties build the entries, and Fill copies them to m_entries and the combo in the same order,
 * so a chosen row leads back to its value. Choices from the list and from the dialog both end in
 * Pick, which sets the value and then records the colour as recent. UpdateDisplay goes the other
 * way and looks up the row of the current value. m_updating keeps the combo's handler quiet
 * meanwhile.
 */
#include "controls/editors/kvColorComboEdit.h"

#include "controls/editors/kvX11Colors.h"
#include "core/util/kvTypes.h"

#include <algorithm>
#include <QColorDialog>
#include <QComboBox>
#include <QPainter>
#include <QStyleOptionViewItem>
#include <QStylePainter>

namespace kv {

int ColorToValue(const QColor& AColor) {
    // Red sits in the low byte: red 255, green 128, blue 0 gives 0x0080FF. Alpha is dropped.
    return (AColor.blue() << 16) | (AColor.green() << 8) | AColor.red();
}

QColor ValueToColor(int AValue) {
    return QColor(AValue & 0xFF, (AValue >> 8) & 0xFF, (AValue >> 16) & 0xFF);
}

namespace {

int RgbToValue(quint32 ARgb) {
    return ColorToValue(QColor::fromRgb(ARgb));
}

QIcon Swatch(const QColor& AColor, const QSize& ASize) {
    QPixmap pixmap(ASize);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setPen(QColor(0x80, 0x80, 0x80));
    painter.setBrush(AColor.isValid() ? QBrush(AColor) : QBrush(Qt::white));
    // The one-pixel pen draws the right and bottom edges just outside the rectangle's size, so it
    // is shrunk by one to keep the frame inside the pixmap.
    painter.drawRect(pixmap.rect().adjusted(0, 0, -1, -1));
    if (!AColor.isValid()) painter.drawLine(1, ASize.height() - 2, ASize.width() - 2, 1); // clear
    return QIcon(pixmap);
}

// The closed box shows the swatch alone when descriptions are hidden.
class ColorComboWidget : public QComboBox {
public:
    explicit ColorComboWidget(QWidget* AParent) : QComboBox(AParent) {}
    bool ShowText = true;

protected:
    void paintEvent(QPaintEvent*) override {
        QStylePainter painter(this);
        QStyleOptionComboBox option;
        initStyleOption(&option);
        if (!ShowText) {
            option.currentText.clear();
            const QRect field =
                style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, this);
            // The icon takes over the whole field less a margin: a field of 60 x 20 gives a swatch
            // of 54 x 14. The minimums keep the pixmap from becoming empty in a very small box.
            option.iconSize = QSize(qMax(16, field.width() - 6), qMax(8, field.height() - 6));
            // The colour is the item data stored by Fill. With no current row it is invalid, and
            // the swatch shows the diagonal line.
            option.currentIcon = Swatch(currentData().value<QColor>(), option.iconSize);
        }
        painter.drawComplexControl(QStyle::CC_ComboBox, option);
        painter.drawControl(QStyle::CE_ComboBoxLabel, option);
    }
};

} // namespace

TkvColorComboBoxProperties::TkvColorComboBoxProperties(QObject* AParent)
    : TkvCustomEditProperties(AParent), DefaultDescription(NotSelectedText()) {
    // ButtonClicked relies on this button having index 0.
    Buttons().Add(TkvEditButton::bkEllipsis);
}

QString TkvColorComboBoxProperties::NotSelectedText() {
    return tr("<not selected>");
}

// Builds the list afresh on each call: default, recent, custom, then prepared colours. A colour
// may occur in several groups; searches through the list take the first match.
QList<TkvColorComboBoxProperties::Entry> TkvColorComboBoxProperties::ListEntries() const {
    QList<Entry> out;
    if (DefaultColorStyle == cxdcClear)
        out.append({Null(), QColor(), DefaultDescription});
    else
        out.append({Null(), ValueToColor(DefaultColor), DefaultDescription});
    for (int value : m_mru)
        out.append({value, ValueToColor(value), ColorName(value)});
    for (const TkvColorComboBoxItem& item : CustomColors)
        out.append({item.Color, ValueToColor(item.Color), ColorName(item.Color)});
    if (PrepareList != cxplNone) {
        std::vector<TkvNamedColor> colors = X11OrderedColors();
        // Only cxplX11 sorts by name, ignoring case; cxplX11Ordered keeps the order the table
        // comes in.
        if (PrepareList == cxplX11)
            std::stable_sort(
                colors.begin(), colors.end(), [](const TkvNamedColor& A, const TkvNamedColor& B) {
                    return QLatin1String(A.Name).compare(QLatin1String(B.Name), Qt::CaseInsensitive) < 0;
                });
        for (const TkvNamedColor& color : colors)
            out.append({RgbToValue(color.Rgb), QColor::fromRgb(color.Rgb), QLatin1String(color.Name)});
    }
    return out;
}

void TkvColorComboBoxProperties::AddMRUColor(int AValue) {
    if (MRUColorMaxCount <= 0) return;
    // Removing the colour first keeps it from appearing twice: with a limit of 5, picking 3 from
    // 1, 2, 3, 4, 5 gives 3, 1, 2, 4, 5, and picking 6 next drops the 5.
    m_mru.removeAll(AValue);
    m_mru.prepend(AValue);
    while (m_mru.size() > MRUColorMaxCount)
        m_mru.removeLast();
    emit PropertiesChanged();
}

void TkvColorComboBoxProperties::AddCustomColor(int AValue, const QString& ADescription) {
    // Only the colour counts: a known one keeps its old description, and no change is announced.
    for (const TkvColorComboBoxItem& item : CustomColors)
        if (item.Color == AValue) return;
    CustomColors.append({AValue, ADescription});
    emit PropertiesChanged();
}

QColor TkvColorComboBoxProperties::ColorOf(const QVariant& AValue) const {
    // Cells hand over their text: an empty one is no colour, as Null is.
    if (VarIsBlank(AValue)) return DefaultColorStyle == cxdcClear ? QColor() : ValueToColor(DefaultColor);
    return ValueToColor(AValue.toInt());
}

// A custom description wins over the X11 name, and the first X11 name with that colour wins over
// later ones. Without either, 0x0080FF becomes "#FF8000".
QString TkvColorComboBoxProperties::ColorName(int AValue) const {
    for (const TkvColorComboBoxItem& item : CustomColors)
        if (item.Color == AValue && !item.Description.isEmpty()) return item.Description;
    if (NamingConvention == cxncX11)
        for (const TkvNamedColor& color : X11OrderedColors())
            if (RgbToValue(color.Rgb) == AValue) return QLatin1String(color.Name);
    return ValueToColor(AValue).name().toUpper();
}

QString TkvColorComboBoxProperties::DisplayText(const QVariant& AValue, bool) const {
    return VarIsBlank(AValue) ? DefaultDescription : ColorName(AValue.toInt());
}

bool TkvColorComboBoxProperties::ValueFromText(const QString& AText, QVariant& AValue,
                                               QString& AError) const {
    const QString text = AText.trimmed();
    if (text.isEmpty() || text.compare(DefaultDescription, Qt::CaseInsensitive) == 0) {
        AValue = Null();
        return true;
    }
    // The default entry is skipped here because its description was matched above. Names are tried
    // before the hex form, ignoring case.
    for (const Entry& entry : ListEntries())
        if (!VarIsClear(entry.Value) && entry.Name.compare(text, Qt::CaseInsensitive) == 0) {
            AValue = entry.Value;
            return true;
        }
    // QColor also knows colour names of its own; asking for the leading # limits this step to hex
    // notation, so "#FF8000" gives 0x0080FF.
    if (const QColor color = QColor::fromString(text); text.startsWith(u'#') && color.isValid()) {
        AValue = ColorToValue(color);
        return true;
    }
    AError = tr("'%1' is not a colour").arg(text);
    return false;
}

// ---------------------------------------------------------------------------------------------

TkvCustomColorComboBox::TkvCustomColorComboBox(QWidget* AParent)
    : TkvCustomPickComboBox(new TkvColorComboBoxProperties, AParent) {
    auto* combo = new ColorComboWidget(this);
    SetComboBox(combo);
    connect(combo, &QComboBox::activated, this, [this](int AIndex) {
        if (m_updating) return;
        // The combo has already moved to the chosen row by now, so a refused choice must be undone
        // by showing the value again.
        if (m_readOnly || AIndex < 0 || AIndex >= m_entries.size()) {
            UpdateDisplay();
            return;
        }
        Pick(m_entries[AIndex].Value);
    });
}

TkvColorComboBoxProperties* TkvCustomColorComboBox::ColorProperties() const {
    // Falls back to the box's own properties, created by the constructor with this type, when the
    // active ones are of another class.
    auto* props = qobject_cast<TkvColorComboBoxProperties*>(ActiveProperties());
    return props ? props : static_cast<TkvColorComboBoxProperties*>(Properties());
}

void TkvCustomColorComboBox::Pick(const QVariant& AValue) {
    if (!UserSetValue(AValue)) {
        UpdateDisplay(); // refused: the former colour shows again
        return;
    }
    // Recorded only after the value was accepted, so a refused colour never becomes a recent one.
    // The default entry has no colour to record.
    if (!VarIsClear(AValue)) ColorProperties()->AddMRUColor(AValue.toInt());
    if (IsInplace()) emit EditingFinished();
}

void TkvCustomColorComboBox::SelectColor() {
    TkvColorComboBoxProperties* props = ColorProperties();
    if (!props->AllowSelectColor || !CanModify()) return;
    QColorDialog dialog(this);
    dialog.setObjectName(QStringLiteral("ColorDialog"));
    dialog.setOption(QColorDialog::DontUseNativeDialog);
    const QColor current = props->ColorOf(m_value);
    if (current.isValid()) dialog.setCurrentColor(current);
    if (dialog.exec() != QDialog::Accepted) return;
    const int value = ColorToValue(dialog.selectedColor());
    bool listed = false;
    // Looks through all groups of the list, so a colour that is already recent or prepared does
    // not become a custom one too.
    for (const TkvColorComboBoxProperties::Entry& entry : m_entries)
        listed = listed || (!VarIsClear(entry.Value) && entry.Value.toInt() == value);
    // UpdateDisplay can only select a colour that has a row, so an unlisted one is added to the
    // custom colours before it is picked.
    if (!listed) props->AddCustomColor(value);
    Pick(value);
}

void TkvCustomColorComboBox::Fill() {
    const TkvColorComboBoxProperties* props = ColorProperties();
    QList<TkvColorComboBoxProperties::Entry> entries = props->ListEntries();
    QString signature;
    for (const auto& entry : entries)
        signature += entry.Name + u'\x1f' + entry.Color.name() + u'\x1e';
    auto* combo = static_cast<ColorComboWidget*>(ComboBox());
    combo->ShowText = props->ShowDescriptions;
    combo->setMaxVisibleItems(qMax(1, props->DropDownRows));
    // An unchanged list is left alone, which spares redrawing every swatch and keeps the current
    // row.
    if (signature == m_signature) return;
    m_signature = signature;
    m_entries = std::move(entries);
    // Clearing and adding items moves the combo's current row. The flag is restored rather than
    // cleared, as the caller may have raised it already.
    const bool updating = m_updating;
    m_updating = true;
    combo->clear();
    for (const auto& entry : std::as_const(m_entries))
        combo->addItem(Swatch(entry.Color, QSize(24, 14)), entry.Name, QVariant::fromValue(entry.Color));
    m_updating = updating;
}

void TkvCustomColorComboBox::PropertiesChangedEvent() {
    if (Inner()) Fill();
    TkvCustomEdit::PropertiesChangedEvent();
}

void TkvCustomColorComboBox::UpdateDisplay() {
    if (!Inner()) return;
    m_updating = true;
    int index = -1;
    for (int i = 0; i < m_entries.size() && index < 0; ++i) {
        const QVariant& value = m_entries[i].Value;
        // The default entry stands for any blank value. The blank test on the other side matters
        // because a blank value converts to 0, which would otherwise select black.
        if (VarIsClear(value) ? VarIsBlank(m_value)
                              : (!VarIsBlank(m_value) && value.toInt() == m_value.toInt()))
            index = i;
    }
    // A colour without a row leaves -1, which deselects everything.
    ComboBox()->setCurrentIndex(index);
    m_updating = false;
}

QString TkvCustomColorComboBox::DisplayTextNow() const {
    return ColorProperties()->DisplayText(m_value, false);
}

void TkvCustomColorComboBox::ButtonClicked(int AIndex) {
    if (AIndex == 0)
        SelectColor();
    else
        FireButtonClick(AIndex);
}

void PaintColorComboCell(QPainter* APainter, const QStyleOptionViewItem& AOption, const QVariant& AValue,
                         const TkvCustomEditProperties& AProperties) {
    // The cast is unchecked: callers must pass the properties of a colour column.
    const auto& props = static_cast<const TkvColorComboBoxProperties&>(AProperties);
    QRect rect = AOption.rect.adjusted(2, 2, -2, -2);
    const int width = props.ShowDescriptions ? qMin(24, rect.width()) : rect.width();
    Swatch(props.ColorOf(AValue), QSize(width, rect.height()))
        .paint(APainter, QRect(rect.topLeft(), QSize(width, rect.height())));
    if (!props.ShowDescriptions) return;
    // For a cell 100 wide starting at 0, the swatch covers 24 pixels from 2 and the text starts at
    // 2 + 24 + 4 = 30.
    rect.setLeft(rect.left() + width + 4);
    PaintPickCellText(APainter, AOption, rect, props.DisplayText(AValue, false));
}

} // namespace kv
