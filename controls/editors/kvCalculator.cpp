/*
 * Runs a four-function calculator whose state is the entry text, the accumulated left operand and
 * one waiting operation. Buttons and keys are turned into the same key strings and passed to the
 * engine's Press, after which the display is refreshed from the engine. Operations are worked out
 * in the order typed, without precedence. Enter first finishes the waiting operation and then
 * emits the value; an error keeps the calculator from emitting one.
 */
#include "controls/editors/kvCalculator.h"

#include <cmath>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLocale>
#include <QToolButton>

namespace kv {

void TkvCalculatorEngine::Reset(double AValue) {
    m_accumulator = AValue;
    // Fifteen significant digits hide binary rounding: 0.1 + 0.2 shows as 0.3.
    m_entry = QString::number(AValue, 'g', 15);
    m_pending = QChar();
    m_fresh = true;
    m_error = false;
}

double TkvCalculatorEngine::Value() const {
    return m_entry.toDouble();
}

QString TkvCalculatorEngine::Display() const {
    if (m_error) return QStringLiteral("Error");
    QString text = m_entry;
    return text.replace(u'.', QLocale().decimalPoint());
}

// Applies the waiting operation to the accumulator and the entry, then puts the result in both so
// that it can be the next left operand. For 2 + 3 * 4 =, "*" first computes 5 and "=" then gives
// 20. On an error both keep their former values.
void TkvCalculatorEngine::Compute() {
    const double right = Value();
    double result = right;
    switch (m_pending.unicode()) {
    case u'+':
        result = m_accumulator + right;
        break;
    case u'-':
        result = m_accumulator - right;
        break;
    case u'*':
        result = m_accumulator * right;
        break;
    case u'/':
        if (right == 0) {
            m_error = true;
            return;
        }
        result = m_accumulator / right;
        break;
    default:
        break;
    }
    // Catches overflow: 1e308 * 10 is infinite and would otherwise be shown and carried on as a
    // number.
    if (!std::isfinite(result)) {
        m_error = true;
        return;
    }
    m_accumulator = result;
    m_entry = QString::number(result, 'g', 15);
}

void TkvCalculatorEngine::Press(const QString& AKey) {
    if (AKey == QStringLiteral("C")) {
        Reset(0);
        return;
    }
    if (m_error) return; // only clearing leaves an error
    if (AKey.size() == 1 && AKey[0].isDigit()) {
        // A lone "0" is replaced, so no leading zeros build up. The limit of 15 counts characters,
        // the sign and decimal point included; further digits are dropped.
        if (m_fresh || m_entry == QStringLiteral("0"))
            m_entry = AKey;
        else if (m_entry.size() < 15)
            m_entry += AKey;
        m_fresh = false;
    } else if (AKey == QStringLiteral(".")) {
        if (m_fresh) {
            m_entry = QStringLiteral("0.");
            m_fresh = false;
        } else if (!m_entry.contains(u'.')) {
            m_entry += u'.';
        }
    } else if (AKey == QStringLiteral("<")) {
        // A result or a finished operand cannot be shortened digit by digit.
        if (m_fresh) return;
        m_entry.chop(1);
        // Deleting the last digit of "-5" leaves "-", which is no number, so the entry falls back
        // to "0".
        if (m_entry.isEmpty() || m_entry == QStringLiteral("-")) m_entry = QStringLiteral("0");
    } else if (AKey == QStringLiteral("\u00B1")) {
        // The sign is switched in the text and m_fresh stays as it is, so a result can be negated
        // and the next digit still starts a new entry.
        m_entry = m_entry.startsWith(u'-') ? m_entry.mid(1) : QStringLiteral("-") + m_entry;
        if (m_entry == QStringLiteral("-0")) m_entry = QStringLiteral("0");
    } else if (AKey == QStringLiteral("+") || AKey == QStringLiteral("-") || AKey == QStringLiteral("*") ||
               AKey == QStringLiteral("/")) {
        // A second operation key in a row only replaces the first.
        if (!m_fresh || m_pending.isNull()) {
            // The first operation just stores the left operand; a later one works out the waiting
            // operation before taking its place.
            if (m_pending.isNull())
                m_accumulator = Value();
            else
                Compute();
        }
        m_pending = AKey[0];
        m_fresh = true;
    } else if (AKey == QStringLiteral("=")) {
        // With no right operand typed, the entry still holds the left one and serves as both: 5 +
        // = gives 10.
        if (!m_pending.isNull()) Compute();
        m_pending = QChar();
        m_fresh = true;
    }
}

TkvCalculator::TkvCalculator(QWidget* AParent) : QWidget(AParent) {
    setFocusPolicy(Qt::StrongFocus);
    auto* grid = new QGridLayout(this);
    grid->setContentsMargins(4, 4, 4, 4);
    grid->setSpacing(2);
    m_display = new QLabel(this);
    m_display->setObjectName(QStringLiteral("Display"));
    m_display->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    m_display->setFrameShape(QFrame::StyledPanel);
    m_display->setMinimumHeight(22);
    grid->addWidget(m_display, 0, 0, 1, 4);
    static const char* const keys[5][4] = {{"C", "<", "\u00B1", "/"},
                                           {"7", "8", "9", "*"},
                                           {"4", "5", "6", "-"},
                                           {"1", "2", "3", "+"},
                                           {"0", ".", "=", nullptr}};
    for (int row = 0; row < 5; ++row)
        for (int col = 0; col < 4; ++col) {
            if (!keys[row][col]) continue;
            const QString key = QString::fromUtf8(keys[row][col]);
            auto* button = new QToolButton(this);
            button->setObjectName(QStringLiteral("Key") + key);
            // Only the caption follows the locale; the click handler captures key, which stays "."
            // as the engine expects.
            button->setText(key == QStringLiteral(".") ? QString(QLocale().decimalPoint()) : key);
            // Clicking a button must not take the focus, or typed digits and Enter would no longer
            // reach keyPressEvent.
            button->setFocusPolicy(Qt::NoFocus);
            button->setMinimumSize(28, 24);
            connect(button, &QToolButton::clicked, this, [this, key] { Press(key); });
            grid->addWidget(button, row + 1, col);
        }
    Reset(0);
}

void TkvCalculator::Reset(double AValue) {
    m_engine.Reset(AValue);
    m_display->setText(m_engine.Display());
}

void TkvCalculator::Press(const QString& AKey) {
    m_engine.Press(AKey);
    m_display->setText(m_engine.Display());
}

void TkvCalculator::keyPressEvent(QKeyEvent* AEvent) {
    switch (AEvent->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // Finishes what is waiting, so typing 2 + 3 and Enter emits 5. After a division by zero
        // nothing is emitted and the error stays on display.
        m_engine.Press(QStringLiteral("="));
        m_display->setText(m_engine.Display());
        if (!m_engine.HasError()) emit Accepted(m_engine.Value());
        return;
    case Qt::Key_Escape:
        emit Cancelled();
        return;
    case Qt::Key_Backspace:
        Press(QStringLiteral("<"));
        return;
    case Qt::Key_Delete:
        Press(QStringLiteral("C"));
        return;
    default:
        break;
    }
    QString text = AEvent->text();
    // A comma counts as the decimal point in every locale, besides the locale's own character.
    if (text == QString(QLocale().decimalPoint()) || text == QStringLiteral(",")) text = QStringLiteral(".");
    // The length test is needed because contains() is true for an empty string, which keys such as
    // Shift produce.
    if (text.size() == 1 && QStringLiteral("0123456789.+-*/=").contains(text)) {
        Press(text);
        return;
    }
    QWidget::keyPressEvent(AEvent);
}

} // namespace kv
