#pragma once
// One field of a dataset: a typed view of one value of the current record, with
// the properties and hooks views and forms read. The value itself lives in the
// dataset's record buffer; the field converts on the way in and out. Each field
// kind (FieldTypes.h) decides how values and texts convert.
#include "platform/data/FieldType.h"
#include "platform/data/Value.h"

#include <functional>
#include <QByteArray>
#include <QDateTime>
#include <QString>

namespace kvdata {

class DataSet;

class Field {
public:
    explicit Field(FieldType type, int size = 0);
    virtual ~Field();
    Field(const Field&) = delete;
    Field& operator=(const Field&) = delete;

    // Identity and place.
    const QString& fieldName() const { return m_name; }
    void setFieldName(const QString& name) { m_name = name; }
    FieldType dataType() const { return m_type; }
    FieldKind fieldKind() const { return m_kind; }
    void setFieldKind(FieldKind kind) { m_kind = kind; }
    bool isDataField() const { return m_kind == FieldKind::Data; }
    bool isCalculated() const { return m_kind == FieldKind::Calculated; }
    bool isLookup() const { return m_kind == FieldKind::Lookup; }
    DataSet* dataSet() const { return m_dataSet; }
    int index() const; // position in the dataset's field list, -1 when detached

    // Properties.
    int size() const { return m_size; }
    void setSize(int size) { m_size = size; }
    QString displayLabel() const { return m_displayLabel.isEmpty() ? m_name : m_displayLabel; }
    void setDisplayLabel(const QString& label) { m_displayLabel = label; }
    int displayWidth() const { return m_displayWidth; }
    void setDisplayWidth(int w) { m_displayWidth = w; }
    bool isVisible() const { return m_visible; }
    void setVisible(bool v) { m_visible = v; }
    bool isReadOnly() const { return m_readOnly; }
    void setReadOnly(bool v) { m_readOnly = v; }
    bool isRequired() const { return m_required; }
    void setRequired(bool v) { m_required = v; }
    // Display and edit formats (number and date kinds; FieldFormat.h).
    const QString& displayFormat() const { return m_displayFormat; }
    void setDisplayFormat(const QString& f) { m_displayFormat = f; }
    const QString& editFormat() const { return m_editFormat; }
    void setEditFormat(const QString& f) { m_editFormat = f; }
    // Shows a number as money in editors.
    bool isCurrency() const { return m_currency; }
    void setCurrency(bool v) { m_currency = v; }

    // Lookup fields: ";"-lists of this dataset's key fields and the lookup
    // dataset's key fields, and the lookup dataset's field whose value is shown.
    QString keyFields;
    DataSet* lookupDataSet = nullptr;
    QString lookupKeyFields;
    QString lookupResultField;

    // Value of the current record.
    QVariant value() const;
    void setValue(const QVariant& v);
    QVariant asVariant() const { return value(); }
    void setAsVariant(const QVariant& v) { setValue(v); }
    bool isNull() const { return isNullValue(value()); }
    void clear() { setValue(nullValue()); }

    // Null reads as '', 0, False and 1899-12-30.
    QString asString() const;
    void setAsString(const QString& text);
    int asInteger() const { return int(asLargeInt()); }
    void setAsInteger(int v) { setValue(v); }
    qint64 asLargeInt() const;
    void setAsLargeInt(qint64 v) { setValue(QVariant::fromValue<qlonglong>(v)); }
    double asFloat() const;
    void setAsFloat(double v);
    bool asBoolean() const;
    void setAsBoolean(bool v);
    QDateTime asDateTime() const;
    void setAsDateTime(const QDateTime& v) { setValue(v); }
    QByteArray asBytes() const;
    void setAsBytes(const QByteArray& v) { setValue(v); }

    // The value as read or last posted (Null while inserting), and the value
    // being edited.
    QVariant oldValue() const;
    QVariant newValue() const { return value(); }

    // Texts through the text hooks: displayText for showing, text for editing.
    QString displayText() const;
    QString text() const;
    void setText(const QString& text);
    bool hasGetTextHandler() const { return bool(onGetText); }

    // Hooks (one handler each).
    std::function<void(Field&)> onChange;   // after every assignment, changed or not
    std::function<void(Field&)> onValidate; // before an assignment is kept; raise to refuse
    std::function<void(Field&, QString& text, bool displayText)> onGetText;
    std::function<void(Field&, const QString& text)> onSetText;

    // Converts a value assigned to this field into the value it stores; raises
    // ConversionError. Null and Unassigned pass through as Null.
    QVariant convertForStorage(const QVariant& v) const;

protected:
    // Per kind: a non-null value into the stored form.
    virtual QVariant convertValue(const QVariant& v) const;
    // Plain is the AsString text; Edit and Display apply the edit or display format.
    enum class TextMode { Plain, Edit, Display };
    // Per kind: a non-null stored value as text.
    virtual QString formatValue(const QVariant& v, TextMode mode) const;
    // Per kind: assigned text (not empty) into a value.
    virtual QVariant parseText(const QString& text) const;
    // Whether '' assigned as text clears the field (true except for text kinds).
    virtual bool emptyTextIsNull() const { return true; }

    [[noreturn]] void conversionFailed(const QString& text, const char* what) const;

private:
    friend class DataSet;
    friend class FieldList;
    QString m_name;
    QString m_displayLabel;
    QString m_displayFormat;
    QString m_editFormat;
    DataSet* m_dataSet = nullptr;
    int m_slot = -1; // index of the value in a record row, -1 for lookup fields
    int m_size = 0;
    int m_displayWidth = 0;
    FieldType m_type;
    FieldKind m_kind = FieldKind::Data;
    bool m_visible = true;
    bool m_readOnly = false;
    bool m_required = false;
    bool m_currency = false;
};

} // namespace kvdata
