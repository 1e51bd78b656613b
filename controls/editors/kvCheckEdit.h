#pragma once
// The check box: a flat box drawn by the framework (one-pixel frame, a grey box when
// read-only or disabled), values for checked and unchecked (forms set "True"/"False"), and a
// choice of how a Null value shows. Its flags only hide; it has no style overlay.
#include "controls/editors/kvEdit.h"

class QPainter;

namespace kv {

class TkvCheckBoxProperties : public TkvCustomEditProperties {
    Q_OBJECT
    Q_PROPERTY(QVariant ValueChecked MEMBER ValueChecked NOTIFY PropertiesChanged)
    Q_PROPERTY(QVariant ValueUnchecked MEMBER ValueUnchecked NOTIFY PropertiesChanged)
    Q_PROPERTY(TkvNullStyle NullStyle MEMBER NullStyle NOTIFY PropertiesChanged)
    Q_PROPERTY(bool AllowGrayed MEMBER AllowGrayed NOTIFY PropertiesChanged)
    Q_PROPERTY(QString Caption MEMBER Caption NOTIFY PropertiesChanged)

public:
    enum TkvNullStyle { nssUnchecked, nssGrayedChecked, nssInactive };
    Q_ENUM(TkvNullStyle)
    enum TkvCheckState { cbsUnchecked, cbsChecked, cbsGrayed };

    Q_INVOKABLE explicit TkvCheckBoxProperties(QObject* AParent = nullptr)
        : TkvCustomEditProperties(AParent) {}
    QVariant ValueChecked = true;
    QVariant ValueUnchecked = false;
    // A Null value shows as an empty box, as forms and the metadata's formats expect.
    TkvNullStyle NullStyle = nssUnchecked;
    bool AllowGrayed = false;
    QString Caption;

    TkvCheckState StateOf(const QVariant& AValue) const;
    QVariant ValueOf(TkvCheckState AState) const;
    QString DisplayText(const QVariant& AValue, bool AFocused) const override;
};

// Paints the box into ARect (13 x 13, centred) with the framework's colours.
struct TkvCheckBoxLook {
    TkvCheckBoxProperties::TkvCheckState State = TkvCheckBoxProperties::cbsUnchecked;
    TkvCheckBoxProperties::TkvNullStyle NullStyle = TkvCheckBoxProperties::nssUnchecked;
    bool ReadOnly = false;
    bool Enabled = true;
    bool Hot = false;
    bool Pressed = false;
    bool Focused = false;
};
QRect PaintCheckBox(QPainter& APainter, const QRect& ARect, const TkvCheckBoxLook& ALook,
                    Qt::Alignment AAlign);

class TkvCustomCheckBox : public TkvCustomEdit {
    Q_OBJECT
public:
    explicit TkvCustomCheckBox(QWidget* AParent = nullptr);
    TkvCheckBoxProperties* CheckProperties() const;
    TkvCheckBoxProperties::TkvCheckState State() const;
    bool Checked() const { return State() == TkvCheckBoxProperties::cbsChecked; }
    // Toggles as a click does (refused while the box may not be modified).
    void Toggle();
    QSize sizeHint() const override;

protected:
    void UpdateDisplay() override;
    QString DisplayTextNow() const override;
    bool ReadDisplay(QVariant& AValue, QString& AError) override;
};

class TkvCheckBox : public TkvCustomCheckBox {
    Q_OBJECT
public:
    explicit TkvCheckBox(QWidget* AParent = nullptr) : TkvCustomCheckBox(AParent) {}
};

class TkvDBCheckBox : public TkvCustomCheckBox {
    Q_OBJECT
public:
    explicit TkvDBCheckBox(QWidget* AParent = nullptr) : TkvCustomCheckBox(AParent) {
        Properties()->ImmediatePost = true;
    }
};

} // namespace kv
