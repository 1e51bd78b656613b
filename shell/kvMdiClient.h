#pragma once
// The main window's MDI area: an empty area shows the program's watermark in its centre.
#include <QMdiArea>
#include <QPixmap>

namespace kv {

class TkvMdiClient : public QMdiArea {
    Q_OBJECT
public:
    explicit TkvMdiClient(QWidget* AParent = nullptr);
    const QPixmap& Watermark() const { return m_watermark; }
    void SetWatermark(const QPixmap& APicture);

protected:
    void paintEvent(QPaintEvent* AEvent) override;

private:
    QPixmap m_watermark;
};

} // namespace kv
