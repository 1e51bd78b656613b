/*
 * Collects page factories in a static list and builds a dialog from them, one tree entry and one
 * stacked page for each. A change signal from a page or a general check box ends in ConfigChanged,
 * which enables Apply; that button's enabled state is the dialog's only record of unsaved changes.
 * ApplyChanges runs the opener's callback, then each page's SaveConfig, then writes the PDF
 * parameter, and disables the button only if nothing threw. Accept and reject both decide by that
 * state. Pages must be registered before the dialog is constructed, as the list is read only then.
 */
#include "forms/settings/kvConfigDialog.h"

#include "core/interfaces/kvAppInterfaces.h"
#include "core/interfaces/kvDataInterfaces.h"
#include "core/services/kvDatedParams.h"
#include "core/services/kvPrompter.h"
#include "core/util/kvFormat.h"
#include "core/util/kvWaitCursor.h"

#include <QApplication>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QStackedWidget>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace kv {

namespace {
// A static inside the function is built on first use, so a registration made during the static
// initialisation of another source file still finds a constructed list.
QList<TfrmConfig::PageFactory>& Registry() {
    static QList<TfrmConfig::PageFactory> pages;
    return pages;
}
constexpr int kPdfDirectSendCode = 50;
} // namespace

// An empty factory is refused at registration, not when a dialog opens, where calling it would
// throw std::bad_function_call.
void TfrmConfig::RegisterConfigPage(const PageFactory& AFactory) {
    if (!AFactory) throw Exception(QStringLiteral("Invalid parameter of RegisterConfigPage!"));
    Registry() << AFactory;
}

void TfrmConfig::RegisterConfigPageClass(const QMetaObject* APageClass) {
    if (!APageClass || !APageClass->inherits(&TkvConfigPage::staticMetaObject))
        throw Exception(
            Format(QStringLiteral("Invalid parameter of %s!"), {QStringLiteral("RegisterConfigPage")}));
    RegisterConfigPage([APageClass](QWidget* AParent) -> TkvConfigPage* {
        // newInstance returns null when no invokable constructor takes a QWidget*. The
        // parameterless one is tried next, and the parent is then set by hand so that the page has
        // an owner.
        QObject* object = APageClass->newInstance(Q_ARG(QWidget*, AParent));
        if (!object) {
            object = APageClass->newInstance();
            if (auto* widget = qobject_cast<QWidget*>(object)) widget->setParent(AParent);
        }
        // A null result is allowed: the dialog's constructor skips such a page.
        return qobject_cast<TkvConfigPage*>(object);
    });
}

// Affects dialogs constructed later; one that is already open keeps its pages.
void TfrmConfig::ClearRegisteredPages() {
    Registry().clear();
}

