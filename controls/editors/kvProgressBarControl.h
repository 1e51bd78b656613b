#pragma once
// The stand-alone progress bar: its value (Position) drawn as the progress-bar cells draw it.
// It is shown, never edited; its properties carry no flags and its own flags only hide it.
#include "controls/editors/kvEdit.h"
#include "controls/editors/kvProgressBar.h"

namespace kv {

class TkvCustomProgressBar : public TkvCustomEdit {
    Q_OBJECT
    Q_PROPERTY(double Position READ Position WRITE SetPosition)
public:
    explicit TkvCustomProgressBar(QWidget* AParent = nullptr);
    TkvProgressBarProperties* BarProperties() const;
    double Position() const;
    void SetPosition(double AValue) { SetEditValue(AValue); }
    bool CanModify() const override { return false; }
    void SetStyle(QObject*) override {} // no style overlay
    QSize sizeHint() const override;

protected:
    void UpdateDisplay() override;
    QString DisplayTextNow() const override;
    bool ReadDisplay(QVariant& AValue, QString& AError) override;
};

class TkvProgressBar : public TkvCustomProgressBar {
    Q_OBJECT
public:
    explicit TkvProgressBar(QWidget* AParent = nullptr) : TkvCustomProgressBar(AParent) {}
};

} // namespace kv
