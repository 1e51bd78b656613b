#pragma once
// Text editors: the mask editor (default editor of text fields) and the button editor (a mask
// editor with one ellipsis button by default), with their DB variants.
#include "controls/editors/kvEdit.h"

class QLineEdit;

namespace kv {

class TkvMaskEditProperties : public TkvCustomEditProperties {
    Q_OBJECT
    // The mask in the program's stored syntax: "mask;save literals;blank", mask characters
    // 0 9 # L l A a C c > < \ (translated for the line edit).
    Q_PROPERTY(QString EditMask MEMBER EditMask NOTIFY PropertiesChanged)
    Q_PROPERTY(int MaxLength MEMBER MaxLength NOTIFY PropertiesChanged)
public:
    Q_INVOKABLE explicit TkvMaskEditProperties(QObject* AParent = nullptr)
        : TkvCustomEditProperties(AParent) {}
    QString EditMask;
    int MaxLength = 0; // 0: no limit
};

class TkvButtonEditProperties : public TkvMaskEditProperties {
    Q_OBJECT
public:
    Q_INVOKABLE explicit TkvButtonEditProperties(QObject* AParent = nullptr);
};

// A stored edit mask as a QLineEdit input mask ("" for none).
QString TranslateEditMask(const QString& AEditMask);

class TkvCustomMaskEdit : public TkvCustomEdit {
    Q_OBJECT
public:
    explicit TkvCustomMaskEdit(QWidget* AParent = nullptr)
        : TkvCustomMaskEdit(new TkvMaskEditProperties, AParent) {}
    QLineEdit* LineEdit() const;

protected:
    TkvCustomMaskEdit(TkvCustomEditProperties* AProperties, QWidget* AParent);
    void PropertiesChangedEvent() override;
    QString InnerText() const override;
};

class TkvMaskEdit : public TkvCustomMaskEdit {
    Q_OBJECT
public:
    explicit TkvMaskEdit(QWidget* AParent = nullptr) : TkvCustomMaskEdit(AParent) {}
};

class TkvDBMaskEdit : public TkvCustomMaskEdit {
    Q_OBJECT
public:
    explicit TkvDBMaskEdit(QWidget* AParent = nullptr) : TkvCustomMaskEdit(AParent) {}
};

class TkvButtonEdit : public TkvCustomMaskEdit {
    Q_OBJECT
public:
    explicit TkvButtonEdit(QWidget* AParent = nullptr)
        : TkvCustomMaskEdit(new TkvButtonEditProperties, AParent) {}
};

class TkvDBButtonEdit : public TkvButtonEdit {
    Q_OBJECT
public:
    explicit TkvDBButtonEdit(QWidget* AParent = nullptr) : TkvButtonEdit(AParent) {}
};

} // namespace kv
