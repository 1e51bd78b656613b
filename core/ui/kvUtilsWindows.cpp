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
QString dialogFilter(const QString& AFilter) {
    const QStringList parts = AFilter.split(QLatin1Char('|'));
    QStringList entries;
    // Parts are read in pairs of label and masks. A last label without masks is dropped: "A|*.a|B"
    // gives one entry.
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        QStringList masks = parts.at(i + 1).split(QLatin1Char(';'), Qt::SkipEmptyParts);
        for (QString& m : masks) {
            m = m.trimmed();
            // As a wildcard, "*.*" asks for a dot in the name and would hide a file such as
            // README.
            if (m == QLatin1String("*.*")) m = QStringLiteral("*");
        }
        entries << QStringLiteral("%1 (%2)").arg(parts.at(i), masks.join(QLatin1Char(' ')));
    }
    return entries.join(QLatin1String(";;"));
}

} // namespace

bool PromptFileName(QString& AFileName, bool ASave, const QString& AFilter, const QString& ATitle,
                    const QString& AInitialDir) {
    // Cleared first, so the name is empty after a cancel, and a name passed in is not offered as a
    // suggestion.
    AFileName.clear();
    QFileDialog dialog(QApplication::activeWindow());
    dialog.setAcceptMode(ASave ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    dialog.setFileMode(ASave ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
    // Filter, title and folder are set when given; otherwise the dialog keeps its own defaults.
    if (!AFilter.isEmpty()) dialog.setNameFilter(dialogFilter(AFilter));
    if (!ATitle.isEmpty()) dialog.setWindowTitle(ATitle);
    if (!AInitialDir.isEmpty()) dialog.setDirectory(AInitialDir);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return false;
    AFileName = dialog.selectedFiles().constFirst();
    return true;
}

void DockIntoTabSheet(QWidget* AControl, QWidget* ASheet) {
    if (!AControl || !ASheet) return;
    QLayout* layout = ASheet->layout();
    // The first docking creates a layout without margins, so the control reaches the edges of the
    // page; later calls reuse it.
    if (!layout) {
        layout = new QVBoxLayout(ASheet);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(0);
    }
    // Changing the parent hides a widget, hence the show at the end. The geometry gives the
    // control the full page size before the layout has run.
    AControl->setParent(ASheet);
    AControl->setGeometry(0, 0, ASheet->width(), ASheet->height());
    layout->addWidget(AControl);
    AControl->show();
}

void InsertSysMenuItem(QMenu* AMenu, int APosition, int AId, const QString& ACaption) {
    if (!AMenu) return;
    const QList<QAction*> actions = AMenu->actions();
    // With three actions, position 9 becomes 3, where no action follows; the null passed below
    // then makes insertAction append. Position -1 becomes 0, the top of the menu.
    const int at = EnsureInRange(APosition, 0, int(actions.size()));
    QAction* action = new QAction(ACaption == QLatin1String("-") ? QString() : ACaption, AMenu);
    action->setSeparator(ACaption == QLatin1String("-"));
    action->setData(AId);
    AMenu->insertAction(at < actions.size() ? actions.at(at) : nullptr, action);
}

void TrySetFocus(QWidget* AControl) {
    if (AControl && AControl->isEnabled() && AControl->isVisible() &&
        AControl->focusPolicy() != Qt::NoFocus && !AControl->hasFocus())
        AControl->setFocus();
}

bool PointInRect(const QPoint& APoint, const QRect& ARect) {
    // One pixel wider than QRect's own test: with left 0 and width 10, x = 10 still counts, while
    // QRect::right() is 9.
    return APoint.x() >= ARect.left() && APoint.x() <= ARect.left() + ARect.width() &&
           APoint.y() >= ARect.top() && APoint.y() <= ARect.top() + ARect.height();
}

} // namespace kv
