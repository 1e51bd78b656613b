#pragma once
// Actions of a form's own action list: they refuse to run while their list is locked (the form
// tool bar locks the lists of the forms that are not active) or while they are hidden. Shortcuts
// go through Execute; widgets that run such an action should call Execute too.
#include <QAction>
#include <QObject>
#include <QPointer>

namespace kv {

// The action list: the parent of its actions.
class TkvChildActionList : public QObject {
public:
    explicit TkvChildActionList(QObject* AOwner = nullptr) : QObject(AOwner) {}

    bool Locked = false;
    // The PNG image list of the actions (the shell's image list object), not owned.
    QObject* GetImages() const { return m_images; }
    void SetImages(QObject* Value) { m_images = Value; }

private:
    QPointer<QObject> m_images;
};

class TkvChildAction : public QAction {
public:
    // AList becomes the action's parent.
    explicit TkvChildAction(TkvChildActionList* AList);
    TkvChildAction(const QString& AText, TkvChildActionList* AList);

    // The action's list, when its parent is one.
    TkvChildActionList* ActionList() const;
    // False, without running, when the list is locked or the action is hidden; otherwise the
    // action is triggered and the result is True.
    bool Execute();

protected:
    bool event(QEvent* AEvent) override;
};

} // namespace kv
