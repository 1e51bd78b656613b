#include "forms/bases/kvAdvancedForm.h"

#include "controls/base/kvComponents.h"
#include "forms/bases/kvMdiPlacement.h"
#include "forms/bases/kvProgramIcon.h"
#include "forms/registry/kvFormRegistry.h"

#include <QCloseEvent>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QRegularExpression>
#include <QTimer>
#include <QWhatsThis>

namespace kv {

QString SettingsSectionOfName(const QString& AName) {
    QString name = AName;
    if (name.endsWith(QStringLiteral("_IF"), Qt::CaseInsensitive)) name.chop(3);
    static const QRegularExpression instanceEnding(QStringLiteral("_\\d+$"));
    name.remove(instanceEnding);
    return name;
}

QString InstanceName(const QString& AName, const QWidget* ASelf, int& ACounter, bool ANewInstance) {
    TkvFormRegistry* registry = TkvFormRegistry::Instance();
    ACounter = 0;
    if (registry && ANewInstance && PlantReusesOpenForms()) ACounter = 1;
    auto taken = [&](const QString& ACandidate) {
        if (!registry) return false;
        for (QWidget* form : registry->OpenForms())
            if (form != ASelf && form->objectName().compare(ACandidate, Qt::CaseInsensitive) == 0)
                return true;
        return false;
    };
    auto candidate = [&] {
        return ACounter == 0 ? AName : AName + QLatin1Char('_') + QString::number(ACounter);
    };
    while (taken(candidate()))
        ++ACounter;
    return candidate();
}

namespace {
// The help form lives above the bases: the registry runs what the dialogs installed.
void RunContextHelp(bool AFromKeyboard, const QPoint& AClickedAt = QPoint()) {
    if (TkvFormRegistry* registry = TkvFormRegistry::Instance())
        registry->RunContextHelp(AFromKeyboard, AClickedAt);
}
} // namespace

void ShowAsMdiChild(QWidget* AForm) {
    TkvFormRegistry* registry = TkvFormRegistry::Instance();
    if (registry) registry->BeginMainFormUpdate();
    QMdiArea* area = registry ? registry->MdiArea() : nullptr;
    if (area) {
        const QSize designed = AForm->size(); // the size the form gave itself
        QMdiSubWindow* sub = area->addSubWindow(AForm);
        sub->setAttribute(Qt::WA_DeleteOnClose);
        sub->setWindowFlags(sub->windowFlags() | Qt::WindowContextHelpButtonHint);
        sub->setWindowIcon(AForm->windowIcon());
        sub->resize(sub->sizeHint() + designed.expandedTo(AForm->sizeHint()) - AForm->sizeHint());
        sub->show(); // the form's first show reads its stored placement
        auto* form = qobject_cast<TkvAdvancedForm*>(AForm);
        PlaceNewSubWindow(area, sub, form && form->PlacementLoaded());
        area->setActiveSubWindow(sub);
    } else {
        AForm->setAttribute(Qt::WA_DeleteOnClose);
        AForm->show();
    }
    if (registry) registry->EndMainFormUpdate();
}

namespace {

const QString kLookSection = QStringLiteral("ApplicationLook");
const QString kWindowStateKey = QStringLiteral("WindowState");
constexpr int kStateNormal = 0, kStateMinimized = 1, kStateMaximized = 2;

QMdiArea* ChildArea() {
    TkvFormRegistry* registry = TkvFormRegistry::Instance();
    return registry ? registry->MdiArea() : nullptr;
}

} // namespace

TkvAdvancedForm::TkvAdvancedForm(QWidget* AParent) : QWidget(AParent) {
    SetComponentOwner(this);
    // A new child window opens as the open ones are; the first as the last one was left.
    QMdiArea* area = ChildArea();
    const QList<QMdiSubWindow*> children = area ? area->subWindowList() : QList<QMdiSubWindow*>();
    if (!children.isEmpty()) {
        QMdiSubWindow* first = area->activeSubWindow() ? area->activeSubWindow() : children.first();
        m_initialMaximized = first->isMaximized();
    } else if (HasApp() && HasTools()) {
        const QString file = App()->GetUserIniFile();
        m_initialMaximized =
            file.isEmpty() ||
            Tools()->ReadIniValue(kLookSection, kWindowStateKey, kStateMaximized, file).toInt() ==
                kStateMaximized;
    }
    setWindowIcon(ProgramIcon(false));
    setWindowFlag(Qt::WindowContextHelpButtonHint);
}

bool TkvAdvancedForm::event(QEvent* AEvent) {
    // The help button puts the program into "What's this?" mode; the request for the clicked
    // control comes up to its form, which answers it with the control help dialog (no control
    // carries a "What's this?" text of its own).
    if (AEvent->type() == QEvent::QueryWhatsThis) {
        AEvent->accept();
        return true;
    }
    // F1 asks for the help of the control that has the focus (a grid's focused column). A key
    // press (not a shortcut) so that a form docked in a container answers before the container.
    if (AEvent->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(AEvent);
        if (key->key() == Qt::Key_F1 && key->modifiers() == Qt::NoModifier) {
            AEvent->accept();
            RunContextHelp(true);
            return true;
        }
    }
    // The click that asked is answered once: "What's this?" mode ends before the help opens (it
    // would go on inside the help window), and the help is of the control at the clicked point.
    // The mode ends from the event loop: its event filter is still running here.
    if (AEvent->type() == QEvent::WhatsThis) {
        AEvent->accept();
        const QPoint clicked = static_cast<QHelpEvent*>(AEvent)->globalPos();
        QTimer::singleShot(0, this, [clicked] {
            QWhatsThis::leaveWhatsThisMode();
            RunContextHelp(false, clicked);
        });
        return true;
    }
    return QWidget::event(AEvent);
}

QString TkvAdvancedForm::GetSettingsSection() const {
    return SettingsSectionOfName(objectName());
}

QWidget* TkvAdvancedForm::FrameWindow() const {
    if (auto* sub = qobject_cast<QMdiSubWindow*>(parentWidget())) return sub;
    return const_cast<TkvAdvancedForm*>(this);
}

void TkvAdvancedForm::LoadPlacement() {
    if (!UsesPlacement() || !HasApp() || !HasTools()) return;
    const QString file = App()->GetUserIniFile();
    const QString section = GetSettingsSection();
    if (file.isEmpty() || section.isEmpty()) return;
    QWidget* frame = FrameWindow();
    const QRect g = frame->geometry();
    const int x = Tools()->ReadIniValue(section, QStringLiteral("Left"), g.x(), file).toInt();
    const int y = Tools()->ReadIniValue(section, QStringLiteral("Top"), g.y(), file).toInt();
    const int w = Tools()->ReadIniValue(section, QStringLiteral("Width"), 0, file).toInt();
    const int h = Tools()->ReadIniValue(section, QStringLiteral("Height"), 0, file).toInt();
    if (w > 0 && h > 0) {
        // The stored place is that of a normal window. A window the area maximized already (the
        // others are) takes it as the place it is restored to and goes on filling the area: a
        // maximized window given another size would stay marked maximized but cover only part.
        const bool maximized = frame->isMaximized();
        if (maximized) frame->showNormal();
        frame->setGeometry(x, y, w, h);
        if (maximized) frame->showMaximized();
        m_placementLoaded = true;
    }
    // Only the first child takes the stored state; a further one opens as the others are.
    QMdiArea* area = ChildArea();
    if (area && area->subWindowList().size() > 1) return;
    if (m_initialMaximized)
        frame->showMaximized();
    else if (frame->isMaximized() || frame->isMinimized())
        frame->showNormal();
}

void TkvAdvancedForm::SavePlacement() {
    if (!UsesPlacement() || !HasApp() || !HasTools()) return;
    const QString file = App()->GetUserIniFile();
    const QString section = GetSettingsSection();
    if (file.isEmpty() || section.isEmpty()) return;
    QWidget* frame = FrameWindow();
    int state = kStateNormal;
    if (frame->isMaximized())
        state = kStateMaximized;
    else if (frame->isMinimized())
        state = kStateMinimized;
    if (state == kStateNormal) {
        const QRect g = frame->geometry();
        Tools()->WriteIniValues(section,
                                {QStringLiteral("Top"), QStringLiteral("Left"), QStringLiteral("Height"),
                                 QStringLiteral("Width")},
                                {g.y(), g.x(), g.height(), g.width()}, file);
    }
    Tools()->WriteIniValue(kLookSection, kWindowStateKey, state, file);
}

void TkvAdvancedForm::Notify(const QString& AEvent, QObject*) {
    emit notified(AEvent);
}

void TkvAdvancedForm::showEvent(QShowEvent* AEvent) {
    QWidget::showEvent(AEvent);
    if (!m_firstShowPending) return;
    m_firstShowPending = false;
    LoadPlacement();
    QTimer::singleShot(0, this, [this] {
        if (TkvFormRegistry* registry = TkvFormRegistry::Instance()) registry->ExtendWindowMenu(this);
        AfterFirstShow();
    });
}

void TkvAdvancedForm::closeEvent(QCloseEvent* AEvent) {
    if (!CloseQuery()) {
        AEvent->ignore();
        return;
    }
    SavePlacement();
    AEvent->accept();
    if (TkvFormRegistry* registry = TkvFormRegistry::Instance()) registry->FormClosing(this);
}

} // namespace kv