TfrmConfig::TfrmConfig(QWidget* AParent) : TkvModalForm(AParent) {
    setObjectName(QStringLiteral("frmConfig"));
    setWindowTitle(tr("Settings"));
    m_tree = new QTreeWidget(this);
    m_tree->setObjectName(QStringLiteral("trvConfig"));
    m_tree->setHeaderHidden(true);
    m_tree->setRootIsDecorated(false);
    m_caption = new QLabel(this);
    m_caption->setObjectName(QStringLiteral("lblCaption"));
    m_caption->setStyleSheet(
        QStringLiteral("QLabel{font-weight:bold;padding:4px;"
                       "background:qlineargradient(x1:0,y1:0,x2:1,y2:0,stop:0 #3a6ea5,stop:1 "
                       "#dfe8f3);color:white;}"));
    m_stack = new QStackedWidget(this);
    m_stack->setObjectName(QStringLiteral("pgcConfig"));

    // The "Default" page.
    auto* general = new QWidget;
    general->setObjectName(QStringLiteral("tabFunction"));
    auto* confirm = new QGroupBox(tr(" Confirmation "), general);
    confirm->setObjectName(QStringLiteral("grpConfirm"));
    auto* confirmLayout = new QVBoxLayout(confirm);
    // The box is connected to ConfigChanged at once, and that slot uses m_apply, so no box may be
    // toggled before the Apply button exists.
    auto check = [&](const char* AName, const QString& ACaption, QLayout* ALayout) {
        auto* box = new QCheckBox(ACaption);
        box->setObjectName(QString::fromLatin1(AName));
        ALayout->addWidget(box);
        connect(box, &QCheckBox::toggled, this, &TfrmConfig::ConfigChanged);
        return box;
    };
    edConfirmSave = check("edConfirmSave", tr("Confirm save"), confirmLayout);
    edConfirmDelete = check("edConfirmDelete", tr("Confirm delete"), confirmLayout);
    edConfirmAppClose = check("edConfirmAppClose", tr("Confirm application close"), confirmLayout);
    edOpenExport = check("edOpenExport", tr("Direct open export"), confirmLayout);
    edInitShowStartPanel = check("edInitShowStartPanel", tr("Init show Start panel"), confirmLayout);
    edPDFDirectSend = check("edPDFDirectSend", tr("PDF Direct send"), confirmLayout);
    auto* launch = new QGroupBox(tr(" Launch on Startup "), general);
    launch->setObjectName(QStringLiteral("grpLaunch"));
    auto* launchLayout = new QVBoxLayout(launch);
    edShowExitToolBtn = check("edShowExitToolBtn", tr("Show Exit toolbar button"), launchLayout);
    auto* generalLayout = new QVBoxLayout(general);
    generalLayout->addWidget(confirm);
    generalLayout->addWidget(launch);
    generalLayout->addStretch();
    m_stack->addWidget(general);
    auto* first = new QTreeWidgetItem(m_tree, {tr("Default")});
    // The item data holds the page's index in m_stack; this page was added first and so has 0.
    first->setData(0, Qt::UserRole, 0);

    IkvApp* app = App();
    // Hiding does not exclude the box from loading and saving: its value is read below for every
    // user, because ApplyChanges writes it back for every user.
    edPDFDirectSend->setVisible(app && app->IsAdmin());

    for (const PageFactory& factory : Registry()) {
        TkvConfigPage* page = nullptr;
        // One failing factory must not keep the dialog from opening: the error is shown, page
        // stays null and the loop goes on with the next factory.
        try {
            page = factory(this);
        } catch (const std::exception& e) {
            Prompt(tr("Error occured during creating page %1\r\n").arg(QString()) +
                       QString::fromUtf8(e.what()),
                   mtWarning, {mbOK});
        }
        if (!page) continue;
        m_pages << page;
        const int index = m_stack->addWidget(page);
        auto* node = new QTreeWidgetItem(
            m_tree, {page->windowTitle().isEmpty() ? page->objectName() : page->windowTitle()});
        node->setData(0, Qt::UserRole, index);
        // Connected after the factory has returned, so signals raised while the page fills itself
        // do not count as user changes.
        connect(page, &TkvConfigPage::changed, this, &TfrmConfig::ConfigChanged);
    }
    // The page list is as wide as its longest entry, whatever the language.
    int widest = 0;
    for (int i = 0; i < m_tree->topLevelItemCount(); ++i)
        widest = qMax(widest, m_tree->fontMetrics().horizontalAdvance(m_tree->topLevelItem(i)->text(0)));
    // A widest text of 150 with a frame of 1 gives 150 + 2 + 16 = 168; one of 60 gives 78 and is
    // raised to 120.
    m_tree->setFixedWidth(qMax(120, widest + 2 * m_tree->frameWidth() + 16));
    connect(m_tree, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem* AItem) {
        if (AItem) ShowPage(AItem->data(0, Qt::UserRole).toInt(), AItem->text(0));
    });

    m_apply = new QPushButton(tr("Apply"));
    m_apply->setObjectName(QStringLiteral("btnApply"));
    auto* ok = new QPushButton(tr("OK"));
    ok->setObjectName(QStringLiteral("btnOk"));
    ok->setDefault(true);
    auto* close = new QPushButton(tr("Close"));
    close->setObjectName(QStringLiteral("btnClose"));
    connect(m_apply, &QPushButton::clicked, this, &TfrmConfig::ApplyChanges);
    connect(ok, &QPushButton::clicked, this, &TfrmConfig::accept);
    connect(close, &QPushButton::clicked, this, &TfrmConfig::reject);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(close);
    buttons->addWidget(m_apply);
    buttons->addWidget(ok);

    auto* right = new QVBoxLayout;
    right->addWidget(m_caption);
    right->addWidget(m_stack, 1);
    auto* body = new QHBoxLayout;
    body->addWidget(m_tree);
    body->addLayout(right, 1);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(body, 1);
    layout->addLayout(buttons);

    // Must follow the currentItemChanged connection, which sets the caption for this first page.
    m_tree->setCurrentItem(first);
    if (DB())
        edPDFDirectSend->setChecked(
            params::ReadParam(DB(), 0, kPdfDirectSendCode, QDateTime::currentDateTime()).toBool());
    // Ticking the PDF box above may have raised toggled and enabled the button, so it is reset
    // last.
    m_apply->setEnabled(false);
    resize(640, 440);
}

void TfrmConfig::ShowPage(int AIndex, const QString& ACaption) {
    m_stack->setCurrentIndex(AIndex);
    m_caption->setText(ACaption);
}

void TfrmConfig::ConfigChanged() {
    m_apply->setEnabled(true);
}

bool TfrmConfig::ApplyEnabled() const {
    return m_apply->isEnabled();
}

// An exception ends the sequence: later pages are not saved, those already saved are not undone
// here, and pending changes keep Apply enabled. The wait cursor object lives inside the try block,
// so it is destroyed before the error is shown.
void TfrmConfig::ApplyChanges() {
    try {
        TkvWaitCursor wait;
        if (m_onApply) m_onApply(this);
        for (TkvConfigPage* page : m_pages)
            page->SaveConfig();
        if (DB())
            params::WriteParam(DB(), 0, kPdfDirectSendCode, QDateTime::currentDateTime(),
                               edPDFDirectSend->isChecked(), params::ParamType::Boolean);
    } catch (const std::exception& e) {
        ShowError(QString::fromUtf8(e.what()));
        return;
    }
    m_apply->setEnabled(false);
}

// ApplyChanges returns no result, so a disabled Apply button stands for success. When changes were
// pending and saving failed, the button is still enabled and the dialog stays open.
void TfrmConfig::accept() {
    ApplyChanges();
    if (!m_apply->isEnabled()) TkvModalForm::accept();
}

// The question appears only while Apply is enabled; answering No drops the changes.
void TfrmConfig::reject() {
    if (m_apply->isEnabled() &&
        Prompt(tr("Save changes before quit?"), mtConfirmation, {mbYes, mbNo}) == mrYes)
        ApplyChanges();
    m_apply->setEnabled(false);
    TkvModalForm::reject();
}

void ShowConfigDialog(const TfrmConfig::Callback& AOnInit, const TfrmConfig::Callback& AOnApply,
                      QWidget* AParent) {
    // The dialog lives on the stack, so its pages and controls are gone when this function
    // returns. AOnInit runs after the whole constructor and can rely on every check box existing.
    TfrmConfig dialog(AParent);
    dialog.SetOnApply(AOnApply);
    if (AOnInit) AOnInit(&dialog);
    // Filling raised change events; the dialog opens with nothing to apply.
    dialog.findChild<QPushButton*>(QStringLiteral("btnApply"))->setEnabled(false);
    dialog.exec();
}

} // namespace kv
