#pragma once
// The radio group: one radio button per item in Columns columns, the value being the picked
// item's value (its index when Values is empty). Its flags only hide; it has no style overlay.
// TkvRadioButton is the plain radio button for forms.
#include "controls/editors/kvEdit.h"

#include <QRadioButton>

class QButtonGroup;
class QGroupBox;

namespace kv {

class TkvRadioGroupProperties : public TkvCustomEditProperties {
    Q_OBJECT
    Q_PROPERTY(QStringList Items MEMBER Items NOTIFY PropertiesChanged)
    Q_PROPERTY(QVariantList Values MEMBER Values NOTIFY PropertiesChanged)
    Q_PROPERTY(int Columns MEMBER Columns NOTIFY PropertiesChanged)

public:
    Q_INVOKABLE explicit TkvRadioGroupProperties(QObject* AParent = nullptr)
        : TkvCustomEditProperties(AParent) {}
    QStringList Items;
    QVariantList Values;
    int Columns = 1;

    QVariant ValueOf(int AIndex) const;
    // The item holding AValue; -1 for none.
    int IndexOf(const QVariant& AValue) const;
    QString DisplayText(const QVariant& AValue, bool AFocused) const override;
};

class TkvCustomRadioGroup : public TkvCustomEdit {
    Q_OBJECT
    Q_PROPERTY(QString Caption READ Caption WRITE SetCaption)
public:
    explicit TkvCustomRadioGroup(QWidget* AParent = nullptr);
    TkvRadioGroupProperties* RadioProperties() const;
    QString Caption() const;
    void SetCaption(const QString& AValue);
    // The picked item; -1 for none.
    int ItemIndex() const;
    QRadioButton* Button(int AIndex) const;
    void SetStyle(QObject*) override {} // no style overlay

protected:
    void PropertiesChangedEvent() override;
    void UpdateDisplay() override;
    QString DisplayTextNow() const override;
    bool ReadDisplay(QVariant& AValue, QString& AError) override;

private:
    void Rebuild();
    void Picked(int AIndex);
    QGroupBox* m_box = nullptr;
    QButtonGroup* m_group = nullptr;
    QString m_signature;
};

class TkvRadioGroup : public TkvCustomRadioGroup {
    Q_OBJECT
public:
    explicit TkvRadioGroup(QWidget* AParent = nullptr) : TkvCustomRadioGroup(AParent) {}
};

class TkvRadioButton : public QRadioButton {
    Q_OBJECT
public:
    explicit TkvRadioButton(QWidget* AParent = nullptr) : QRadioButton(AParent) {}
};

} // namespace kv
