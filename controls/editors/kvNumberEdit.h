#pragma once
// The number editor: decimal numbers typed with either comma or point as the decimal key,
// at most DecimalPlaces decimals, an empty text as no value (Nullable) shown as NullString,
// optional thousands grouping. The default editor of integer and floating-point fields.
// Separators are those of the default QLocale (the program sets it from the user's locale).
#include "controls/editors/kvEdit.h"

class QLineEdit;

namespace kv {

// Text to number: the locale's group separators are removed, the rest is read with the
// locale's decimal separator; fails for anything else and outside the range of a double.
bool ParseNumberText(const QString& AText, double& AValue);
// AValue formatted by a display pattern of the "0.##" / ",0.00" kind ("," anywhere before
// the point: group thousands; "0" a required digit, "#" an optional one).
QString FormatNumber(double AValue, const QString& APattern);

class TkvCustomNumberEditProperties : public TkvCustomEditProperties {
    Q_OBJECT
    Q_PROPERTY(int DecimalPlaces READ DecimalPlaces WRITE SetDecimalPlaces NOTIFY PropertiesChanged)
    Q_PROPERTY(bool Nullable READ Nullable WRITE SetNullable NOTIFY PropertiesChanged)
    Q_PROPERTY(QString NullString READ NullString WRITE SetNullString NOTIFY PropertiesChanged)
    Q_PROPERTY(bool UseThousandSeparator READ UseThousandSeparator WRITE SetUseThousandSeparator NOTIFY
                   PropertiesChanged)
    Q_PROPERTY(QString DisplayFormat MEMBER DisplayFormat NOTIFY PropertiesChanged)
    Q_PROPERTY(QString EditFormat MEMBER EditFormat NOTIFY PropertiesChanged)
    Q_PROPERTY(double MinValue READ MinValue WRITE SetMinValue NOTIFY PropertiesChanged)
    Q_PROPERTY(double MaxValue READ MaxValue WRITE SetMaxValue NOTIFY PropertiesChanged)
    // After the bounds: a copy takes the source's flags, not those its own writes set.
    Q_PROPERTY(int AssignedValues READ AssignedValues WRITE SetAssignedValues NOTIFY PropertiesChanged)

public:
    explicit TkvCustomNumberEditProperties(QObject* AParent = nullptr);

    int DecimalPlaces() const { return m_decimalPlaces; }
    void SetDecimalPlaces(int AValue);
    bool Nullable() const { return m_nullable; }
    void SetNullable(bool AValue);
    QString NullString() const { return m_nullString; }
    void SetNullString(const QString& AValue);
    bool UseThousandSeparator() const { return m_useThousandSeparator; }
    void SetUseThousandSeparator(bool AValue);
    QString DisplayFormat;
    QString EditFormat;
    // Each bound is in force once it was written, whatever the other one holds.
    enum TkvAssignedBound { avMinValue = 1, avMaxValue = 2 };
    double MinValue() const { return m_minValue; }
    void SetMinValue(double AValue);
    double MaxValue() const { return m_maxValue; }
    void SetMaxValue(double AValue);
    bool HasMinValue() const { return m_assigned & avMinValue; }
    bool HasMaxValue() const { return m_assigned & avMaxValue; }
    int AssignedValues() const { return m_assigned; }
    void SetAssignedValues(int AValue) { m_assigned = AValue & (avMinValue | avMaxValue); }

    // The display pattern in force: DisplayFormat, else ",0.##" or "0.##".
    QString EffectiveDisplayFormat() const;
    QString DisplayText(const QVariant& AValue, bool AFocused) const override;
    bool ValueFromText(const QString& AText, QVariant& AValue, QString& AError) const override;
    // Whether typing AChar (already mapped to the locale's separators) into AText with the
    // selection [ASelStart, ASelStart + ASelLength) and the caret at ACaret is accepted.
    bool IsValidChar(QChar AChar, const QString& AText, int ASelStart, int ASelLength, int ACaret) const;

protected:
    bool AssignCopiesFlags() const override { return false; }

private:
    double m_minValue = 0;
    double m_maxValue = 0;
    int m_assigned = 0;
    int m_decimalPlaces = 2;
    bool m_nullable = true;
    QString m_nullString;
    bool m_useThousandSeparator = false;
};

class TkvNumberEditProperties : public TkvCustomNumberEditProperties {
    Q_OBJECT
public:
    Q_INVOKABLE explicit TkvNumberEditProperties(QObject* AParent = nullptr)
        : TkvCustomNumberEditProperties(AParent) {}
};

// Money: the number editor grouping thousands with two decimals shown.
class TkvCurrencyEditProperties : public TkvCustomNumberEditProperties {
    Q_OBJECT
public:
    Q_INVOKABLE explicit TkvCurrencyEditProperties(QObject* AParent = nullptr);
};

class TkvCustomNumberEdit : public TkvCustomEdit {
    Q_OBJECT
    Q_PROPERTY(double Value READ Value WRITE SetValue STORED false)
public:
    explicit TkvCustomNumberEdit(QWidget* AParent = nullptr)
        : TkvCustomNumberEdit(new TkvNumberEditProperties, AParent) {}
    QLineEdit* LineEdit() const;
    TkvCustomNumberEditProperties* NumberProperties() const;

    // 0 for no value; writing clamps to the bounds and is refused while the editor may not
    // be modified.
    double Value() const;
    void SetValue(double AValue);

protected:
    TkvCustomNumberEdit(TkvCustomEditProperties* AProperties, QWidget* AParent);
    bool InnerKeyPress(QKeyEvent* AEvent) override;
    // Unfocused, a bound field's display format applies when the properties have none.
    void UpdateDisplay() override;
};

class TkvNumberEdit : public TkvCustomNumberEdit {
    Q_OBJECT
public:
    explicit TkvNumberEdit(QWidget* AParent = nullptr) : TkvCustomNumberEdit(AParent) {}
};

class TkvDBNumberEdit : public TkvCustomNumberEdit {
    Q_OBJECT
public:
    explicit TkvDBNumberEdit(QWidget* AParent = nullptr) : TkvCustomNumberEdit(AParent) {}
};

class TkvCustomCurrencyEdit : public TkvCustomNumberEdit {
    Q_OBJECT
public:
    explicit TkvCustomCurrencyEdit(QWidget* AParent = nullptr)
        : TkvCustomNumberEdit(new TkvCurrencyEditProperties, AParent) {}
};

class TkvCurrencyEdit : public TkvCustomCurrencyEdit {
    Q_OBJECT
public:
    explicit TkvCurrencyEdit(QWidget* AParent = nullptr) : TkvCustomCurrencyEdit(AParent) {}
};

class TkvDBCurrencyEdit : public TkvCustomCurrencyEdit {
    Q_OBJECT
public:
    explicit TkvDBCurrencyEdit(QWidget* AParent = nullptr) : TkvCustomCurrencyEdit(AParent) {}
};

} // namespace kv
