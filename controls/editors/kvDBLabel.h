#pragma once
// The label editor: shows a value as text. Its properties carry no flags (they count as
// afVisible); the control's flags only hide it.
#include "controls/editors/kvEdit.h"

class QLabel;

namespace kv {

class TkvLabelProperties : public TkvCustomEditProperties {
    Q_OBJECT
    Q_PROPERTY(bool WordWrap MEMBER WordWrap NOTIFY PropertiesChanged)
public:
    Q_INVOKABLE explicit TkvLabelProperties(QObject* AParent = nullptr) : TkvCustomEditProperties(AParent) {}
    bool HasFlags() const override { return false; }
    bool WordWrap = false;
};

class TkvCustomLabel : public TkvCustomEdit {
    Q_OBJECT
public:
    explicit TkvCustomLabel(QWidget* AParent = nullptr);
    QLabel* Label() const;
    // A label is never edited.
    bool CanModify() const override { return false; }
    void SetCaption(const QString& AText) { SetEditValue(AText); }

protected:
    void PropertiesChangedEvent() override;
    QString InnerText() const override;
    void SetInnerText(const QString& AText) override;
    void SetInnerReadOnly(bool) override {}
};

class TkvLabel : public TkvCustomLabel {
    Q_OBJECT
public:
    explicit TkvLabel(QWidget* AParent = nullptr) : TkvCustomLabel(AParent) {}
};

} // namespace kv
