#pragma once
// The image editor: shows a picture stored as bytes (PNG, JPEG, BMP ... as Qt reads them),
// pastes and copies pictures, Delete clears; cells show a thumbnail. Default editor of
// graphic fields.
#include "controls/editors/kvEdit.h"

class QPainter;

namespace kv {

class TkvImageProperties : public TkvCustomEditProperties {
    Q_OBJECT
    Q_PROPERTY(bool Stretch MEMBER Stretch NOTIFY PropertiesChanged)
    Q_PROPERTY(bool Center MEMBER Center NOTIFY PropertiesChanged)
    Q_PROPERTY(QString GraphicClassName MEMBER GraphicClassName NOTIFY PropertiesChanged)
public:
    Q_INVOKABLE explicit TkvImageProperties(QObject* AParent = nullptr) : TkvCustomEditProperties(AParent) {}
    bool Stretch = false;
    bool Center = true;
    QString GraphicClassName; // the picture format written when pasting ("PNG" by default)
    // After a picture was put into the editor by the user.
    std::function<void(QObject* ASender)> OnAssignPicture;
    QString DisplayText(const QVariant& AValue, bool AFocused) const override;
    void Assign(const TkvCustomEditProperties& ASource) override;
};

// Draws the picture held by AValue into ARect (scaled down to fit, keeping its proportions).
void PaintPicture(QPainter& APainter, const QRect& ARect, const QVariant& AValue, bool AStretch,
                  bool ACenter);

class TkvCustomImage : public TkvCustomEdit {
    Q_OBJECT
public:
    explicit TkvCustomImage(QWidget* AParent = nullptr);
    TkvImageProperties* ImageProperties() const;
    QImage Picture() const;
    // Puts a picture in as the user does (refused while not modifiable).
    bool AssignPicture(const QImage& AImage);
    void CopyToClipboard() override;
    void CutToClipboard() override;
    void PasteFromClipboard() override;

protected:
    void UpdateDisplay() override;
    QString DisplayTextNow() const override { return QString(); }
    bool ReadDisplay(QVariant& AValue, QString& AError) override;
    bool InnerKeyPress(QKeyEvent* AEvent) override;
};

class TkvDBImage : public TkvCustomImage {
    Q_OBJECT
public:
    explicit TkvDBImage(QWidget* AParent = nullptr) : TkvCustomImage(AParent) {}
};

} // namespace kv
