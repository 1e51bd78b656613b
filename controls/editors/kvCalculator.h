#pragma once
// The pop-up calculator of the calculator editor: an engine working as a pocket calculator
// (entry, pending operation, "=" computing left to right) and the keypad widget driving it
// by mouse and keyboard.
#include <QString>
#include <QWidget>

class QLabel;

namespace kv {

class TkvCalculatorEngine {
public:
    // Starts from AValue shown, as after "=".
    void Reset(double AValue);
    // One key: "0".."9", ".", "+", "-", "*", "/", "=", "C" (clear), "<" (back space),
    // "±" (sign); others are ignored.
    void Press(const QString& AKey);
    double Value() const;
    QString Display() const;
    bool HasError() const { return m_error; }

private:
    void Compute();
    double m_accumulator = 0;
    QString m_entry = QStringLiteral("0");
    QChar m_pending;      // the operation waiting for its right operand
    bool m_fresh = true;  // the next digit starts a new entry
    bool m_error = false; // division by zero until cleared
};

class TkvCalculator : public QWidget {
    Q_OBJECT
public:
    explicit TkvCalculator(QWidget* AParent = nullptr);
    TkvCalculatorEngine& Engine() { return m_engine; }
    void Reset(double AValue);
    QLabel* DisplayLabel() const { return m_display; }

signals:
    // Enter: the value computed is taken; Escape: the calculator is left without a value.
    void Accepted(double AValue);
    void Cancelled();

protected:
    void keyPressEvent(QKeyEvent* AEvent) override;

private:
    void Press(const QString& AKey);
    TkvCalculatorEngine m_engine;
    QLabel* m_display;
};

} // namespace kv
