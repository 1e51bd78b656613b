/*
 * Converts between stored values and the text of the date and time editors, and runs the calendar
 * pop-up. ToDateTime brings dates, times, texts and day numbers to one QDateTime for DisplayText;
 * ValueFromText goes the other way when the base editor validates typed text. The day 1899-12-30
 * stands for "no date" throughout, so a bare time can travel as a QDateTime. A day picked in the
 * calendar enters through UserSetValue, the same gate the base uses for other user changes.
 */
#include "controls/editors/kvDateEdit.h"

#include "controls/editors/kvDateTimeText.h"
#include "controls/editors/kvDropDown.h"
#include "core/util/kvTypes.h"

#include <QCalendarWidget>
#include <QDateTime>
#include <QKeyEvent>
#include <QLineEdit>
#include <QLocale>
#include <QPainter>

namespace kv {

namespace {

// A date gets midnight and a time gets the day 1899-12-30. AOk turns false for a text or number
// that does not convert; a value already of a date type leaves it true even if it is invalid, so
// DropDown and the time editor also test isValid.
QDateTime ToDateTime(const QVariant& AValue, bool& AOk) {
    AOk = true;
    switch (AValue.typeId()) {
    case QMetaType::QDateTime:
        return AValue.toDateTime();
    case QMetaType::QDate:
        return QDateTime(AValue.toDate(), QTime(0, 0));
    case QMetaType::QTime:
        return QDateTime(QDate(1899, 12, 30), AValue.toTime());
    case QMetaType::QString: {
        const QString text = AValue.toString().trimmed();
        QDateTime dt = QLocale().toDateTime(text, QLocale::ShortFormat);
        if (!dt.isValid()) dt = QDateTime::fromString(text, Qt::ISODate);
        // Tried last, for texts that hold a time alone; the loop stops at once when an earlier
        // attempt has already given a valid result.
        for (const QString& format : {QLocale().timeFormat(QLocale::ShortFormat), QStringLiteral("h:mm:ss"),
                                      QStringLiteral("h:mm")}) {
            if (dt.isValid()) break;
            const QTime t = QLocale().toTime(text, format);
            if (t.isValid()) dt = QDateTime(QDate(1899, 12, 30), t);
        }
        AOk = dt.isValid();
        return dt;
    }
    default: {
        // A number: days since 1899-12-30 with the time as the fraction.
        bool ok = false;
        const double serial = AValue.toDouble(&ok);
        AOk = ok;
        if (!ok) return QDateTime();
        // Adding half a millisecond away from zero before the cast rounds to the nearest one. A
        // serial of 1.25 gives 108000000 ms, which is 1899-12-31 06:00; a negative serial counts
        // back from day zero.
        const qint64 ms = qint64(serial * 86400000.0 + (serial >= 0 ? 0.5 : -0.5));
        return QDateTime(QDate(1899, 12, 30), QTime(0, 0)).addMSecs(ms);
    }
    }
}

// Takes the first format that fits, so the locale's own order of day and month wins over the fixed
// formats after it. Returns an invalid date when none fits.
QDate ParseDate(const QString& AText) {
    const QLocale locale;
    const QString text = AText.trimmed();
    for (const QString& format :
         {ShortDatePattern(), locale.dateFormat(QLocale::ShortFormat), locale.dateFormat(QLocale::LongFormat),
          QStringLiteral("d.M.yyyy"), QStringLiteral("d.M.yy"), QStringLiteral("d/M/yyyy"),
          QStringLiteral("yyyy-MM-dd")}) {
        QDate date = locale.toDate(text, format);
        if (date.isValid()) {
            // Qt reads a two-digit year as 19xx by default: 05.03.24 comes back as 1924 and is
            // moved to 2024, while 05.03.75 stays 1975. A format with yyyy is exempt, so a typed
            // 1924 is kept.
            if (!format.contains(QStringLiteral("yyyy")) && date.year() < 1950)
                date = date.addYears(100); // two-digit years count from 1950
            return date;
        }
    }
    return QDate();
}

} // namespace

TkvDateEditProperties::TkvDateEditProperties(QObject* AParent) : TkvCustomEditProperties(AParent) {
    TkvEditButton* button = Buttons().Add(TkvEditButton::bkGlyph);
    button->Width = GlyphButtonWidth;
}

QImage TkvDateEditProperties::GetGlyph() {
    // A null image marks the glyph as not drawn yet; later calls return the kept one.
    if (m_glyph.isNull()) {
        m_glyph = QImage(16, 16, QImage::Format_ARGB32);
        m_glyph.fill(Qt::transparent);
        QPainter p(&m_glyph);
        p.setPen(QColor(0x40, 0x40, 0x40));
        p.setBrush(Qt::white);
        p.drawRect(1, 2, 13, 12);
        p.fillRect(2, 3, 12, 3, QColor(0xC0, 0x30, 0x30));
        for (int row = 0; row < 3; ++row)
            for (int col = 0; col < 4; ++col)
                p.fillRect(3 + col * 3, 7 + row * 2, 2, 1, QColor(0x40, 0x40, 0x40));
    }
    return m_glyph;
}

void TkvDateEditProperties::Assign(const TkvCustomEditProperties& ASource) {
    TkvCustomEditProperties::Assign(ASource);
    // A glyph the source has already drawn is taken over; otherwise this object keeps its own or
    // draws one on first request.
    if (auto* source = qobject_cast<const TkvDateEditProperties*>(&ASource))
        if (!source->m_glyph.isNull()) m_glyph = source->m_glyph;
}

QString TkvDateEditProperties::DisplayText(const QVariant& AValue, bool AFocused) const {
    if (VarIsClear(AValue) || (AValue.typeId() == QMetaType::QString && AValue.toString().isEmpty()))
        return QString();
    bool ok = false;
    const QDateTime dt = ToDateTime(AValue, ok);
    // A value that cannot be read as a date is shown as it is, so the user still sees what is
    // stored.
    if (!ok) return AValue.toString();
    const QLocale locale;
    // DisplayFormat applies out of focus only, so the text being edited does not depend on a free
    // pattern that ValueFromText does not know.
    if (!DisplayFormat.isEmpty() && !AFocused) return locale.toString(dt, DisplayFormat);
    if (ShowTime || Kind == dkDateTime)
        return locale.toString(dt.date(), ShortDatePattern()) + u' ' +
               locale.toString(dt.time(), QLocale::ShortFormat);
    return locale.toString(dt.date(), ShortDatePattern());
}

bool TkvDateEditProperties::ValueFromText(const QString& AText, QVariant& AValue, QString& AError) const {
    if (AText.trimmed().isEmpty()) {
        AValue = Null();
        return true;
    }
    // Any of these settings lets a time be typed. A text holding just a date is then accepted as
    // that day at 00:00.
    if (SaveTime || ShowTime || Kind == dkDateTime) {
        QDateTime dt = QLocale().toDateTime(AText.trimmed(), QLocale::ShortFormat);
        if (!dt.isValid()) {
            const QDate date = ParseDate(AText);
            if (date.isValid()) dt = QDateTime(date, QTime(0, 0));
        }
        if (dt.isValid()) {
            // Without SaveTime the time is read but dropped: 14:30 typed behind the date still
            // stores a plain QDate.
            AValue = SaveTime ? QVariant(dt) : QVariant(dt.date());
            return true;
        }
    } else {
        const QDate date = ParseDate(AText);
        if (date.isValid()) {
            AValue = date;
            return true;
        }
    }
    AError = tr("'%1' is not a valid date").arg(AText);
    return false;
}

TkvCustomDateEdit::TkvCustomDateEdit(QWidget* AParent) : TkvCustomEdit(new TkvDateEditProperties, AParent) {
    SetInner(new QLineEdit(this));
}

QLineEdit* TkvCustomDateEdit::LineEdit() const {
    return static_cast<QLineEdit*>(Inner());
}

void TkvCustomDateEdit::DropDown() {
    if (!CanModify()) return;
    // The pop-up and its calendar are built on first use and reused, so the signal is connected
    // once.
    if (!m_popup) {
        m_popup = new TkvDropDown(this);
        m_calendar = new QCalendarWidget(m_popup);
        m_popup->SetContent(m_calendar);
        connect(m_calendar, &QCalendarWidget::activated, this, [this](QDate ADate) {
            m_popup->hide();
            // UserSetValue also refreshes the text, which PostEditValue reads back when it
            // validates. If ImmediatePost has already stored the value, the second post finds
            // nothing modified and returns.
            UserSetValue(ADate);
            if (IsBound()) PostEditValue();
        });
    }
    bool ok = false;
    const QDateTime current = ToDateTime(m_value, ok);
    // A null or unreadable value opens the calendar on today.
    m_calendar->setSelectedDate(ok && current.isValid() ? current.date() : QDate::currentDate());
    m_popup->Popup(m_calendar->sizeHint() + QSize(2, 2));
    m_calendar->setFocus();
}

void TkvCustomDateEdit::ButtonClicked(int AIndex) {
    // Index 0 is the glyph button added by the properties' constructor. It opens the calendar
    // without firing OnButtonClick; buttons added after it reach the handlers.
    if (AIndex == 0)
        DropDown();
    else
        FireButtonClick(AIndex);
}

bool TkvCustomDateEdit::InnerKeyPress(QKeyEvent* AEvent) {
    if (AEvent->key() == Qt::Key_Down && (AEvent->modifiers() & Qt::AltModifier)) {
        DropDown();
        return true;
    }
    return TkvCustomEdit::InnerKeyPress(AEvent);
}

// ---------------------------------------------------------------------------------------------

QString TkvTimeEditProperties::TimePattern() const {
    QString pattern;
    switch (TimeFormat) {
    case tfHourMinSec:
        pattern = QStringLiteral("hh:mm:ss");
        break;
    case tfHourMin:
        pattern = QStringLiteral("hh:mm");
        break;
    default:
        pattern = QStringLiteral("hh");
    }
    // AP also switches Qt's hour field to the 12-hour clock: 14:05 reads 02:05 PM with tfHourMin.
    if (!Use24HourFormat) pattern += QStringLiteral(" AP");
    return pattern;
}

QString TkvTimeEditProperties::DisplayText(const QVariant& AValue, bool AFocused) const {
    const QLocale locale;
    const QString pattern = TimePattern();
    // Must come before the conversion, or an empty value would fall into the current-time case
    // below. In focus it gives a zero time to type over, such as 00:00.
    if (VarIsClear(AValue)) return AFocused ? locale.toString(QTime(0, 0), pattern).trimmed() : QString();
    bool ok = false;
    QDateTime dt = ToDateTime(AValue, ok);
    if (!ok || !dt.isValid())
        dt = QDateTime::currentDateTime(); // a text that does not convert shows the current time
    QString text;
    if (AFocused) {
        text = locale.toString(dt.time(), pattern);
    } else {
        // ToDateTime gives a bare time this day, so it has to be left out even when ShowDate is
        // set.
        const bool hasDate = dt.date() != QDate(1899, 12, 30);
        const bool isZero = !hasDate && dt.time() == QTime(0, 0);
        if (!isZero && ShowDate && hasDate)
            text =
                locale.toString(dt.date(), ShortDatePattern()) + u' ' + locale.toString(dt.time(), pattern);
        else if (!UseTimeFormatWhenUnfocused)
            text = locale.toString(dt.time(), QLocale::LongFormat);
        else
            text = locale.toString(dt.time(), pattern);
    }
    while (text.endsWith(u' '))
        text.chop(1);
    return text;
}

bool TkvTimeEditProperties::ValueFromText(const QString& AText, QVariant& AValue, QString& AError) const {
    const QString text = AText.trimmed();
    if (text.isEmpty()) {
        AValue = Null();
        return true;
    }
    const QLocale locale;
    // The editor's own pattern goes first, then looser ones. With hh:mm as the pattern, 14:30:15
    // fails there and fits h:mm:ss, so the seconds are stored although the display shows 14:30.
    for (const QString& format : {TimePattern(), QStringLiteral("h:mm:ss"), QStringLiteral("h:mm"),
                                  QStringLiteral("h"), QStringLiteral("h:mm AP"), QStringLiteral("hmm")}) {
        const QTime time = locale.toTime(text, format);
        if (time.isValid()) {
            AValue = time;
            return true;
        }
    }
    AError = tr("Could not convert to time");
    return false;
}

TkvTimeEdit::TkvTimeEdit(QWidget* AParent) : TkvCustomEdit(new TkvTimeEditProperties, AParent) {
    SetInner(new QLineEdit(this));
}

bool TkvTimeEdit::InnerKeyPress(QKeyEvent* AEvent) {
    // The zero time shown for no value is replaced by the first character typed.
    const QString text = AEvent->text();
    // The first accepted character marks the editor modified through textEdited, so later keys add
    // to the text instead of replacing it.
    if (!IsModified() && VarIsClear(m_value) && text.size() == 1 && text[0].isPrint())
        if (auto* line = qobject_cast<QLineEdit*>(Inner())) line->selectAll();
    return TkvCustomEdit::InnerKeyPress(AEvent);
}

} // namespace kv
