// The status handler: one window for the program, held by the handles that opened it.
#include "core/ui/kvInProg.h"

#include "core/ui/kvInProgForm.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QPointer>
#include <QProgressBar>
#include <QThread>

namespace kv {

namespace {

constexpr int MaxTextLength = 255;

// Milliseconds of a monotonic clock, wrapping like the system tick count.
quint32 TickCount() {
    QElapsedTimer timer;
    timer.start();
    return quint32(timer.msecsSinceReference());
}

void ProcessMessages() {
    QCoreApplication::processEvents();
}

class TWinHandler {
public:
    TInProgFrm* Form() const { return m_form; }
    quint64 Generation() const { return m_generation; }

    TInProgFrm* CreateForm(quint8 AKind) {
        ++m_generation;
        m_holders = 0;
        m_form = new TInProgFrm(AKind, [this](TInProgFrm* f) { FormDestroyed(f); });
        return m_form;
    }
    void FormDestroyed(TInProgFrm* AForm) {
        if (m_form == AForm) {
            m_form = nullptr;
            m_holders = 0;
        }
    }
    void AddHolder() { ++m_holders; }
    // True when the last holder went.
    bool RemoveHolder() { return --m_holders <= 0; }

    quint32 MinShowTime = 0;
    quint32 LastChange = 0;

private:
    QPointer<TInProgFrm> m_form;
    quint64 m_generation = 0;
    int m_holders = 0;
};

TWinHandler& Handler() {
    static TWinHandler handler;
    return handler;
}

// One caller's handle on the window. Every operation acts only on a window of the
// handle's kind.
class TWinHandle final : public IkvProgressWin, public IkvMessageWin {
public:
    explicit TWinHandle(quint8 AKind) : m_kind(AKind) {}
    ~TWinHandle() override { Close(); }

    void Open(const QString& AText, quint32 AMinShowTime) override {
        TWinHandler& h = Handler();
        h.MinShowTime = AMinShowTime;
        if (TInProgFrm* form = h.Form()) {
            if (form->Kind() != m_kind) return;
            Hold();
            SetText(AText);
            return;
        }
        TInProgFrm* form = h.CreateForm(m_kind);
        Hold();
        form->SetFormText(AText.left(MaxTextLength));
        form->show();
        form->raise();
        form->activateWindow();
        ProcessMessages();
    }

    void SetText(const QString& AText) override {
        TWinHandler& h = Handler();
        if (!OwnKindOpen()) return;
        // Elapsed time since the last change, so that the tick count's wrap cannot
        // turn the wait into weeks.
        while (quint32(TickCount() - h.LastChange) < h.MinShowTime) {
            ProcessMessages();
            QThread::msleep(1);
        }
        if (!OwnKindOpen()) return; // closed while waiting
        h.Form()->SetFormText(AText.left(MaxTextLength));
        h.LastChange = TickCount();
        ProcessMessages();
    }

    void Close() override {
        if (!Release()) return;
        delete Handler().Form();
        ProcessMessages();
    }

    void Hide() override {
        if (!OwnKindOpen()) return;
        Handler().Form()->hide();
        ProcessMessages();
    }

    void Show() override {
        if (!OwnKindOpen()) return;
        Handler().Form()->show();
        ProcessMessages();
    }

    void SetRange(int AMax, int AStep) override {
        QProgressBar* bar = Bar();
        if (!bar) return;
        // The step serves only a step-it operation, which callers do not have.
        bar->setRange(0, AMax);
        ProcessMessages();
    }

    void SetPosition(int APosition) override {
        QProgressBar* bar = Bar();
        if (!bar) return;
        bar->setValue(qBound(bar->minimum(), APosition, bar->maximum()));
        ProcessMessages();
    }

    void StepBy(int ADelta) override {
        QProgressBar* bar = Bar();
        if (!bar) return;
        bar->setValue(qBound(bar->minimum(), bar->value() + ADelta, bar->maximum()));
        ProcessMessages();
    }

private:
    bool OwnKindOpen() const { return Handler().Form() && Handler().Form()->Kind() == m_kind; }
    QProgressBar* Bar() const { return OwnKindOpen() ? Handler().Form()->ProgressBar() : nullptr; }

    // The notice is closed by its OK button, so nobody holds it.
    void Hold() {
        TWinHandler& h = Handler();
        if (m_kind == kvMessageKind || m_held == h.Generation()) return;
        m_held = h.Generation();
        h.AddHolder();
    }
    // Drops this handle's hold; True when it was the last hold on the open window.
    bool Release() {
        TWinHandler& h = Handler();
        const bool held = m_held != 0 && m_held == h.Generation() && h.Form();
        m_held = 0;
        return held && h.RemoveHolder();
    }

    quint8 m_kind;
    quint64 m_held = 0; // generation of the window this handle holds, 0 for none
};

} // namespace

std::shared_ptr<IkvStatusWin> GetStatusWin() {
    return std::make_shared<TWinHandle>(kvStatusKind);
}
std::shared_ptr<IkvMessageWin> GetMessageWin() {
    return std::make_shared<TWinHandle>(kvMessageKind);
}
std::shared_ptr<IkvProgressWin> GetProgressWin() {
    return std::make_shared<TWinHandle>(kvProgressKind);
}

TInProgFrm* OpenStatusForm() {
    return Handler().Form();
}

} // namespace kv
