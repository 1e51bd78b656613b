#pragma once
// The spin editor: a number editor whose value steps by Increment with the Up and Down keys
// and the two spin buttons, by LargeIncrement with Page Up and Page Down, kept within the
// bounds. Whole numbers by default (ValueType vtInt), decimals with vtFloat.
#include "controls/editors/kvNumberEdit.h"

namespace kv {

class TkvSpinEditProperties : public TkvCustomNumberEditProperties {
    Q_OBJECT
    Q_PROPERTY(double Increment MEMBER Increment NOTIFY PropertiesChanged)
    Q_PROPERTY(double LargeIncrement MEMBER LargeIncrement NOTIFY PropertiesChanged)
    Q_PROPERTY(TkvSpinValueType ValueType READ ValueType WRITE SetValueType NOTIFY PropertiesChanged)

public:
    enum TkvSpinValueType { vtInt, vtFloat };
    Q_ENUM(TkvSpinValueType)

    Q_INVOKABLE explicit TkvSpinEditProperties(QObject* AParent = nullptr);
    double Increment = 1;
    double LargeIncrement = 10;
    TkvSpinValueType ValueType() const { return m_valueType; }
    // vtInt takes no decimal places; vtFloat the number editor's two.
    void SetValueType(TkvSpinValueType AValue);

    // AValue within the bounds (when set), a whole number for vtInt.
    QVariant Fit(double AValue) const;
    bool ValueFromText(const QString& AText, QVariant& AValue, QString& AError) const override;

private:
    TkvSpinValueType m_valueType = vtInt;
};

class TkvCustomSpinEdit : public TkvCustomNumberEdit {
    Q_OBJECT
public:
    explicit TkvCustomSpinEdit(QWidget* AParent = nullptr);
    TkvSpinEditProperties* SpinProperties() const;
    // Steps the value (the text being typed included) by ADelta, as the keys and buttons do;
    // nothing while the editor may not be modified.
    void Spin(double ADelta);

protected:
    void ButtonClicked(int AIndex) override;
    bool InnerKeyPress(QKeyEvent* AEvent) override;
};

class TkvSpinEdit : public TkvCustomSpinEdit {
    Q_OBJECT
public:
    explicit TkvSpinEdit(QWidget* AParent = nullptr) : TkvCustomSpinEdit(AParent) {}
};

class TkvDBSpinEdit : public TkvCustomSpinEdit {
    Q_OBJECT
public:
    explicit TkvDBSpinEdit(QWidget* AParent = nullptr) : TkvCustomSpinEdit(AParent) {}
};

} // namespace kv
