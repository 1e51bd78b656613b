/*
 * Declares editors for dates and for times of day on one plan: a properties object converts
 * between value and text, and a widget around a QLineEdit does the editing. The date side adds a
 * calendar pop-up, opened by its first button or by Alt+Down. The DB classes add no members, since
 * binding to a field comes from the common base.
 */
#pragma once
// The date editor (date without time by default, a calendar drop-down behind an 18-pixel
// glyph button, Null for an empty text) and the time editor ("hh:nn" by default).
#include "controls/editors/kvEdit.h"

#include <QImage>

class QCalendarWidget;
class QLineEdit;

namespace kv {

class TkvDropDown;

// The base editor finds IkvButtonGlyph by dynamic_cast while building its buttons, and asks for
// the picture when the first visible button is of kind bkGlyph.
class TkvDateEditProperties : public TkvCustomEditProperties, public IkvButtonGlyph {
    Q_OBJECT
    Q_PROPERTY(TkvDateKind Kind MEMBER Kind NOTIFY PropertiesChanged)
    Q_PROPERTY(bool SaveTime MEMBER SaveTime NOTIFY PropertiesChanged)
    Q_PROPERTY(bool ShowTime MEMBER ShowTime NOTIFY PropertiesChanged)
    Q_PROPERTY(bool UseValueWhenFocused MEMBER UseValueWhenFocused NOTIFY PropertiesChanged)
    Q_PROPERTY(QString DisplayFormat MEMBER DisplayFormat NOTIFY PropertiesChanged)

public:
    enum TkvDateKind { dkDate, dkDateTime };
    Q_ENUM(TkvDateKind)
    static constexpr int GlyphButtonWidth = 18;

    Q_INVOKABLE explicit TkvDateEditProperties(QObject* AParent = nullptr);
    TkvDateKind Kind = dkDate;
    // When set, the stored value is a QDateTime and a date typed alone gets 00:00; otherwise the
    // value is cut to a QDate.
    bool SaveTime = false;
    // Adds the time to the shown text and accepts one on entry, but SaveTime decides whether it is
    // stored.
    bool ShowTime = false;
    bool UseValueWhenFocused = true;
    QString DisplayFormat; // Qt date pattern; empty: the locale's short date (and time)

    // The calendar glyph (16 x 16), made on first use and kept.
    QImage GetGlyph() override;
    QString DisplayText(const QVariant& AValue, bool AFocused) const override;
    bool ValueFromText(const QString& AText, QVariant& AValue, QString& AError) const override;
    void Assign(const TkvCustomEditProperties& ASource) override;

private:
    QImage m_glyph;
};

class TkvCustomDateEdit : public TkvCustomEdit {
    Q_OBJECT
public:
    explicit TkvCustomDateEdit(QWidget* AParent = nullptr);
    QLineEdit* LineEdit() const;
    // The calendar while dropped down (nullptr otherwise).
    QCalendarWidget* Calendar() const { return m_calendar; }
    // Does nothing while CanModify is false, so a read-only editor does not open its calendar.
    void DropDown();

protected:
    void ButtonClicked(int AIndex) override;
    bool InnerKeyPress(QKeyEvent* AEvent) override;

private:
    // Null until the first DropDown, then kept along with the calendar. The pop-up is a child of
    // the editor and the calendar belongs to the pop-up, so Qt deletes both with the editor.
    TkvDropDown* m_popup = nullptr;
    QCalendarWidget* m_calendar = nullptr;
};

class TkvDateEdit : public TkvCustomDateEdit {
    Q_OBJECT
public:
    explicit TkvDateEdit(QWidget* AParent = nullptr) : TkvCustomDateEdit(AParent) {}
};

class TkvDBDateEdit : public TkvCustomDateEdit {
    Q_OBJECT
public:
    explicit TkvDBDateEdit(QWidget* AParent = nullptr) : TkvCustomDateEdit(AParent) {}
};

class TkvTimeEditProperties : public TkvCustomEditProperties {
    Q_OBJECT
    Q_PROPERTY(TkvTimeFormat TimeFormat MEMBER TimeFormat NOTIFY PropertiesChanged)
    Q_PROPERTY(bool Use24HourFormat MEMBER Use24HourFormat NOTIFY PropertiesChanged)
    Q_PROPERTY(bool ShowDate MEMBER ShowDate NOTIFY PropertiesChanged)
    Q_PROPERTY(bool UseTimeFormatWhenUnfocused MEMBER UseTimeFormatWhenUnfocused NOTIFY PropertiesChanged)

public:
    enum TkvTimeFormat { tfHourMinSec, tfHourMin, tfHour };
    Q_ENUM(TkvTimeFormat)

    Q_INVOKABLE explicit TkvTimeEditProperties(QObject* AParent = nullptr)
        : TkvCustomEditProperties(AParent) {}
    TkvTimeFormat TimeFormat = tfHourMin;
    bool Use24HourFormat = true;
    // Affects the unfocused text, and there only a value whose date is not 1899-12-30.
    bool ShowDate = false;
    // When false, an unfocused time without a shown date uses the locale's long format instead of
    // TimePattern.
    bool UseTimeFormatWhenUnfocused = true;

    // The chosen pattern as Qt writes it ("hh:mm", "hh:mm AP" ...).
    QString TimePattern() const;
    QString DisplayText(const QVariant& AValue, bool AFocused) const override;
    bool ValueFromText(const QString& AText, QVariant& AValue, QString& AError) const override;
};

class TkvTimeEdit : public TkvCustomEdit {
    Q_OBJECT
public:
    explicit TkvTimeEdit(QWidget* AParent = nullptr);

protected:
    bool InnerKeyPress(QKeyEvent* AEvent) override;
};

class TkvDBTimeEdit : public TkvTimeEdit {
    Q_OBJECT
public:
    explicit TkvDBTimeEdit(QWidget* AParent = nullptr) : TkvTimeEdit(AParent) {}
};

} // namespace kv
