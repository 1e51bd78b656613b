/*
 * Edits a picture kept in the value as encoded bytes or as a QImage. ImageOf decodes the value for
 * painting and copying, while AssignPicture encodes a new picture and offers it through
 * UserSetValue, so that paste, cut and Delete share one way in. The inner widget holds no picture
 * of its own but reads the owner's value at each paint, which is why UpdateDisplay only asks for a
 * repaint.
 */
#include "controls/editors/kvImageEdit.h"

#include "core/util/kvTypes.h"

#include <QApplication>
#include <QBuffer>
#include <QClipboard>
#include <QKeyEvent>
#include <QPainter>

namespace kv {

namespace {

// Other types, and bytes that Qt cannot decode, give a null image, which the callers treat as no
// picture.
QImage ImageOf(const QVariant& AValue) {
    if (AValue.typeId() == QMetaType::QImage) return AValue.value<QImage>();
    if (AValue.typeId() == QMetaType::QByteArray) return QImage::fromData(AValue.toByteArray());
    return QImage();
}

// Paints the current value of m_owner. The raw pointer relies on the editor, its parent, outliving
// it.
class PictureArea : public QWidget {
public:
    explicit PictureArea(TkvCustomImage* AOwner) : QWidget(AOwner), m_owner(AOwner) {
        setFocusPolicy(Qt::StrongFocus);
        setAutoFillBackground(true);
        setBackgroundRole(QPalette::Base);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        const TkvImageProperties* props = m_owner->ImageProperties();
        // The inset of one pixel leaves room for the dotted focus frame.
        PaintPicture(p, rect().adjusted(1, 1, -1, -1), m_owner->EditValue(), props->Stretch, props->Center);
        if (hasFocus()) {
            p.setPen(QPen(palette().color(QPalette::Highlight), 1, Qt::DotLine));
            p.drawRect(rect().adjusted(0, 0, -1, -1));
        }
    }

private:
    TkvCustomImage* m_owner;
};

} // namespace

QString TkvImageProperties::DisplayText(const QVariant& AValue, bool) const {
    return QString();
}

void TkvImageProperties::Assign(const TkvCustomEditProperties& ASource) {
    TkvCustomEditProperties::Assign(ASource);
    // The handler is a plain member and not a declared property, so it is copied by hand; a source
    // of another class leaves the present one in place.
    if (auto* source = qobject_cast<const TkvImageProperties*>(&ASource))
        OnAssignPicture = source->OnAssignPicture;
}

void PaintPicture(QPainter& APainter, const QRect& ARect, const QVariant& AValue, bool AStretch,
                  bool ACenter) {
    const QImage image = ImageOf(AValue);
    if (image.isNull() || ARect.isEmpty()) return;
    // A picture of 400 x 200 in a 100 x 100 area becomes 100 x 50, and centring puts it 25 pixels
    // down. One of 40 x 20 keeps its size unless AStretch is set.
    QSize size = image.size();
    if (AStretch || size.width() > ARect.width() || size.height() > ARect.height())
        size.scale(ARect.size(), Qt::KeepAspectRatio);
    QRect target(ARect.topLeft(), size);
    if (ACenter) target.moveCenter(ARect.center());
    APainter.save();
    APainter.setRenderHint(QPainter::SmoothPixmapTransform);
    APainter.drawImage(target, image);
    APainter.restore();
}

TkvCustomImage::TkvCustomImage(QWidget* AParent) : TkvCustomEdit(new TkvImageProperties, AParent) {
    SetInner(new PictureArea(this));
}

TkvImageProperties* TkvCustomImage::ImageProperties() const {
    auto* props = qobject_cast<TkvImageProperties*>(ActiveProperties());
    return props ? props : static_cast<TkvImageProperties*>(Properties());
}

QImage TkvCustomImage::Picture() const {
    return ImageOf(m_value);
}

bool TkvCustomImage::AssignPicture(const QImage& AImage) {
    // A null image stays Null() here, which is how cut and Delete clear the value.
    QVariant value = Null();
    if (!AImage.isNull()) {
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        const QString format = ImageProperties()->GraphicClassName.isEmpty()
                                   ? QStringLiteral("PNG")
                                   : ImageProperties()->GraphicClassName;
        // When Qt cannot write the named format, the picture is saved as PNG.
        if (!AImage.save(&buffer, format.toLatin1().constData())) AImage.save(&buffer, "PNG");
        value = bytes;
    }
    if (!UserSetValue(value)) return false;
    // Runs only after the value was accepted, and for a cleared picture too.
    if (auto& handler = ImageProperties()->OnAssignPicture) handler(this);
    return true;
}

void TkvCustomImage::UpdateDisplay() {
    if (Inner()) Inner()->update();
}

bool TkvCustomImage::ReadDisplay(QVariant& AValue, QString&) {
    AValue = m_value;
    return true;
}

void TkvCustomImage::CopyToClipboard() {
    const QImage image = Picture();
    if (!image.isNull()) QApplication::clipboard()->setImage(image);
}

void TkvCustomImage::CutToClipboard() {
    // Copying works in a read-only editor as well; only the removal needs CanModify().
    CopyToClipboard();
    if (CanModify()) AssignPicture(QImage());
}

void TkvCustomImage::PasteFromClipboard() {
    const QImage image = QApplication::clipboard()->image();
    // A clipboard without a picture leaves the value alone instead of clearing it.
    if (!image.isNull() && CanModify()) AssignPicture(image);
}

bool TkvCustomImage::InnerKeyPress(QKeyEvent* AEvent) {
    if (AEvent->matches(QKeySequence::Copy)) {
        CopyToClipboard();
        return true;
    }
    // Delete is consumed even when nothing may be changed, so the base class does not see it.
    if (AEvent->key() == Qt::Key_Delete) {
        if (CanModify()) AssignPicture(QImage());
        return true;
    }
    return TkvCustomEdit::InnerKeyPress(AEvent);
}

} // namespace kv
