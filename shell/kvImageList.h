#pragma once
// The image list of the main window: the built-in pictures (their order is what other parts of
// the program rely on: the index is how they ask for a picture), followed by the pictures of the
// actions appended while the actions load.
#include "controls/base/kvImageSource.h"

#include <QIcon>
#include <QList>
#include <QObject>
#include <QStringList>

namespace kv {

class TkvImageList : public QObject, public IkvImageSource {
public:
    static constexpr int BuiltInCount = 103;

    explicit TkvImageList(QObject* AParent = nullptr);

    // The names of the built-in pictures, by index.
    static const QStringList& BuiltInNames();
    // The freedesktop name a built-in picture is taken from the desktop's icon theme by; empty
    // for the pictures that are always our own.
    static QString ThemeName(int AIndex);
    // Our own drawing of a built-in picture (a resource path): the picture itself, or the
    // fallback of a theme picture where the desktop has no theme or no icon of that name.
    static QString OwnPictureFile(int AIndex);

    int Count() const { return int(m_icons.size()); }
    QIcon Icon(int AIndex) const { return m_icons.value(AIndex); }
    // IkvImageSource: image combos show the action pictures by index.
    int ImageCount() const override { return Count(); }
    QIcon ImageAt(int AIndex) const override { return Icon(AIndex); }
    // Appends a PNG (or any image Qt reads); -1 when the bytes hold no picture.
    int AddImage(const QByteArray& AData);
    int Add(const QIcon& AIcon);

private:
    QList<QIcon> m_icons;
};

} // namespace kv
