// The status, notice and progress window.
#include "core/ui/kvInProgForm.h"

#include "core/interfaces/kvFormInterfaces.h"
#include "core/ui/kvButtons.h"
#include "core/ui/kvFonts.h"
#include "core/ui/kvInProg.h"

#include <QApplication>
#include <QLabel>
#include <QPainter>
#include <QProgressBar>
#include <QScreen>

namespace kv {

namespace {
// Builds the frameless window for one of three kinds, disables the other windows while it exists
// and undoes that in its destructor. The constructor creates the child widgets and then does the
// disabling. SetFormText later fits the status and notice kinds to their text, and the size change
// makes resizeEvent centre the window; the progress kind keeps the fixed size from the
// constructor. m_disabled links both ends: just the windows this instance switched off are
// switched on again.
constexpr int LabelLeft = 35;
constexpr int LabelTop = 30;

// The class name without namespaces.
QString ShortClassName(const QObject* AObject) {
    // For "kv::TInProgFrm" the last colon is at index 3, so the text from index 4 on,
    // "TInProgFrm", is returned. A name without a colon is returned whole.
    const QString name = QLatin1String(AObject->metaObject()->className());
    const int colon = name.lastIndexOf(QLatin1Char(':'));
    return colon < 0 ? name : name.mid(colon + 1);
}

// Popups, tooltips and splash screens have other window types, so DisableOtherWindows passes them
// over.
bool IsFormWindow(const QWidget* AWidget) {
    switch (AWidget->windowType()) {
    case Qt::Window:
    case Qt::Dialog:
    case Qt::Tool:
        return true;
    default:
        return false;
    }
}
} // namespace

const QStringList& TInProgFrm::KeptEnabledClasses() {
    static const QStringList names{QStringLiteral("TfrmFilterParams"), QStringLiteral("TfrmHelperHost"),
                                   QStringLiteral("TcxComboBoxPopupWindow"),
                                   QStringLiteral("TcxDateEditPopupWindow"),
                                   QStringLiteral("TcxBlobEditPopupWindow")};
    return names;
}

TInProgFrm::TInProgFrm(quint8 AKind, std::function<void(TInProgFrm*)> AOnDestroyed)
    : QWidget(nullptr, Qt::Window | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint), m_kind(AKind),
      m_onDestroyed(std::move(AOnDestroyed)) {
    // Taken before the other windows are disabled and this one is shown, as either can change the
    // active window. The QPointer turns null if that window is deleted in the meantime.
    m_activeForm = QApplication::activeWindow();
    setAttribute(Qt::WA_DeleteOnClose);
    setObjectName(QStringLiteral("InProgFrm"));
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, Qt::white);
    setPalette(palette);
    setAutoFillBackground(true);
    setFont(FrameworkFont(11));

    m_label = new QLabel(this);
    m_label->setObjectName(QStringLiteral("Label"));
    m_label->setFont(FrameworkFont(11, true));
    m_label->setTextFormat(Qt::PlainText);
    m_label->move(LabelLeft, LabelTop);

    if (m_kind == kvMessageKind) {
        m_button = new TkvButton(this);
        m_button->setObjectName(QStringLiteral("OK"));
        m_button->setFont(FrameworkFont(11));
        m_button->resize(70, 25);
        m_button->setText(QStringLiteral("OK"));
        m_button->SetDefaultColor(QColor(0xFF, 0xFF, 0xFF));
        m_button->setDefault(true);
        // Closing also deletes the window with its button, so the close is queued and runs from
        // the event loop once the click handling has returned.
        connect(m_button, &QPushButton::clicked, this,
                [this] { QMetaObject::invokeMethod(this, &QWidget::close, Qt::QueuedConnection); });
    } else if (m_kind == kvProgressKind) {
        setFixedSize(269, 101);
        m_label->setGeometry(29, 31, 210, m_label->fontMetrics().height());
        m_label->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
        m_progress = new QProgressBar(this);
        m_progress->setObjectName(QStringLiteral("ProgressBar"));
        m_progress->setTextVisible(false);
        m_progress->setGeometry(29, 53, 210, 17);
        m_progress->setRange(0, 100);
        m_progress->setValue(0);
    }
    DisableOtherWindows();
}

TInProgFrm::~TInProgFrm() {
    // Enabling comes before the activation at the end, because a disabled window cannot take the
    // input.
    for (const QPointer<QWidget>& w : std::as_const(m_disabled))
        if (w) w->setEnabled(true);
    m_disabled.clear();
    // The callback gets a window that is already being destroyed: it may compare the pointer and
    // forget it, but must not keep it.
    if (m_onDestroyed) m_onDestroyed(this);
    if (m_activeForm) m_activeForm->activateWindow();
}

void TInProgFrm::DisableOtherWindows() {
    auto disable = [this](QWidget* w) {
        m_disabled.append(w);
        w->setEnabled(false);
    };
    const QWidgetList windows = QApplication::topLevelWidgets();
    for (QWidget* w : windows) {
        // A window that is already disabled is left out of m_disabled; otherwise the destructor
        // would enable a window that someone else had switched off.
        if (w == this || w->parentWidget() || !IsFormWindow(w) || !w->isEnabled()) continue;
        if (KeptEnabledClasses().contains(ShortClassName(w))) continue;
        disable(w);
    }
    // If the loop has already disabled the main form, the isEnabled test fails and it is not
    // listed twice. This step catches a main form that the loop passed over, for example because
    // it has a parent.
    if (auto* main = qobject_cast<QWidget*>(GetMainForm()); main && main->isEnabled()) disable(main);
}

QList<QWidget*> TInProgFrm::DisabledWindows() const {
    QList<QWidget*> list;
    for (const QPointer<QWidget>& w : m_disabled)
        if (w) list.append(w);
    return list;
}

QString TInProgFrm::FormText() const {
    return m_label->text();
}

void TInProgFrm::SetFormText(const QString& AText) {
    m_label->setText(AText);
    if (m_kind == kvProgressKind) return;
    m_label->adjustSize();
    // A label of 200 by 20 gives a status window of 270 by 80. With the 70 by 25 button the height
    // is 20 + 60 + 25 + 20 = 125 and the button sits at (100, 90), which leaves 10 pixels below
    // it.
    const int width = m_label->width() + 2 * LabelLeft;
    if (m_button) {
        const int height = m_label->height() + 2 * LabelTop + m_button->height() + 20;
        setFixedSize(width, height);
        m_button->move(width / 2 - m_button->width() / 2, m_label->height() + 2 * LabelTop + 10);
    } else {
        setFixedSize(width, m_label->height() + 2 * LabelTop);
    }
}

void TInProgFrm::resizeEvent(QResizeEvent* AEvent) {
    QWidget::resizeEvent(AEvent);
    if (QScreen* s = screen() ? screen() : QGuiApplication::primaryScreen()) {
        // Uses the whole screen, not just the area free of taskbars: on 1920 by 1080 a window of
        // 270 by 80 goes to (825, 500).
        const QRect area = s->geometry();
        move(area.left() + area.width() / 2 - width() / 2, area.top() + area.height() / 2 - height() / 2);
    }
}

void TInProgFrm::paintEvent(QPaintEvent* AEvent) {
    QWidget::paintEvent(AEvent);
    // The dialog border of a window without a caption bar.
    QPainter painter(this);
    painter.setPen(QColor(TkvButton::FrameColor));
    // A one-pixel pen draws the right and bottom lines one pixel beyond the rectangle's size, so
    // without the -1 they would fall outside the window.
    painter.drawRect(rect().adjusted(0, 0, -1, -1));
}

} // namespace kv
