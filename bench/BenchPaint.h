#pragma once
// Real paints for the benchmarks that time a view to its first painted page. A widget shown
// but never given to the event loop is not painted at all (repaint() on a window the platform
// has not exposed yet paints nothing), so a benchmark counts the paint events its view gets and
// runs the event loop until the next one came; none within the time limit ends the program
// with an error rather than printing a time for work never done.
#include <cstdio>
#include <cstdlib>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QWidget>

namespace bench {

class PaintCounter : public QObject {
public:
    explicit PaintCounter(QWidget* widget) : m_widget(widget) { widget->installEventFilter(this); }
    ~PaintCounter() override {
        if (m_widget) m_widget->removeEventFilter(this);
    }
    int count() const { return m_count; }

    // Runs the event loop until `widget` got a paint event after the `before`-th one. Exits the
    // program with `what` named when none came within `limitMs`.
    void waitForPaintAfter(int before, const char* what, int limitMs = 10000) {
        QElapsedTimer t;
        t.start();
        while (m_count <= before && t.elapsed() < limitMs)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        if (m_count <= before) {
            std::fprintf(stderr, "FAILED: %s: no paint event came within %d ms\n", what, limitMs);
            std::fflush(stdout);
            std::exit(1);
        }
    }
    // Asks for a paint of the widget and waits for it.
    void paintNow(const char* what) {
        const int before = m_count;
        m_widget->update();
        waitForPaintAfter(before, what);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == m_widget && event->type() == QEvent::Paint) ++m_count;
        return false;
    }

private:
    QWidget* m_widget;
    int m_count = 0;
};

} // namespace bench
