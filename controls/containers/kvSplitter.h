#pragma once
// The splitter with a resize veto: before the first pane takes a new size, OnCanResize may
// correct the size or refuse the move; MinSize is the least size the first pane keeps.
#include <functional>
#include <QSplitter>

namespace kv {

class TkvSplitter : public QSplitter {
    Q_OBJECT
    Q_PROPERTY(int MinSize MEMBER MinSize)

public:
    explicit TkvSplitter(Qt::Orientation AOrientation, QWidget* AParent = nullptr);
    int MinSize = 30;
    // ANewSize: the first pane's size the user drags to (correctable); clear AAccept to refuse.
    std::function<void(TkvSplitter* ASender, int& ANewSize, bool& AAccept)> OnCanResize;
    // Moves the handle after the first pane as a drag does; false when refused.
    bool RequestSize(int ANewSize);

signals:
    void Moved(int ASize);

protected:
    QSplitterHandle* createHandle() override;
};

} // namespace kv
