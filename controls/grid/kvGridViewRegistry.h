#pragma once
// Registered view kinds: stored layouts and forms name a view kind ("DB Table") or a class
// ("TkvGridDBTableView") and get the framework's class. The unbound chart view is a registered
// name without a class: asking for it gives nullptr.
#include <functional>
#include <QString>
#include <QStringList>

class QWidget;

namespace kv {

class TkvCustomGridTableView;

struct TkvGridViewKind {
    QString DisplayName;                                             // "DB Table"
    QString ClassName;                                               // "TkvGridDBTableView"
    std::function<TkvCustomGridTableView*(QWidget* AParent)> Create; // empty: not available yet
};

// The kinds in registration order.
const QList<TkvGridViewKind>& RegisteredGridViews();
// By display name or class name, without regard to case; nullptr when unknown or not available.
TkvCustomGridTableView* CreateGridView(const QString& AKind, QWidget* AParent = nullptr);

} // namespace kv
