#pragma once
// The group box: a caption on a silver frame, the caption's background and alignment settable.
#include <QColor>
#include <QWidget>

namespace kv {

class TkvGroupBox : public QWidget {
    Q_OBJECT
    Q_PROPERTY(QString Caption READ Caption WRITE SetCaption)
    Q_PROPERTY(QColor CaptionBkColor READ CaptionBkColor WRITE SetCaptionBkColor)
    Q_PROPERTY(Qt::Alignment CaptionAlignment MEMBER CaptionAlignment)

public:
    explicit TkvGroupBox(QWidget* AParent = nullptr);
    QString Caption() const { return m_caption; }
    void SetCaption(const QString& ACaption);
    QColor CaptionBkColor() const { return m_captionBk; }
    void SetCaptionBkColor(const QColor& AColor);
    Qt::Alignment CaptionAlignment = Qt::AlignLeft;

protected:
    void paintEvent(QPaintEvent* AEvent) override;

private:
    QString m_caption;
    QColor m_captionBk;
};

} // namespace kv
