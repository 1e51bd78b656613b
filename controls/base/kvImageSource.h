#pragma once
// A list of pictures addressed by index, as editors and views take them (an image combo's
// Images). The main window's image list answers it too; TkvIconList is a plain one for forms.
#include <QIcon>
#include <QList>
#include <QObject>

namespace kv {

class IkvImageSource {
public:
    virtual ~IkvImageSource() = default;
    virtual int ImageCount() const = 0;
    // A null icon for an index out of range.
    virtual QIcon ImageAt(int AIndex) const = 0;
};

// AObject's pictures, or nullptr when it holds none.
inline const IkvImageSource* ImageSourceOf(const QObject* AObject) {
    return dynamic_cast<const IkvImageSource*>(AObject);
}

class TkvIconList : public QObject, public IkvImageSource {
    Q_OBJECT
public:
    explicit TkvIconList(QObject* AParent = nullptr) : QObject(AParent) {}
    int Add(const QIcon& AIcon) {
        m_icons.append(AIcon);
        return int(m_icons.size()) - 1;
    }
    int ImageCount() const override { return int(m_icons.size()); }
    QIcon ImageAt(int AIndex) const override { return m_icons.value(AIndex); }

private:
    QList<QIcon> m_icons;
};

} // namespace kv
