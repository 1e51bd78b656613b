// The message box: layout in dialog units of the form's font, buttons in kind order.
#include "core/ui/kvMsgDialog.h"

#include "core/interfaces/kvDataInterfaces.h"
#include "core/interfaces/kvFormInterfaces.h"
#include "core/ui/kvButtons.h"
#include "core/ui/kvFonts.h"
#include "core/ui/kvInProg.h"
#include "core/ui/kvUtilsWindows.h"

#include <memory>
#include <QApplication>
#include <QClipboard>
#include <QCoreApplication>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QLabel>
#include <QRegularExpression>
#include <QScreen>
#include <QStyle>

namespace kv {

namespace {

// Builds a message box from a text, a type and a set of buttons, runs it modally and returns the
// modal result it ends with. CreateMsgDialog measures the buttons and the text, fixes the window
// size from them and then places icon, label and buttons. The entry functions differ in what they
// set on the finished box before ShowModal runs and deletes it, and InstallMessageBoxPrompter
// connects them to the program's prompts. The measured button widths and the help handler are
// shared by all boxes.
constexpr int FontPointSize = 10;

// One row of ButtonTable. Rows are looked up by the numeric value of TMsgDlgBtn, so their order
// must follow that enumeration. Caption is the source text and passes through Tr when it is used.
struct ButtonInfo {
    const char* Name;
    const char* Caption;
    int ModalResult;
};

// Component name, caption and modal result of each button kind.
constexpr ButtonInfo ButtonTable[MsgDlgBtnCount] = {
    {"Yes", QT_TRANSLATE_NOOP("kvMsgDialog", "&Yes"), mrYes},
    {"No", QT_TRANSLATE_NOOP("kvMsgDialog", "&No"), mrNo},
    {"OK", QT_TRANSLATE_NOOP("kvMsgDialog", "OK"), mrOk},
    {"Cancel", QT_TRANSLATE_NOOP("kvMsgDialog", "&Cancel"), mrCancel},
    {"Abort", QT_TRANSLATE_NOOP("kvMsgDialog", "&Abort"), mrAbort},
    {"Retry", QT_TRANSLATE_NOOP("kvMsgDialog", "&Retry"), mrRetry},
    {"Ignore", QT_TRANSLATE_NOOP("kvMsgDialog", "&Ignore"), mrIgnore},
    {"All", QT_TRANSLATE_NOOP("kvMsgDialog", "&All"), mrAll},
    {"NoToAll", QT_TRANSLATE_NOOP("kvMsgDialog", "N&o to All"), mrNoToAll},
    {"YesToAll", QT_TRANSLATE_NOOP("kvMsgDialog", "Yes to &All"), mrYesToAll},
    {"Help", QT_TRANSLATE_NOOP("kvMsgDialog", "&Help"), mrNone},
};

// Indexed by TMsgDlgType, as is TypeIcons below, so both must keep the order of that enumeration.
// mtCustom has no entry in either; the code tests for it before indexing.
constexpr const char* TypeCaptions[] = {
    QT_TRANSLATE_NOOP("kvMsgDialog", "Warning"),
    QT_TRANSLATE_NOOP("kvMsgDialog", "Error"),
    QT_TRANSLATE_NOOP("kvMsgDialog", "Information"),
    QT_TRANSLATE_NOOP("kvMsgDialog", "Confirm"),
};

constexpr QStyle::StandardPixmap TypeIcons[] = {
    QStyle::SP_MessageBoxWarning,
    QStyle::SP_MessageBoxCritical,
    QStyle::SP_MessageBoxInformation,
    QStyle::SP_MessageBoxQuestion,
};

QString Tr(const char* AText) {
    return QCoreApplication::translate("kvMsgDialog", AText);
}

// Windows' MulDiv: A * B / C rounded to the nearest integer.
int MulDiv(int A, int B, int C) {
    // The product is formed in 64 bits so that it cannot overflow. Half the divisor is added away
    // from zero: MulDiv(50, 7, 4) is (350 + 2) / 4 = 88 for an exact 87.5. This needs a positive
    // C, which the calls here pass.
    const qint64 p = qint64(A) * B;
    return int((p >= 0 ? p + C / 2 : p - C / 2) / C);
}

// One measured width per button kind, for the whole run.
int ButtonWidths[MsgDlgBtnCount] = {};

TMessageForm::THelpHandler& HelpHandler() {
    // A local static is created on first use, so a handler can be installed at any point of the
    // start-up. It is returned by reference so that SetHelpHandler can replace it.
    static TMessageForm::THelpHandler handler;
    return handler;
}

const QString Divider = QString(27, QLatin1Char('-')) + QStringLiteral("\r\n");

// Centred on the monitor of the main form (the primary one before it exists).
void CenterOnScreen(QWidget* AForm) {
    QScreen* screen = nullptr;
    if (auto* main = qobject_cast<QWidget*>(GetMainForm())) screen = main->screen();
    if (!screen) screen = QGuiApplication::primaryScreen();
    if (!screen) return;
    // The available area leaves out taskbars and docks, so the box is not placed under them.
    const QRect area = screen->availableGeometry();
    AForm->move(area.left() + (area.width() - AForm->width()) / 2,
                area.top() + (area.height() - AForm->height()) / 2);
}

} // namespace

TMessageForm::TMessageForm(QWidget* AParent) : QDialog(AParent) {}

void TMessageForm::SetHelpHandler(THelpHandler AHandler) {
    HelpHandler() = std::move(AHandler);
}

QList<TkvButton*> TMessageForm::Buttons() const {
    // Children are listed in creation order, and CreateMsgDialog creates the buttons by ascending
    // kind. In a right-to-left layout the screen shows them the other way round.
    return findChildren<TkvButton*>(QString(), Qt::FindDirectChildrenOnly);
}

QString TMessageForm::ClipboardText() const {
    QString buttons;
    for (TkvButton* b : Buttons())
        buttons += QString(b->text()).remove(QLatin1Char('&')) + QStringLiteral("   ");
    // The message part is m_caption with its unescaped text, so the one-line message "Saved" is
    // copied with a BR mark before and after it. The button line holds the captions without their
    // mnemonic signs.
    return Divider + windowTitle() + QStringLiteral("\r\n") + Divider + m_caption + QStringLiteral("\r\n") +
           Divider + buttons + QStringLiteral("\r\n") + Divider;
}

void TMessageForm::keyPressEvent(QKeyEvent* AEvent) {
    // Apart from the keypad flag the modifiers must match exactly, so Ctrl+Shift+C goes on to
    // QDialog.
    const Qt::KeyboardModifiers mods = AEvent->modifiers() & ~Qt::KeypadModifier;
    if (AEvent->key() == Qt::Key_C && mods == Qt::ControlModifier) {
        QApplication::beep();
        QApplication::clipboard()->setText(ClipboardText());
        AEvent->accept();
        return;
    }
    // QDialog would answer Esc with reject and thus mrCancel. Clicking the cancel button gives
    // that button's own result instead, for example mrNo in a Yes/No box.
    if (AEvent->key() == Qt::Key_Escape && mods == Qt::NoModifier) {
        // Esc presses the cancel button; without one it does nothing.
        if (m_cancelButton) m_cancelButton->click();
        AEvent->accept();
        return;
    }
    QDialog::keyPressEvent(AEvent);
}

void TMessageForm::reject() {
    // QDialog's own reject would end with 0, which is not the cancel result callers compare with.
    // This also holds for a box that has no Cancel button.
    done(mrCancel);
}

void TMessageForm::ShowHelp() {
    // Context and file are read at the time of the click, so callers can set them after the box is
    // built. Without an installed handler nothing happens.
    if (HelpHandler()) HelpHandler()(HelpContext, HelpFile);
}

// The caller gets a box that is not yet shown and can still change it. An empty button set is
// allowed: the group width is 0, there is no default or cancel button, and Esc does nothing. A
// FocusButton outside the set leaves the focus to the first button.
TMessageForm* CreateMsgDialog(const QString& Msg, TMsgDlgType DlgType, TMsgDlgButtons Buttons,
                              TMsgDlgBtn FocusButton) {
    // Held by unique_ptr until the release at the end, so an exception on the way frees the form
    // with its children.
    auto form = std::make_unique<TMessageForm>();
    form->setWindowFlag(Qt::WindowStaysOnTopHint);
    form->setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    form->setFont(FrameworkFont(FontPointSize));
    form->setLayoutDirection(QApplication::layoutDirection());
    QPalette palette = form->palette();
    palette.setColor(QPalette::Window, Qt::white);
    form->setPalette(palette);
    form->setAutoFillBackground(true);
    const bool rightToLeft = form->layoutDirection() == Qt::RightToLeft;

    // Dialog units of the form's font.
    const QFontMetrics fm(form->font());
    // The average letter width and the font height are the base of the dialog units: a quarter of
    // the one across, an eighth of the other down. With 7 and 16 the margins become 14 and 16, the
    // spacings 18 and 20, and a button is at least 88 by 28 with a gap of 7.
    const int unitX =
        fm.horizontalAdvance(QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz")) / 52;
    const int unitY = fm.height();
    const int hMargin = MulDiv(8, unitX, 4);
    const int vMargin = MulDiv(8, unitY, 8);
    const int hSpacing = MulDiv(10, unitX, 4);
    const int vSpacing = MulDiv(10, unitY, 8);
    int buttonWidth = MulDiv(50, unitX, 4);
    for (int b = 0; b < MsgDlgBtnCount; ++b) {
        if (!Buttons.Contains(TMsgDlgBtn(b))) continue;
        // Zero marks a kind that has not been measured; a kind is measured when a box first asks
        // for it. The extra 8 pixels are room beside the caption.
        if (ButtonWidths[b] == 0) {
            const QRect r = fm.boundingRect(QRect(), Qt::TextSingleLine | Qt::TextShowMnemonic,
                                            Tr(ButtonTable[b].Caption));
            ButtonWidths[b] = r.width() + 8;
        }
        // All buttons of a box share the width of the widest one, so the group width below is a
        // plain product.
        buttonWidth = qMax(buttonWidth, ButtonWidths[b]);
    }
    const int buttonHeight = MulDiv(14, unitY, 8);
    const int buttonSpacing = MulDiv(4, unitX, 4);

    // The message: line breaks as <BR>; a single line gets an empty line above and below.
    // Only those breaks are markup: database errors and user data hold "<" and "&", which
    // show as they are, and so do runs of blanks.
    auto* label = new QLabel(form.get());
    label->setObjectName(QStringLiteral("Message"));
    label->setFont(FrameworkFont(FontPointSize));
    label->setTextFormat(Qt::RichText);
    label->setWordWrap(false);
    // Both kinds of line end are reduced to one before the split; otherwise a carriage return
    // would stay at the end of each line.
    QStringList lines = QString(Msg).replace(QStringLiteral("\r\n"), QStringLiteral("\n")).split(u'\n');
    if (lines.size() == 1) lines = QStringList{QString(), lines.first(), QString()};
    // Joined before the escaping so that m_caption keeps the raw text. For the label the order is
    // reversed: escaping after the join would turn the break marks into visible characters.
    form->m_caption = lines.join(QStringLiteral("<BR>"));
    for (QString& line : lines)
        line = line.toHtmlEscaped();
    label->setText(QStringLiteral("<div style=\"white-space:pre\">") + lines.join(QStringLiteral("<BR>")) +
                   QStringLiteral("</div>"));
    // No layout manages the form, so the label must take its natural size here, before its width
    // and height are read.
    label->adjustSize();
    form->Message = label;

    const bool hasIcon = DlgType != mtCustom;
    int textWidth = label->width();
    int textHeight = label->height();
    if (hasIcon) {
        // From here on textWidth covers icon, gap and label together; the label position below
        // relies on that.
        textWidth += 32 + hSpacing;
        textHeight = qMax(textHeight, 32);
    }
    const int n = Buttons.Count();
    // Two buttons of 88 with a gap of 7 take 183. The test for zero keeps an empty set from giving
    // a negative width.
    const int groupWidth = n > 0 ? n * buttonWidth + (n - 1) * buttonSpacing : 0;
    const QString title =
        DlgType == mtCustom ? QGuiApplication::applicationDisplayName() : Tr(TypeCaptions[DlgType]);
    // A short message must not make the box narrower than its title bar needs: the whole title
    // (title bars mostly use a bold font) beside the window's icon and close button.
    QFont titleFont = form->font();
    titleFont.setBold(true);
    const QFontMetrics titleMetrics(titleFont);
    const int titleBarWidth = titleMetrics.horizontalAdvance(title) + 4 * titleMetrics.height();
    const int clientWidth = qMax(qMax(textWidth, groupWidth) + 2 * hMargin, titleBarWidth);
    // With the units above and three text lines of 16 this is 48 + 28 + 20 + 32 = 128. The buttons
    // start at 48 + 16 + 20 = 84 and end at 112, one margin above the bottom.
    const int clientHeight = textHeight + buttonHeight + vSpacing + 2 * vMargin;
    form->setFixedSize(clientWidth, clientHeight);
    form->setWindowTitle(title);

    if (hasIcon) {
        auto* image = new QLabel(form.get());
        image->setObjectName(QStringLiteral("Image"));
        image->setPixmap(form->style()->standardIcon(TypeIcons[DlgType], nullptr, form.get()).pixmap(32, 32));
        image->setGeometry(rightToLeft ? clientWidth - hMargin - 32 : hMargin, vMargin, 32, 32);
    }
    // Taking the label off textWidth leaves icon and gap: for a label of 200 it is 250 - 200 + 14
    // = 64. In a right-to-left layout of client width 278 this mirrors to 278 - 64 - 200 = 14.
    int labelLeft = textWidth - label->width() + hMargin;
    if (rightToLeft) labelLeft = clientWidth - labelLeft - label->width();
    label->move(labelLeft, vMargin);

    // The last choice of each chain need not be in the set. Yes/No gives Yes as default and No as
    // cancel, and a lone OK is both, so Esc presses it. Abort/Retry/Ignore has Retry as default
    // and no cancel button.
    const TMsgDlgBtn defaultKind = Buttons.Contains(mbOK) ? mbOK : Buttons.Contains(mbYes) ? mbYes : mbRetry;
    const TMsgDlgBtn cancelKind = Buttons.Contains(mbCancel) ? mbCancel
                                  : Buttons.Contains(mbNo)   ? mbNo
                                                             : mbOK;

    TMessageForm* raw = form.get();
    int x = (clientWidth - groupWidth) / 2;
    TkvButton* first = nullptr;
    TkvButton* focus = nullptr;
    for (int b = 0; b < MsgDlgBtnCount; ++b) {
        if (!Buttons.Contains(TMsgDlgBtn(b))) continue;
        auto* button = new TkvButton(raw);
        button->setObjectName(QLatin1String(ButtonTable[b].Name));
        button->setFont(FrameworkFont(FontPointSize));
        button->setText(Tr(ButtonTable[b].Caption));
        button->SetDefaultColor(QColor(0xFF, 0xFF, 0xFF));
        button->SetModalResult(ButtonTable[b].ModalResult);
        // In a QDialog an auto-default button that has the focus is the one Enter presses, so
        // FocusButton takes precedence over the default kind while a button is focused.
        button->setAutoDefault(true);
        if (b == defaultKind) button->setDefault(true);
        if (b == cancelKind) raw->m_cancelButton = button;
        if (b == FocusButton) focus = button;
        if (!first) first = button;
        if (b == mbHelp) QObject::connect(button, &QPushButton::clicked, raw, &TMessageForm::ShowHelp);
        // x runs from left to right in both layouts; mirroring it puts the first kind rightmost in
        // a right-to-left box.
        const int left = rightToLeft ? clientWidth - x - buttonWidth : x;
        button->setGeometry(left, textHeight + vMargin + vSpacing, buttonWidth, buttonHeight);
        x += buttonWidth + buttonSpacing;
    }
    if (focus) {
        focus->setFocus();
    } else if (first) {
        first->setFocus();
    }
    // Needs the final size, so it follows setFixedSize.
    CenterOnScreen(raw);
    return form.release();
}

namespace {
int ShowModal(TMessageForm* AForm) {
    // Takes over the box and deletes it after exec has returned, so callers must not touch their
    // pointer afterwards.
    std::unique_ptr<TMessageForm> form(AForm);
    return form->exec();
}
} // namespace

int MsgDialog(const QString& Msg, TMsgDlgType DlgType, TMsgDlgButtons Buttons) {
    return ShowModal(CreateMsgDialog(Msg, DlgType, Buttons, mbYes));
}

int MsgDialogHelp(const QString& Msg, TMsgDlgType DlgType, TMsgDlgButtons Buttons, int HelpCtx,
                  const QString& HelpFileName) {
    TMessageForm* form = CreateMsgDialog(Msg, DlgType, Buttons, mbYes);
    form->HelpContext = HelpCtx;
    form->HelpFile = HelpFileName;
    return ShowModal(form);
}

int MsgDialogEx(const QString& Msg, TMsgDlgType DlgType, TMsgDlgButtons Buttons, TMsgDlgBtn FocusButton,
                const QColor& Color) {
    TMessageForm* form = CreateMsgDialog(Msg, DlgType, Buttons, FocusButton);
    // Changing the palette is enough to recolour the finished box, because CreateMsgDialog turned
    // on autoFillBackground.
    if (Color.isValid()) {
        QPalette palette = form->palette();
        palette.setColor(QPalette::Window, Color);
        form->setPalette(palette);
    }
    return ShowModal(form);
}

// A prompt that names no focus button is treated like MsgDialog: Yes, or the first button if there
// is no Yes.
int MessageBoxPrompt(const TkvPrompt& APrompt) {
    TMessageForm* form =
        CreateMsgDialog(APrompt.Text, APrompt.Type, APrompt.Buttons, APrompt.FocusButton.value_or(mbYes));
    form->HelpContext = APrompt.HelpContext;
    form->HelpFile = APrompt.HelpFile;
    return ShowModal(form);
}

void InstallMessageBoxPrompter() {
    SetPrompter(MessageBoxPrompt);
    // The handle is a temporary that is gone after this statement; the notice stays open until its
    // OK button is pressed, and the caller does not wait for an answer.
    SetNotifier([](const QString& AText) { GetMessageWin()->Open(AText, 0); });
    // Wrapped in a lambda because the hook passes three arguments and PromptFileName takes five;
    // title and start folder keep their empty defaults.
    SetFileNamePrompter([](QString& AFileName, bool ASave, const QString& AFilter) {
        return PromptFileName(AFileName, ASave, AFilter);
    });
}

} // namespace kv
