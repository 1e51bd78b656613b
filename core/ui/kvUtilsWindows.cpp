// Dialog and window routines.
#include "core/ui/kvUtilsWindows.h"

#include <QAction>
#include <QApplication>
#include <QFileDialog>
#include <QMenu>
#include <QVBoxLayout>
#include <QWidget>

namespace kv {

namespace {

// "Text files|*.txt;*.log|All files|*.*" → "Text files (*.txt *.log);;All files (*)".
QString dialogFilter(const QString& filter) {
    const QStringList parts = filter.split(QLatin1Char('|'));
    QStringList entries;
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        QStringList masks = parts.at(i + 1).split(QLatin1Char(';'), Qt::SkipEmptyParts);
        for (QString& m : masks) {
            m = m.trimmed();
            if (m == QLatin1String("*.*")) m = QStringLiteral("*");
        }
        entries << QStringLiteral("%1 (%2)").arg(parts.at(i), masks.join(QLatin1Char(' ')));
    }
    return entries.join(QLatin1String(";;"));
}

} // namespace

bool PromptFileName(QString& fileName, bool save, const QString& filter, const QString& title,
                    const QString& initialDir) {
    fileName.clear();
    QFileDialog dialog(QApplication::activeWindow());
    dialog.setAcceptMode(save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    dialog.setFileMode(save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
    if (!filter.isEmpty()) dialog.setNameFilter(dialogFilter(filter));
    if (!title.isEmpty()) dialog.setWindowTitle(title);
    if (!initialDir.isEmpty()) dialog.setDirectory(initialDir);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return false;
    fileName = dialog.selectedFiles().constFirst();
    return true;
}

void DockIntoTabSheet(QWidget* control, QWidget* sheet) {
    if (!control || !sheet) return;
    QLayout* layout = sheet->layout();
    if (!layout) {
        layout = new QVBoxLayout(sheet);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(0);
    }
    control->setParent(sheet);
    control->setGeometry(0, 0, sheet->width(), sheet->height());
    layout->addWidget(control);
    control->show();
}

void InsertSysMenuItem(QMenu* menu, int position, int id, const QString& caption) {
    if (!menu) return;
    const QList<QAction*> actions = menu->actions();
    const int at = EnsureInRange(position, 0, int(actions.size()));
    QAction* action = new QAction(caption == QLatin1String("-") ? QString() : caption, menu);
    action->setSeparator(caption == QLatin1String("-"));
    action->setData(id);
    menu->insertAction(at < actions.size() ? actions.at(at) : nullptr, action);
}

void TrySetFocus(QWidget* control) {
    if (control && control->isEnabled() && control->isVisible() && control->focusPolicy() != Qt::NoFocus &&
        !control->hasFocus())
        control->setFocus();
}

bool PointInRect(const QPoint& point, const QRect& rect) {
    return point.x() >= rect.left() && point.x() <= rect.left() + rect.width() && point.y() >= rect.top() &&
           point.y() <= rect.top() + rect.height();
}

} // namespace kv
