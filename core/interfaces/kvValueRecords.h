#pragma once
// Value records that dataset components and forms keep in their lists: mandatory fields, default
// and last values, user validations, context views and lookups.
#include "core/interfaces/kvInterfaceBase.h"

namespace kv {

// ===========================================================================================
// Value records: created and filled by their users; the lists that hold them (a
// TkvStringList) own them. QObjects so that the owning lists can hold and free them.
// ===========================================================================================

// An editor's validation handler (sender, var display value, var error text, var error).
using TkvValidateEvent =
    std::function<void(QObject* ASender, QVariant& ADisplayValue, QString& AErrorText, bool& AError)>;

// A mandatory field and the caption shown when it is empty.
class TkvMandatoryValue : public QObject {
public:
    QString FieldName;
    QString Caption;
};

// A field's default value.
class TkvDefValue : public QObject {
public:
    QString FieldName;
    QVariant Value;
};

// The last used value of a field (kept by the dataset component by field name).
class TkvLastValue : public QObject {
public:
    QVariant Value;
};

// A user validation of a component: clause, message and the editor's previous handler.
class TkvUserValid : public QObject {
public:
    QString ComponentName;
    QString Clause;
    QString Message;
    TkvValidateEvent PrevHandler;
};

// One row of _ContextViews of a form.
class TkvContextView : public QObject {
public:
    QString Caption;              // lntShortText
    QString ContextView;          // cxvContextView
    QVariant FilterID;            // cxv_fltID
    QString CtxFilter;            // cxvCtxFilter
    QString VisibilityCondition;  // cxvVisibilityCondition, trimmed
    bool NoDefaultFilter = false; // cxvNoDefaultFilter
    QImage Icon;                  // the PNG picture, owned with the record
};

// A lookup definition of the dataset component.
class TkvLookupInfo : public QObject {
public:
    QString LookupFieldName;
    quint8 Flag = 0;
    kvdata::DataSet* LookupDataSet = nullptr; // the lookup dataset's back-end dataset (not owned)
    QString ResultFields;                     // ";"-separated
    QString ResultField;                      // the first of ResultFields
    QString LookupKeyField;                   // key field in the lookup dataset
    QString KeyField;                         // this dataset's field holding the key
};

} // namespace kv
